#include "platform/win32/win32_hidden_window.h"

#include "platform/win32/win32_menu_request.h"
#include "platform/win32/win32_tray_icon.h"
#include "tray/menu_request.h"

namespace koropon {

namespace {

constexpr UINT_PTR kLaterTimer = 1;

}  // namespace

Win32HiddenWindow::Win32HiddenWindow(HINSTANCE instance, HICON icon, HICON small_icon)
    : instance_(instance),
      taskbar_created_(RegisterWindowMessageW(L"TaskbarCreated")),
      menu_request_(MenuRequestMessage()) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = instance;
  window_class.hIcon = icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = kClassName;
  RegisterClassExW(&window_class);  // fails harmlessly when a second window registers it again
  Create();
}

void Win32HiddenWindow::Create() {
  // A fixed dialog-style frame without minimise or maximise buttons; it is never shown.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, kClassName, kTitle,
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, this);
  if (window_ != nullptr && taskbar_created_ != 0) {
    // An elevated program would otherwise not hear Explorer's broadcast.
    ChangeWindowMessageFilterEx(window_, taskbar_created_, MSGFLT_ALLOW, nullptr);
  }
  // The user's shortcut reaches an elevated instance too; the message chooses a menu only.
  if (window_ != nullptr && menu_request_ != 0)
    ChangeWindowMessageFilterEx(window_, menu_request_, MSGFLT_ALLOW, nullptr);
}

bool Win32HiddenWindow::Rebuild() {
  if (window_ != nullptr && IsWindow(window_)) return false;
  window_ = nullptr;
  later_ = nullptr;  // its timer went with the window
  // The thread still belongs to the desktop that went, and a window made there would be
  // seen by no one: it joins the desktop of that name as it is now (made anew when the
  // old one is gone for good), which also makes Wine start its shell again.
  const HDESK current = GetThreadDesktop(GetCurrentThreadId());
  wchar_t name[256] = L"Default";
  DWORD needed = 0;
  if (current != nullptr) GetUserObjectInformationW(current, UOI_NAME, name, sizeof name, &needed);
  HDESK fresh = OpenDesktopW(name, 0, FALSE, GENERIC_ALL);
  if (fresh == nullptr) fresh = CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (fresh != nullptr) {
    if (SetThreadDesktop(fresh)) {
      if (desktop_ != nullptr) CloseDesktop(desktop_);
      desktop_ = fresh;
    } else {
      CloseDesktop(fresh);
    }
  }
  Create();
  return window_ != nullptr;
}

Win32HiddenWindow::~Win32HiddenWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (desktop_ != nullptr) CloseDesktop(desktop_);
}

bool Win32HiddenWindow::RunLater(UINT delay_ms, std::function<void()> task) {
  if (window_ == nullptr || SetTimer(window_, kLaterTimer, delay_ms, nullptr) == 0) return false;
  later_ = std::move(task);
  return true;
}

void Win32HiddenWindow::CancelLater() {
  if (window_ != nullptr) KillTimer(window_, kLaterTimer);
  later_ = nullptr;
}

void Win32HiddenWindow::SetIcon(HICON icon) {
  if (window_ != nullptr) SetClassLongPtrW(window_, GCLP_HICON, reinterpret_cast<LONG_PTR>(icon));
}

LRESULT CALLBACK Win32HiddenWindow::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                    LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  if (self->window_ == nullptr) self->window_ = window;  // messages sent during creation
  return self->OnMessage(message, wparam, lparam);
}

LRESULT Win32HiddenWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == Win32TrayIcon::kCallbackMessage) {
    // The window is never shown, so this is the tray icon speaking: the low word of lParam
    // is the mouse message that happened on the icon. Only a button going down asks.
    const UINT mouse_message = LOWORD(static_cast<DWORD_PTR>(lparam));
    if (mouse_message == WM_RBUTTONDOWN || mouse_message == WM_LBUTTONDOWN) pressed_menu_ = true;
    if (events_ != nullptr && mouse_message == WM_RBUTTONDOWN) events_->MenuAsked(TrayMenu::Folder);
    if (events_ != nullptr && mouse_message == WM_LBUTTONDOWN)
      events_->MenuAsked(TrayMenu::Settings);
    return 0;
  }
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    if (taskbar_created_handler_) taskbar_created_handler_();
    return 0;
  }
  if (message == menu_request_ && menu_request_ != 0) {
    const std::optional<TrayMenu> request =
        MenuRequestFromCode(static_cast<std::uintptr_t>(wparam));
    pressed_menu_ = false;
    if (request && events_ != nullptr) events_->MenuAsked(*request);
    return 0;
  }
  if (message == WM_TIMER && wparam == kLaterTimer) {
    // Taken out first: the task may set the next one.
    std::function<void()> task = std::move(later_);
    CancelLater();
    if (task) task();
    return 0;
  }
  if (message == WM_CLOSE) {
    // Closing is the exit command; the window itself lives as long as this object.
    if (events_ != nullptr) events_->EndAsked(EndRequest::Exit);
    return 0;
  }
  if (message == WM_ACTIVATEAPP && wparam == FALSE) {
    // Another program took the foreground while a popup menu of this program may be open:
    // the menu closes, as Windows closes it itself. Wine leaves it open, still holding the
    // mouse while the keys go to the other program, so that no key or click could close it.
    // Under Wine this is what a second press on the tray icon does: it reaches the icon's
    // window instead of the open menu, and that window takes the foreground. Nothing happens
    // when no menu is open. A menu popped by a request (a start given /folders or
    // /settings) stays: under Wine the program's deactivation at its start would end it at
    // once, and no press on the icon is there to reach the icon's window.
    if (pressed_menu_) EndMenu();
  }
  if (message == WM_ENDSESSION) {
    // The system may end the process as soon as this returns, so the icon goes now.
    if (wparam != FALSE && events_ != nullptr) events_->EndAsked(EndRequest::Session);
    return 0;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

}  // namespace koropon
