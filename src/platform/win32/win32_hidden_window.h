#pragma once
// The hidden main window: it owns the tray icon, receives its notifications and carries the
// popup menus. A top-level window (not message-only), so that the TaskbarCreated broadcast
// reaches it; a tool window that is never shown, so it has no taskbar button.
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/win32/win32_api.h"
#include "tray/menu_request.h"

namespace koropon {

class Win32HiddenWindow {
 public:
  struct Handlers {
    std::function<void(std::int32_t mouse_message)> tray_message;
    std::function<void()> taskbar_created;
    std::function<void()> close_requested;  // WM_CLOSE, from the system or another program
    std::function<void()> session_ending;   // WM_ENDSESSION: the process ends after it
  };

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
  UINT TaskbarCreatedMessage() const { return taskbar_created_; }
  void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // Runs `task` once from the message loop after `delay_ms`; a later call replaces an
  // earlier one that has not run yet. False when the timer could not be set (nothing runs).
  bool RunLater(UINT delay_ms, std::function<void()> task);
  void CancelLater();
  // A menu request from a start with /folders or /settings (or its own start's).
  void SetMenuRequestHandler(std::function<void(TrayMenu)> handler) {
    menu_request_handler_ = std::move(handler);
  }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);

  void Create();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HDESK desktop_ = nullptr;  // the desktop joined by a rebuild, closed at the end
  UINT taskbar_created_ = 0;
  UINT menu_request_ = 0;
  Handlers handlers_;
  std::function<void(TrayMenu)> menu_request_handler_;
  std::function<void()> later_;
};

}  // namespace koropon
