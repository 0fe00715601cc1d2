// The about window in the Windows build: a real window with the layout of the design, its
// keys, pointer, selector and painting.
#include "about/about_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "about/about_layout.h"
#include "about/about_texts.h"
#include "about/recording_events.h"
#include "platform/win32/win32_about_window.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_text.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

using namespace about_layout;

using testing::RecordingEvents;

// Dispatches what is queued, with the window's dialog keys first, as the program's loop.
void Pump(Win32AboutWindow& window) {
  MSG message;
  // With a null window filter this takes messages for every window of the thread, so keys posted
  // to a child control are seen too. The loop ends once the queue is empty, where GetMessageW
  // would wait.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // A message that PreTranslate has handled is finished. Dispatching it as well would let the
    // focused control act on the same key a second time.
    if (window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The key is posted, not sent: a sent message goes straight to the window procedure and would
// bypass PreTranslate, which sees only what Pump takes from the queue.
void PressKey(Win32AboutWindow& window, HWND target, UINT key) {
  PostMessageW(target, WM_KEYDOWN, key, 1);
  // In a key-up message the low word is the repeat count, here 1, and the two top bits say that
  // the key was down before and is now being released.
  PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  Pump(window);
}

// Turns a position in 96 DPI pixels into the LPARAM of a mouse message, in client pixels of the
// window's own DPI. MulDiv rounds to the nearest: at 144 DPI, 200,165 becomes 300,248 (from
// 247.5).
LPARAM At(const Win32AboutWindow& window, int x, int y) {
  const int dx = MulDiv(x, static_cast<int>(window.Dpi()), 96);
  const int dy = MulDiv(y, static_cast<int>(window.Dpi()), 96);
  return MAKELPARAM(dx, dy);
}

// GetWindowRect answers in screen coordinates. A RECT is laid out as two POINTs, so one call maps
// both corners into the parent's client area.
RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Gives each test a freshly created window with known content, not yet shown. Tests that need the
// focus or the real pointer call Show and Pump first, while the others send messages to the hidden
// window.
struct AboutWindowTest : ::testing::Test {
  AboutWindowTest() : window(GetModuleHandleW(nullptr), LoadIconW(nullptr, IDI_APPLICATION)) {
    design = DesignContent();
    design.release_text = ReleaseText(1, 0, 0);
    design.count_text = u"5回目の起動です";
    window.Create(design, events);
  }
  // A window that failed to open leaves no controls to reach: the test stops here.
  void SetUp() override { ASSERT_NE(window.Handle(), nullptr) << "the about window opens"; }
  // The window is destroyed here, before any member goes, so events it raises on the way out still
  // find their receiver.
  ~AboutWindowTest() override { window.Destroy(); }

  // Rounds exactly as At does, so expected edges and simulated pointer positions agree at any DPI.
  int Scaled(int v) const { return MulDiv(v, static_cast<int>(window.Dpi()), 96); }

  // Declared before the window, so it is destroyed after it.
  RecordingEvents events;
  Win32AboutWindow window;
  AboutContent design;
};

TEST_F(AboutWindowTest, APopupWithADialogFrameNoCaptionNoOwner) {
  HWND handle = window.Handle();
  ASSERT_NE(handle, nullptr);
  wchar_t name[64] = {};
  GetClassNameW(handle, name, 64);
  EXPECT_EQ(std::wstring(name), L"KoroponAbout");
  EXPECT_EQ(test::WindowText(handle), u"ばーじょん");
  EXPECT_EQ(FindWindowW(L"KoroponAbout", L"ばーじょん"), handle);
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. A plain truth test would accept either of
  // them, and only the comparison shows that the border bit is absent.
  EXPECT_EQ(style & WS_CAPTION, WS_DLGFRAME) << "a dialog frame without a title bar";
  EXPECT_FALSE(style & WS_SYSMENU);
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
  EXPECT_TRUE(ex_style & WS_EX_TOOLWINDOW) << "not in the taskbar";
  EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(handle, GW_OWNER), nullptr);
  // For a popup GetParent answers the owner, so this has to be null as well.
  EXPECT_EQ(GetParent(handle), nullptr);
  EXPECT_FALSE(IsWindowVisible(handle)) << "hidden until shown";
  RECT client;
  GetClientRect(handle, &client);
  EXPECT_EQ(client.right, Scaled(406));
  EXPECT_EQ(client.bottom, Scaled(203));
  POINT origin{0, 0};
  ClientToScreen(handle, &origin);
  // The design position applies to the corner of the client area, not to the outer frame, hence
  // the mapping of 0,0 to the screen.
  EXPECT_EQ(origin.x, Scaled(277));
  EXPECT_EQ(origin.y, Scaled(223));
}

TEST_F(AboutWindowTest, ControlsAtTheirPlaces) {
  struct Row {
    int id;
    const wchar_t* window_class;
    const char16_t* text;
    PixelRect rect;
  };
  const Row rows[] = {
      {Win32AboutWindow::kCloseId, L"Button", u"とじる", kCloseButton},
      {Win32AboutWindow::kReloadId, L"Button", u"Reload", kReloadButton},
      {Win32AboutWindow::kSelectorId, L"ScrollBar", u"アドレスバー", kSelector},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "control " << row.id);
    HWND control = window.Control(row.id);
    ASSERT_NE(control, nullptr);
    wchar_t name[64] = {};
    GetClassNameW(control, name, 64);
    // Window class names are case-insensitive in Windows, so the comparison is too.
    EXPECT_EQ(lstrcmpiW(name, row.window_class), 0);
    EXPECT_EQ(test::WindowText(control), row.text);
    const RECT r = ChildRect(window.Handle(), control);
    EXPECT_EQ(r.left, Scaled(row.rect.left));
    EXPECT_EQ(r.top, Scaled(row.rect.top));
    // The right edge is scaled from the sum, not built from a scaled width, so it is rounded once.
    // At 144 DPI a button from 323 to 404 ends at 606, whereas 485 plus a rounded width of 122
    // would give 607.
    EXPECT_EQ(r.right, Scaled(row.rect.left + row.rect.width));
    EXPECT_EQ(r.bottom, Scaled(row.rect.top + row.rect.height));
  }
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(window.Control(Win32AboutWindow::kSelectorId), SB_CTL, &info);
  EXPECT_EQ(info.nMin, 0);
  // The range is inclusive, so the selector has four positions, 0 to 3.
  EXPECT_EQ(info.nMax, 3);
  EXPECT_EQ(info.nPos, 0);
  const LONG_PTR close_style =
      GetWindowLongPtrW(window.Control(Win32AboutWindow::kCloseId), GWL_STYLE);
  // The kind of a button is a number in the low style bits, not a flag, so it is masked out and
  // compared whole.
  EXPECT_EQ(close_style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(AboutWindowTest, TabOrderAndTheFocusOnOpening) {
  window.Show();
  Pump(window);
  HWND close = window.Control(Win32AboutWindow::kCloseId);
  HWND selector = window.Control(Win32AboutWindow::kSelectorId);
  HWND reload = window.Control(Win32AboutWindow::kReloadId);
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
  EXPECT_EQ(GetFocus(), close);
  // The first control is repeated at the end to check that Tab wraps round from the last one.
  const HWND order[] = {close, selector, reload, close};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "tab " << i);
    ASSERT_EQ(GetFocus(), order[i]);
    PressKey(window, GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), order[i + 1]);
  }
}

