#include "platform/win32/win32_tray_icon.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/win32/win32_shell_watch.h"

namespace koropon {

namespace {

constexpr UINT kHostAnswerMs = 500;

// The icon whose add is tried again: the program has one.
Win32TrayIcon* g_retrying = nullptr;

// `text` in a fixed field of the record, NUL-terminated, never cut inside a surrogate pair.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::u16string& text) {
  std::size_t length = std::min(text.size(), N - 1);
  if (length < text.size() && length > 0 && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00)
    --length;
  std::fill(std::begin(field), std::end(field), L'\0');
  std::copy_n(text.begin(), length, field);
}

}  // namespace

Win32TrayIcon::Win32TrayIcon(HWND window, HICON normal, std::function<HICON()> load_busy,
                             Sender send)
    : normal_(normal), load_busy_(std::move(load_busy)), send_(std::move(send)) {
  record_.cbSize = sizeof(record_);
  record_.hWnd = window;
  record_.uID = kIconId;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = kCallbackMessage;
  record_.hIcon = normal_;
}

Win32TrayIcon::~Win32TrayIcon() {
  // Ending without the exit command (the session ends) must not leave a dead icon behind.
  if (wanted_) Delete();
  CancelRetry();
}

bool Win32TrayIcon::Add(TrayImage image, const std::u16string& tip) {
  record_.hIcon = IconFor(image);
  CopyField(record_.szTip, tip);
  wanted_ = true;
  return SendAdd();
}

bool Win32TrayIcon::Modify(TrayImage image) {
  record_.hIcon = IconFor(image);
  return Send(NIM_MODIFY);
}

bool Win32TrayIcon::Delete() {
  wanted_ = false;
  CancelRetry();
  return Send(NIM_DELETE);
}

void Win32TrayIcon::Notify(const std::u16string& title, const std::u16string& text) {
  if (!wanted_) return;
  CopyField(record_.szInfoTitle, title);
  CopyField(record_.szInfo, text);
  record_.dwInfoFlags = NIIF_WARNING;
  Send(NIM_MODIFY, true);
}

bool Win32TrayIcon::ReAdd() {
  if (!wanted_) return false;
  return SendAdd();
}

bool Win32TrayIcon::SendAdd() {
  CancelRetry();
  if (Send(NIM_ADD)) return true;
  if (SetTimer(record_.hWnd, kRetryTimer, kAddRetryMs, &RetryTimer) != 0) {
    retry_window_ = record_.hWnd;
    g_retrying = this;
  }
  return false;
}

void Win32TrayIcon::RetryAdd() {
  CancelRetry();
  if (!wanted_) return;
  // The shell may hold the icon already although it did not say so in time: a change of it
  // then lands where a second add is refused.
  if (!SendAdd() && Send(NIM_MODIFY)) CancelRetry();
}

void Win32TrayIcon::CancelRetry() {
  if (retry_window_ != nullptr) KillTimer(retry_window_, kRetryTimer);
  retry_window_ = nullptr;
  if (g_retrying == this) g_retrying = nullptr;
}

void CALLBACK Win32TrayIcon::RetryTimer(HWND window, UINT, UINT_PTR timer, DWORD) {
  KillTimer(window, timer);
  if (g_retrying != nullptr && g_retrying->retry_window_ == window) g_retrying->RetryAdd();
}

bool Win32TrayIcon::Send(DWORD message, bool balloon) {
  // Only Notify's own message carries the balloon; no other may show it again.
  if (balloon) {
    record_.uFlags |= NIF_INFO;
  } else {
    record_.uFlags &= ~static_cast<UINT>(NIF_INFO);
  }
  return send_(message, record_);
}

bool Win32TrayIcon::SendToShell(DWORD message, NOTIFYICONDATAW& record) {
  // The icon functions wait for the notification area's window without a limit: a shell
  // that hangs or is going away must not hold the program. One that does not answer within
  // a moment is left out; its successor's TaskbarCreated brings the icon back.
  const HWND host = TrayHostWindow();
  DWORD_PTR answer = 0;
  if (host == nullptr ||
      SendMessageTimeoutW(host, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kHostAnswerMs, &answer) == 0)
    return false;
  return Shell_NotifyIconW(message, &record) != FALSE;
}

HICON Win32TrayIcon::IconFor(TrayImage image) {
  if (image != TrayImage::Busy) return normal_;
  if (load_busy_) {
    busy_ = load_busy_();
    load_busy_ = nullptr;
  }
  return busy_;
}

}  // namespace koropon
