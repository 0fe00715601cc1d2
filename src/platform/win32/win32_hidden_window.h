#pragma once
// The hidden main window: it owns the tray icon, receives its notifications and carries the
// popup menus. A top-level window (not message-only), so that the TaskbarCreated broadcast
// reaches it; a tool window that is never shown, so it has no taskbar button.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/win32/win32_api.h"
#include "ports/program_events.h"

namespace koropon {

class Win32HiddenWindow {
 public:
  static constexpr wchar_t kClassName[] = L"koropon-navi.main";
  static constexpr wchar_t kTitle[] = L"Form1";

  // `icon` and `small_icon` are the window's icons (the normal tray image).
  Win32HiddenWindow(HINSTANCE instance, HICON icon, HICON small_icon);
  ~Win32HiddenWindow();
  Win32HiddenWindow(const Win32HiddenWindow&) = delete;
  Win32HiddenWindow& operator=(const Win32HiddenWindow&) = delete;

  HWND Handle() const { return window_; }
  // Makes the window anew when it is gone (under Wine it goes with the desktop when the
  // shell ends); true when there is a new window. Nothing happens while it is there.
  bool Rebuild();
  // The window's large icon, when it is given after the window was made.
  void SetIcon(HICON icon);
  // Where the window's messages go in the program's words: a button pressed on the icon
  // (the right one asks for the folder menu, the left one for the settings menu), a menu
  // request of another start, WM_CLOSE (from the system or another program) as the exit
  // command, WM_ENDSESSION (the process ends after it) as the session's end.
  void SetEvents(ProgramEvents& events) { events_ = &events; }
  // The taskbar was made anew (Explorer restarted, or started after the program).
  void OnTaskbarCreated(std::function<void()> handler) {
    taskbar_created_handler_ = std::move(handler);
  }
  // Runs `task` once from the message loop after `delay_ms`; a later call replaces an
  // earlier one that has not run yet. False when the timer could not be set (nothing runs).
  bool RunLater(UINT delay_ms, std::function<void()> task);
  void CancelLater();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void Create();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HDESK desktop_ = nullptr;  // the desktop joined by a rebuild, closed at the end
  UINT taskbar_created_ = 0;
  UINT menu_request_ = 0;
  ProgramEvents* events_ = nullptr;
  // Whether the last menu asked for came from a press on the icon (else from a request).
  bool pressed_menu_ = false;
  std::function<void()> taskbar_created_handler_;
  std::function<void()> later_;
};

}  // namespace koropon
