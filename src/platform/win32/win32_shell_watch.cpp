/*
 * Finds the process behind the notification area and waits for its end on a worker thread, which
 * reports by posting to the thread that constructed the watch. One worker runs at a time:
 * WatchCurrentShell stops the old one before starting the next, and the destructor joins it before
 * closing the event it waits on.
 */
#include "platform/win32/win32_shell_watch.h"

namespace koropon {

HWND TrayHostWindow() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

bool OfTrayHost(HWND window) {
  const HWND host = TrayHostWindow();
  if (window == nullptr || host == nullptr) return false;
  DWORD process = 0;
  DWORD host_process = 0;
  GetWindowThreadProcessId(window, &process);
  GetWindowThreadProcessId(host, &host_process);
  return process != 0 && process == host_process;
}

Win32ShellWatch::Win32ShellWatch()
    : thread_id_(GetCurrentThreadId()), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Win32ShellWatch::~Win32ShellWatch() {
  Stop();
  if (stop_ != nullptr) CloseHandle(stop_);
}

void Win32ShellWatch::Stop() {
  if (!worker_.joinable()) return;
  SetEvent(stop_);
  worker_.join();
  // The event is manual-reset and would stay signalled, ending the next worker at once.
  ResetEvent(stop_);
  watched_ = 0;
}

bool Win32ShellWatch::WatchCurrentShell() {
  const HWND host = TrayHostWindow();
  DWORD process_id = 0;
  if (host != nullptr) GetWindowThreadProcessId(host, &process_id);
  if (process_id != 0 && process_id == watched_) return true;
  Stop();
  if (process_id == 0 || stop_ == nullptr) return false;
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  if (process == nullptr) return false;
  watched_ = process_id;
  // A thread message, not one to a window: the windows may be gone when it comes.
  worker_ = std::thread([process, stop = stop_, thread = thread_id_, process_id] {
    const HANDLE handles[] = {process, stop};
    // The process comes first in the array, so its end is still reported when both handles are
    // signalled. A stop posts nothing.
    if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0)
      PostThreadMessageW(thread, kEndedMessage, process_id, 0);
    CloseHandle(process);
  });
  return true;
}

}  // namespace koropon
