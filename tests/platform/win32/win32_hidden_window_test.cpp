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

}  // namespace
}  // namespace koropon
