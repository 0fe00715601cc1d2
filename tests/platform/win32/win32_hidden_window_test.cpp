// The hidden main window's deferred task: it runs once, from the message loop, after its
// delay; a newer task replaces an older one, a cancelled one never runs, and a task may set
// the next one. The window made anew once it is gone, as under Wine when the shell takes the
// desktop with it.
#include "platform/win32/win32_hidden_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/recorded_events.h"
#include "platform/win32/win32_tray_icon.h"

namespace koropon {
namespace {

// Dispatches messages until `done` or for `ms` milliseconds.
template <typename Done>
void PumpFor(DWORD ms, Done done) {
  const ULONGLONG end = GetTickCount64() + ms;
  MSG message;
  while (!done() && GetTickCount64() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

TEST(HiddenWindowLater, RunsOnceFromTheMessageLoop) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  int runs = 0;
  ASSERT_TRUE(window.RunLater(20, [&] { ++runs; }));
  EXPECT_EQ(runs, 0);  // not from the call itself
  PumpFor(5000, [&] { return runs > 0; });
  EXPECT_EQ(runs, 1);
  PumpFor(200, [] { return false; });  // several delays more: the timer is gone
  EXPECT_EQ(runs, 1);
}

TEST(HiddenWindowLater, ReplacedCancelledAndChained) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  std::string ran;
  ASSERT_TRUE(window.RunLater(20, [&] { ran += "old;"; }));
  ASSERT_TRUE(window.RunLater(20, [&] { ran += "new;"; }));
  PumpFor(5000, [&] { return !ran.empty(); });
  EXPECT_EQ(ran, "new;");

  ran.clear();
  ASSERT_TRUE(window.RunLater(20, [&] { ran += "cancelled;"; }));
  window.CancelLater();
  PumpFor(200, [] { return false; });
  EXPECT_EQ(ran, "");

  ASSERT_TRUE(window.RunLater(20, [&] {
    ran += "first;";
    window.RunLater(20, [&] { ran += "second;"; });
  }));
  PumpFor(5000, [&] { return ran.size() > std::string("first;").size(); });
  EXPECT_EQ(ran, "first;second;");
}

TEST(HiddenWindowRebuild, MadeAnewOnlyOnceTheWindowIsGone) {
  Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
  testing::RecordedEvents events;
  window.SetEvents(events);
  std::string heard;
  window.OnTaskbarCreated([&] { heard += "taskbar;"; });
  const HWND first = window.Handle();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(window.Rebuild());
  EXPECT_EQ(window.Handle(), first);

  DestroyWindow(first);
  ASSERT_TRUE(window.Rebuild());
  const HWND second = window.Handle();
  ASSERT_TRUE(IsWindow(second));
  wchar_t title[16] = {};
  GetWindowTextW(second, title, 16);
  EXPECT_EQ(std::wstring(title), Win32HiddenWindow::kTitle);
  // The new window hears what the old one heard.
  SendMessageW(second, Win32TrayIcon::kCallbackMessage, 0, WM_RBUTTONDOWN);
  SendMessageW(second, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(events.heard, std::vector<std::string>{"menu folder"});
  EXPECT_EQ(heard, "taskbar;");
  EXPECT_TRUE(window.RunLater(20, [] {}));
}

// A shell that does not take the icon at first (its notification area not there yet, or too
// busy to answer in a moment, as at the start of a session on a busy machine): the add is
// made again on the window's timer until it lands, and no more after it. An icon the shell
// took although it said otherwise is found by a change; one removed meanwhile is not added.
TEST(TrayIconAddRetry, MadeAgainUntilTheShellTakesIt) {
  struct Row {
    const char* row;
    int refused;     // adds the shell does not take
    bool took_late;  // the first refused add was taken all the same
    bool removed;    // the icon is removed before the next try
    int adds;        // adds sent in all
    bool shown;
  };
  const Row rows[] = {
      {"two refusals", 2, false, false, 3, true},
      {"taken though refused", 1, true, false, 2, true},
      {"removed meanwhile", 1, false, true, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    Win32HiddenWindow window(GetModuleHandleW(nullptr), nullptr, nullptr);
    int refused = row.refused;
    bool shown = false;
    int adds = 0;
    Win32TrayIcon tray(window.Handle(), LoadIconW(nullptr, IDI_APPLICATION), nullptr,
                       [&](DWORD message, NOTIFYICONDATAW&) {
                         if (message == NIM_ADD) {
                           ++adds;
                           if (shown) return false;  // there already
                           if (refused > 0) {
                             shown = row.took_late && refused == row.refused;
                             --refused;
                             return false;
                           }
                           shown = true;
                           return true;
                         }
                         if (message == NIM_DELETE) {
                           const bool was = shown;
                           shown = false;
                           return was;
                         }
                         return shown;  // NIM_MODIFY
                       });
    EXPECT_FALSE(tray.Add(TrayImage::Normal, u"ころぽん"));
    if (row.removed) tray.Delete();
    const int adds_to_show = row.refused + (row.took_late ? 0 : 1);
    PumpFor(row.removed ? 3 * Win32TrayIcon::kAddRetryMs : 20 * Win32TrayIcon::kAddRetryMs,
            [&] { return !row.removed && shown && adds >= adds_to_show; });
    // Tries would have come by now.
    PumpFor(3 * Win32TrayIcon::kAddRetryMs, [] { return false; });
    EXPECT_EQ(adds, row.adds);
    EXPECT_EQ(shown, row.shown);
  }
}

}  // namespace
}  // namespace koropon