TEST_F(AboutWindowTest, EnterAndEscape) {
  window.Show();
  Pump(window);
  HWND close = window.Control(Win32AboutWindow::kCloseId);
  HWND selector = window.Control(Win32AboutWindow::kSelectorId);
  HWND reload = window.Control(Win32AboutWindow::kReloadId);
  struct Row {
    const char* name;
    HWND focus;
    UINT key;
    const char* call;
  };
  // Enter closes the window unless a push button with an action of its own has the focus, as
  // Reload does. Esc closes it from every control.
  const Row rows[] = {
      {"Enter on とじる", close, VK_RETURN, "close"},
      {"Esc on とじる", close, VK_ESCAPE, "close"},
      {"Enter on the selector", selector, VK_RETURN, "close"},
      {"Esc on the selector", selector, VK_ESCAPE, "close"},
      {"Enter on Reload presses it", reload, VK_RETURN, "reload"},
      {"Esc on Reload", reload, VK_ESCAPE, "close"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    events.calls.clear();
    SetFocus(row.focus);
    Pump(window);
    PressKey(window, row.focus, row.key);
    // The whole list is compared, so a key that both pressed Reload and closed the window would
    // fail here.
    EXPECT_EQ(events.calls, std::vector<std::string>{row.call});
  }
}

TEST_F(AboutWindowTest, PointerOverTheLinkAndTheWindow) {
  HWND handle = window.Handle();
  const PixelRect link = window.LinkRect();
  EXPECT_EQ(link.left, kLinkLabel.rect.left);
  EXPECT_EQ(link.top, kLinkLabel.rect.top);
  EXPECT_GT(link.width, 50) << "sized to the mail address";
  struct Row {
    int x, y;
    std::vector<std::string> calls;
  };
  // The icon and the banner expect no report at all, which is different from "over window".
  const Row rows[] = {
      {1, link.top + 2, {"over link"}},
      {200, 165, {"over window"}},
      {10, 10, {}},                // the icon
      {330, 120, {}},              // the banner
      {150, 10, {"over window"}},  // the title is drawn on the window itself
  };
  for (const Row& row : rows) {
    events.calls.clear();
    // SendMessageW returns after the handler has run, so the calls can be checked without pumping.
    SendMessageW(handle, WM_MOUSEMOVE, 0, At(window, row.x, row.y));
    EXPECT_EQ(events.calls, row.calls) << "at " << row.x << "," << row.y;
  }
}

TEST_F(AboutWindowTest, LinkClickIsAPressAndReleaseOnIt) {
  HWND handle = window.Handle();
  const LPARAM on_link = At(window, 5, kLinkLabel.rect.top + 5);
  const LPARAM off_link = At(window, 200, 170);
  SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, on_link);
  SendMessageW(handle, WM_LBUTTONUP, 0, on_link);
  EXPECT_EQ(events.calls, std::vector<std::string>{"link"});
  events.calls.clear();
  // Neither half of a click is enough: first a press on the link released elsewhere, then a press
  // elsewhere released on the link. The second pair also shows that the earlier press is not
  // remembered.
  SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, on_link);
  SendMessageW(handle, WM_LBUTTONUP, 0, off_link);
  SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, off_link);
  SendMessageW(handle, WM_LBUTTONUP, 0, on_link);
  EXPECT_TRUE(events.calls.empty());
}

