#pragma once
// Watches the process of the shell that hosts the notification area, so that the program
// hears of its end even when none of its windows is left to hear anything: under Wine the
// desktop, and every window on it, goes with the shell's process.
#include <thread>

#include "platform/win32/win32_api.h"

namespace koropon {

class Win32ShellWatch {
 public:
  // The thread message that tells the thread which made the watch that the shell ended.
  static constexpr UINT kEndedMessage = WM_APP + 0x51;

  Win32ShellWatch();
  ~Win32ShellWatch();
  Win32ShellWatch(const Win32ShellWatch&) = delete;
  Win32ShellWatch& operator=(const Win32ShellWatch&) = delete;

  // Watches the process of the notification area's window as it is now, in place of the
  // one watched before (nothing changes when it is the same). False when there is none.
  bool WatchCurrentShell();

 private:
  void Stop();

  DWORD thread_id_;
  HANDLE stop_;
  DWORD watched_ = 0;  // the process id watched, 0 for none
  std::thread worker_;
};

// The notification area's window, the one the shell's icon functions talk to.
HWND TrayHostWindow();
// A window of the process that hosts the notification area: a click on the tray icon gives
// the activation to one (the taskbar; under Wine the icon's own window or the tray's).
bool OfTrayHost(HWND window);

}  // namespace koropon
