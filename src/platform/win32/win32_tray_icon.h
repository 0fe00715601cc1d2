#pragma once
// The notification-area icon through Shell_NotifyIconW.
#include <functional>
#include <string>

#include "platform/win32/win32_api.h"
#include "ports/tray_icon.h"

namespace koropon {

class Win32TrayIcon : public TrayIcon {
 public:
  static constexpr UINT kIconId = 1;
  // Pointer events on the icon reach the window as this message, the mouse message that
  // happened on the icon in the low word of lParam.
  static constexpr UINT kCallbackMessage = WM_MOUSEMOVE;

  // Hands a record to the shell with its message; false when the shell did not take it.
  using Sender = std::function<bool(DWORD message, NOTIFYICONDATAW& record)>;
  // Shell_NotifyIconW, unless the notification area's window does not answer in a moment.
  static bool SendToShell(DWORD message, NOTIFYICONDATAW& record);

  // `window` receives the notifications. The icons stay the caller's. The busy image is
  // only needed at the first folder command: `load_busy` gives it then, once, so that
  // loading it does not delay the icon at start. Every record goes through `send`.
  Win32TrayIcon(HWND window, HICON normal, std::function<HICON()> load_busy,
                Sender send = &SendToShell);
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  bool Add(TrayImage image, const std::u16string& tip) override;
  bool Modify(TrayImage image) override;
  bool Delete() override;
  // A balloon (NIF_INFO) at the icon, with the warning sign.
  void Notify(const std::u16string& title, const std::u16string& text) override;

  // The taskbar was created anew (Explorer restarted, or started after the program): the
  // icon is added again with its current image, unless it was removed.
  bool ReAdd();
  // The window that receives the notifications, made anew: the shell took the old one.
  void SetWindow(HWND window) { record_.hWnd = window; }

  // An add the shell did not take (its notification area not there yet, or too busy to
  // answer in a moment, as at the start of a session on a busy machine) is tried again this
  // often until it lands or the icon is removed: no new taskbar will come to bring it.
  static constexpr UINT kAddRetryMs = 1000;

 private:
  static constexpr UINT_PTR kRetryTimer = 0x4B4E;  // on the notification window
  static void CALLBACK RetryTimer(HWND window, UINT message, UINT_PTR timer, DWORD time);
  // NIM_ADD; when the shell does not take it, the next try is set.
  bool SendAdd();
  void RetryAdd();
  void CancelRetry();
  bool Send(DWORD message, bool balloon = false);
  HICON IconFor(TrayImage image);

  NOTIFYICONDATAW record_{};
  HICON normal_;
  HICON busy_ = nullptr;
  std::function<HICON()> load_busy_;  // empty once the busy image is there
  Sender send_;
  bool wanted_ = false;          // between Add and Delete, whether or not the shell took the icon
  HWND retry_window_ = nullptr;  // where the next try's timer runs, while one is set
};

}  // namespace koropon
