#include "platform/win32/win32_tray_icon.h"

#include <algorithm>
#include <cstddef>

namespace koropon {

Win32TrayIcon::Win32TrayIcon(HWND window, HICON normal, HICON busy) : normal_(normal), busy_(busy) {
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
}

bool Win32TrayIcon::Add(TrayImage image, const std::u16string& tip) {
  record_.hIcon = IconFor(image);
  // The tip is cut to the record's field, never inside a surrogate pair.
  constexpr std::size_t kMaxTip = sizeof(record_.szTip) / sizeof(record_.szTip[0]) - 1;
  std::size_t length = std::min(tip.size(), kMaxTip);
  if (length < tip.size() && length > 0 && tip[length - 1] >= 0xD800 && tip[length - 1] < 0xDC00)
    --length;
  std::fill(std::begin(record_.szTip), std::end(record_.szTip), L'\0');
  std::copy_n(tip.begin(), length, record_.szTip);
  wanted_ = true;
  return Send(NIM_ADD);
}

bool Win32TrayIcon::Modify(TrayImage image) {
  record_.hIcon = IconFor(image);
  return Send(NIM_MODIFY);
}

bool Win32TrayIcon::Delete() {
  wanted_ = false;
  return Send(NIM_DELETE);
}

bool Win32TrayIcon::ReAdd() {
  if (!wanted_) return false;
  return Send(NIM_ADD);
}

bool Win32TrayIcon::Send(DWORD message) {
  last_message_ = message;
  return Shell_NotifyIconW(message, &record_) != FALSE;
}

HICON Win32TrayIcon::IconFor(TrayImage image) const {
  return image == TrayImage::Busy ? busy_ : normal_;
}

}  // namespace koropon
