// Native popup menus built from the core's menus, and the popup's round trip.
#include "platform/win32/win32_menu_host.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_text.h"
#include "tray/menu_placement.h"
#include "tray/menus.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

// The position counts separators too. The zeroed buffer makes a failed read come back as an empty
// string, and a caption of more than 255 units would be cut.
std::u16string ItemText(HMENU menu, int position) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  return FromWide(text);
}

// Every entry of `model` at its position: the caption, the check mark, the grey state,
// separators, and the command id leading back to (name, index).
void ExpectBuiltFrom(const Menu& model) {
  const NativeMenu native(model);
  // The loop relies on this count, since it uses one index for both menus. A failed ASSERT returns
  // from this helper only; the calling test goes on.
  ASSERT_EQ(GetMenuItemCount(native.Handle()), static_cast<int>(model.entries.size()));
  for (int position = 0; position < static_cast<int>(model.entries.size()); ++position) {
    const MenuEntry& entry = model.entries[static_cast<std::size_t>(position)];
    SCOPED_TRACE(testing::Message() << "position " << position);
    const UINT state = GetMenuState(native.Handle(), static_cast<UINT>(position), MF_BYPOSITION);
    const UINT command = GetMenuItemID(native.Handle(), position);
    if (entry.IsSeparator()) {
      EXPECT_NE(state & MF_SEPARATOR, 0u);
      // A separator has to be refused as a choice even when the native item reports some id.
      EXPECT_EQ(native.ChoiceFor(command), std::nullopt);
      continue;
    }
    EXPECT_EQ(state & MF_SEPARATOR, 0u);
    EXPECT_EQ(ItemText(native.Handle(), position), MenuItemText(entry.caption));
    EXPECT_EQ((state & MF_CHECKED) != 0, entry.checked);
    EXPECT_EQ((state & MF_GRAYED) != 0, !entry.enabled);
    // The id is read from the native item and translated back, so the test does not depend on how
    // NativeMenu numbers its commands.
    EXPECT_EQ(native.ChoiceFor(command), (MenuChoice{entry.name, entry.index}));
  }
}

TEST(NativeMenu, FolderMenuAsDesigned) {
  const Menu menu = MakeFolderMenu();
  ExpectBuiltFrom(menu);
  const NativeMenu native(menu);
  // Positions run from 0 to 16 with the separators included, which is why the last caption is
  // looked up at 16.
  EXPECT_EQ(GetMenuItemCount(native.Handle()), 17);
  EXPECT_EQ(ItemText(native.Handle(), 0), u"Windowsフォルダ");
  EXPECT_EQ(ItemText(native.Handle(), 13), u"クリップボードにコピーされたフォルダ");
  EXPECT_EQ(ItemText(native.Handle(), 16), u"ごみ箱を開く");
  EXPECT_EQ(native.ChoiceFor(GetMenuItemID(native.Handle(), 15)),
            (MenuChoice{kEntryShellFolder, kShellFolderControlPanel}));
}

TEST(NativeMenu, SettingsMenuWithMarksCaptionsAndGreyEntries) {
  Menu folder_menu = MakeFolderMenu();
  Menu settings_menu = MakeSettingsMenu();
  // The caption takes the last part of the path. Folder 2 sits at position 1 of the settings menu,
  // so D:\Photos\2001 is expected there as 2001 with the suffix, and folder 3 follows at position
  // 2.
  ApplyCaptionRule(folder_menu, settings_menu, 2, u"D:\\Photos\\2001", u'\\');
  // The ampersand in this folder name has to be doubled in the native text, or Windows would take
  // it as the mark of an access key and not show it.
  ApplyCaptionRule(folder_menu, settings_menu, 3, u"C:\\R&D", u'\\');
  FindEntry(settings_menu, kEntryExplorer)->checked = true;
  FindEntry(settings_menu, kEntryAlwaysOpen)->checked = true;
  // The grey entry is in the folder menu and the check marks are in the settings menu, so both
  // menus have to go through ExpectBuiltFrom to cover the two states.
  FindEntry(folder_menu, kEntryFolder, 4)->enabled = false;
  ExpectBuiltFrom(settings_menu);
  ExpectBuiltFrom(folder_menu);

  const NativeMenu native(settings_menu);
  EXPECT_EQ(ItemText(native.Handle(), 1), u"2001[設定/変更]");
  EXPECT_EQ(ItemText(native.Handle(), 2), u"R&&D[設定/変更]");
  EXPECT_NE(GetMenuState(native.Handle(), 4, MF_BYPOSITION) & MF_CHECKED,
            0u);  // エクスプローラで開く
  EXPECT_EQ(GetMenuState(native.Handle(), 5, MF_BYPOSITION) & MF_CHECKED, 0u);  // フルパスをコピー
}