TEST_F(AboutWindowTest, LinkHasItsOwnPointer) {
  window.Show();
  Pump(window);
  HWND handle = window.Handle();
  const HCURSOR link_cursor =
      LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(KOROPON_CURSOR_LINK));
  ASSERT_NE(link_cursor, nullptr) << "the test program carries the program's resources";
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(link_cursor, &info));
  EXPECT_EQ(info.xHotspot, 2u);
  EXPECT_EQ(info.yHotspot, 29u);
  // GetIconInfo hands over copies of the bitmaps, which the caller must delete. A monochrome
  // cursor has no colour bitmap.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);

  POINT on_link{Scaled(5), Scaled(kLinkLabel.rect.top + 5)};
  ClientToScreen(handle, &on_link);
  // WM_SETCURSOR carries no coordinates, so the real pointer has to stand on the link before the
  // message is sent.
  SetCursorPos(on_link.x, on_link.y);
  // Starting from the arrow makes a handler that does nothing fail the check below.
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  // The low word is the hit-test result and the high word the mouse message that caused the
  // request.
  SendMessageW(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  const HCURSOR over_link = GetCursor();
  EXPECT_NE(over_link, LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_NE(over_link, nullptr);

  POINT elsewhere{Scaled(200), Scaled(170)};
  ClientToScreen(handle, &elsewhere);
  SetCursorPos(elsewhere.x, elsewhere.y);
  SendMessageW(handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(handle),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_NE(GetCursor(), over_link);
}

TEST_F(AboutWindowTest, SelectorReportsChangesOnly) {
  HWND handle = window.Handle();
  HWND bar = window.Control(Win32AboutWindow::kSelectorId);
  auto scroll = [&](int request, int thumb = 0) {
    // A scroll bar control notifies its parent and passes its own handle in lParam, where a
    // window's built-in bar passes null.
    SendMessageW(handle, WM_HSCROLL, MAKEWPARAM(request, thumb), reinterpret_cast<LPARAM>(bar));
  };
  struct Step {
    const char* name;
    int request;
    std::vector<std::string> calls;
  };
  // Each step starts where the previous one ended: 0, 1, 2, 3, 3, 0, 0. A page moves by one
  // position like a line, and requests that leave the position unchanged report nothing.
  const Step steps[] = {
      {"left at 0", SB_LINELEFT, {}},
      {"right", SB_LINERIGHT, {"selector 1"}},
      {"page right", SB_PAGERIGHT, {"selector 2"}},
      {"to the end", SB_RIGHT, {"selector 3"}},
      {"beyond the end", SB_LINERIGHT, {}},
      {"to the start", SB_LEFT, {"selector 0"}},
      {"end of scrolling", SB_ENDSCROLL, {}},
  };
  for (const Step& step : steps) {
    events.calls.clear();
    scroll(step.request);
    EXPECT_EQ(events.calls, step.calls) << step.name;
  }
  // The arrow keys on the focused bar step it too.
  window.Show();
  Pump(window);
  SetFocus(bar);
  events.calls.clear();
  PressKey(window, bar, VK_RIGHT);
  // The steps above ended at 0, so one press of the right arrow gives 1.
  EXPECT_EQ(events.calls, std::vector<std::string>{"selector 1"});
  // Rendering another position moves the thumb without reporting a change.
  AboutContent content = design;
  content.selector = 3;
  events.calls.clear();
  window.Render(content);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
  EXPECT_TRUE(events.calls.empty());
}

TEST_F(AboutWindowTest, MovingToAScreenWithAnotherDpi) {
  HWND handle = window.Handle();
  RECT frame;
  GetWindowRect(handle, &frame);
  RECT suggested{frame.left, frame.top, frame.left + 640, frame.top + 340};
  // Sent by hand, so no second monitor is needed. The low and high words carry the horizontal and
  // vertical DPI, and lParam points to the suggested frame in screen coordinates.
  SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_EQ(window.Dpi(), 144u);
  RECT now;
  GetWindowRect(handle, &now);
  EXPECT_EQ(now.right - now.left, 640) << "the size the system suggests";
  const RECT close = ChildRect(handle, window.Control(Win32AboutWindow::kCloseId));
  // At 150 %, halves rounded up: 484.5, 259.5, 606.
  EXPECT_EQ(close.left, 485);
  EXPECT_EQ(close.top, 260);
  EXPECT_EQ(close.right, 606);
  // The pointer is still measured in pixels at 96 DPI.
  events.calls.clear();
  // At 144 DPI, 3 device pixels across are 2 pixels at 96, and the vertical position is likewise
  // the link's top plus 2 scaled by one and a half.
  SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(3, (kLinkLabel.rect.top + 2) * 3 / 2));
  EXPECT_EQ(events.calls, std::vector<std::string>{"over link"});
}

TEST_F(AboutWindowTest, CloseRequestsAndDestroyingInsideTheEvent) {
  // The window is destroyed while its own WM_CLOSE is still being handled, so the code that raised
  // the event must cope with a handle that is already gone.
  events.on_close = [this] { window.Destroy(); };
  SendMessageW(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(events.calls, std::vector<std::string>{"close"});
  EXPECT_EQ(window.Handle(), nullptr);
  // A null title matches any title, so no window of this class may be left.
  EXPECT_EQ(FindWindowW(L"KoroponAbout", nullptr), nullptr);
  // A new window can be made afterwards.
  window.Create(design, events);
  EXPECT_NE(window.Handle(), nullptr);
}

}  // namespace
}  // namespace koropon