TEST(NativeMenu, CommandIdsOutsideTheMenuChooseNothing) {
  const NativeMenu native(MakeSettingsMenu());
  // Zero matters most: TrackPopupMenu returns it under TPM_RETURNCMD when the user picks nothing.
  for (const UINT command : {0u, 12u, 1000u})
    EXPECT_EQ(native.ChoiceFor(command), std::nullopt) << command;
}

TEST(MenuItemText, AmpersandsShowAsThemselves) {
  struct Row {
    std::u16string caption;
    std::u16string text;
  };
  const std::vector<Row> rows = {
      {u"Work[任意設定]", u"Work[任意設定]"},
      {u"R&D[任意設定]", u"R&&D[任意設定]"},
      {u"&&", u"&&&&"},
      {u"", u""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MenuItemText(row.caption), row.text) << "caption " << ToAnsi(row.caption);
}

class PopupTest : public ::testing::Test {
 protected:
  Win32HiddenWindow window_{GetModuleHandleW(nullptr), nullptr, nullptr};
  // Declared after window_, because it takes that window's handle when it is built and has to be
  // destroyed before the window.
  Win32MenuHost host_{window_.Handle()};

  // The popup's own window, once the menu loop shows it.
  static HWND MenuWindow() { return FindWindowW(L"#32768", nullptr); }
};

TEST_F(PopupTest, DismissedMenuChoosesNothingAndPostsWmNull) {
  // Has to exist before Popup is called, since Popup does not return until the menu closes. The
  // step runs on this same thread from the menu's own loop, as EndMenu needs, and reports false
  // until the menu window is found, so that the timer tries again.
  const test::WhileModal dismiss([] { return MenuWindow() != nullptr && EndMenu(); },
                                 [] { EndMenu(); });
  EXPECT_EQ(host_.Popup(MakeFolderMenu()), std::nullopt);
  EXPECT_FALSE(dismiss.GaveUp()) << "the popup never showed";
  MSG message{};
  EXPECT_TRUE(PeekMessageW(&message, window_.Handle(), WM_NULL, WM_NULL, PM_REMOVE));
}

TEST_F(PopupTest, ChosenItemComesBackAsNameAndIndex) {
  struct Row {
    const char* row;
    // The first press selects position 0, so n presses reach the n-th entry that is not a
    // separator. Control Panel is at position 15 with one separator before it: 16 items less 1
    // makes 15 presses.
    int downs;
    MenuChoice expected;
  };
  const std::vector<Row> rows = {
      {"first entry", 1, {kEntryFolder, 0}},
      {"third entry", 3, {kEntryFolder, 2}},
      {"past the separator", 15, {kEntryShellFolder, kShellFolderControlPanel}},
  };
  for (const Row& row : rows) {
    // Built and destroyed within each pass, because the helper's state is global and holds one
    // user at a time.
    const test::WhileModal choose(
        [&row] {
          const HWND menu = MenuWindow();
          if (menu == nullptr) return false;
          // The keys are posted, not sent, so they wait in the queue until the timer callback has
          // returned and the menu loop reads them in order. Returning true afterwards stops the
          // timer, so they are posted once.
          for (int i = 0; i < row.downs; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
          PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
          return true;
        },
        [] { EndMenu(); });
    EXPECT_EQ(host_.Popup(MakeFolderMenu()), std::optional<MenuChoice>(row.expected)) << row.row;
    EXPECT_FALSE(choose.GaveUp()) << row.row;
  }
}

// Another program's window taking the foreground while the menu is open (under Wine the
// tray's icon window does, when a second press on the icon reaches it instead of the menu)
// closes the menu with nothing chosen. Wine leaves such a menu open, deaf to every key and
// click, unless the program ends it.
TEST_F(PopupTest, MenuClosesWhenAnotherWindowTakesTheForeground) {
  const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE take = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(ready != nullptr && take != nullptr && quit != nullptr);
  // The other window lives on a thread of its own, as the tray's window lives in its process.
  std::thread other([ready, take, quit] {
    const HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"other", WS_POPUP, 0, 0, 20,
                                        20, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetEvent(ready);
    const HANDLE events[] = {take, quit};
    bool taken = false;
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(taken ? 1 : 2, taken ? &quit : events, FALSE,
                                                   INFINITE, QS_ALLINPUT);
      if (woke == WAIT_OBJECT_0 && !taken) {
        SetForegroundWindow(window);
        taken = true;
        continue;
      }
      if (woke == WAIT_OBJECT_0 + (taken ? 0 : 1)) break;
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    DestroyWindow(window);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 30000), WAIT_OBJECT_0);
  bool shown = false;
  {
    // Up to 10 s for the menu to close once the other window has the foreground; then the
    // test ends it itself and fails.
    const test::WhileModal steal(
        [&shown, take] {
          const HWND menu = MenuWindow();
          if (!shown && menu != nullptr && IsWindowVisible(menu)) {
            shown = true;
            SetEvent(take);
          }
          return false;
        },
        [] { EndMenu(); }, 400);
    EXPECT_EQ(host_.Popup(MakeFolderMenu()), std::nullopt);
    EXPECT_TRUE(shown) << "the popup never showed";
    EXPECT_FALSE(steal.GaveUp()) << "the menu stayed open after the foreground went elsewhere";
  }
  SetEvent(quit);
  other.join();
  for (const HANDLE event : {ready, take, quit}) CloseHandle(event);
}

// Where the popup really opens for pointers at each edge of the screen: never over the
// pointer, inside the work area, and where the program's placement rule puts a menu of
// that size.
TEST_F(PopupTest, PointerStaysOutsideTheMenuAtEveryEdge) {
  const HMONITOR monitor = MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const RECT work = info.rcWork;
  auto area = [](const RECT& r) {
    return ScreenRect{r.left, r.top, r.right - r.left, r.bottom - r.top};
  };
  struct Row {
    const char* row;
    POINT pointer;
  };
  const std::vector<Row> rows = {
      {"bottom right, as on a bottom taskbar", {work.right - 10, work.bottom - 10}},
      {"top right, as on a top taskbar", {work.right - 10, work.top + 10}},
      {"left edge, low", {work.left + 5, work.bottom - 40}},
      {"right edge, high", {work.right - 5, work.top + 40}},
      {"middle", {(work.left + work.right) / 2, (work.top + work.bottom) / 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    ASSERT_TRUE(SetCursorPos(row.pointer.x, row.pointer.y));
    RECT shown{};
    const test::WhileModal look(
        [&shown] {
          const HWND menu = MenuWindow();
          if (menu == nullptr || !IsWindowVisible(menu)) return false;
          GetWindowRect(menu, &shown);
          return EndMenu() != FALSE;
        },
        [] { EndMenu(); });
    EXPECT_EQ(host_.Popup(MakeSettingsMenu()), std::nullopt);
    ASSERT_FALSE(look.GaveUp()) << "the popup never showed";
    EXPECT_FALSE(PtInRect(&shown, row.pointer))
        << shown.left << "," << shown.top << " " << shown.right << "," << shown.bottom;
    const ScreenRect placed = area(shown);
    EXPECT_EQ(placed, PlaceMenu({{area(info.rcMonitor), area(work)}},
                                {row.pointer.x, row.pointer.y}, {placed.width, placed.height}))
        << shown.left << "," << shown.top << " " << shown.right << "," << shown.bottom;
  }
}

}  // namespace
}  // namespace koropon
