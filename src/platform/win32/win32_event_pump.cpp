#include "platform/win32/win32_event_pump.h"

#include <algorithm>

namespace koropon {

Win32EventPump::Win32EventPump() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Win32EventPump::~Win32EventPump() {
  if (wake_ != nullptr) CloseHandle(wake_);
}

std::uint32_t Win32EventPump::NowMilliseconds() { return timeGetTime(); }

void Win32EventPump::Wake() {
  if (wake_ != nullptr) SetEvent(wake_);
}

void Win32EventPump::WaitForEvents(std::uint32_t timeout_ms) {
  if (quit_code_) {
    // Nothing is handled once the program quits, and the WM_QUIT put back in the queue
    // would wake every wait at once: sleep out the rest of the pause, or until a worker's
    // wake.
    if (wake_ != nullptr)
      WaitForSingleObject(wake_, std::min<DWORD>(timeout_ms, INFINITE - 1));
    else
      Sleep(timeout_ms);
    return;
  }
  // MWMO_INPUTAVAILABLE: also wake for messages that are queued but were already seen by
  // an earlier peek, or the wait would sleep on input it should dispatch.
  MsgWaitForMultipleObjectsEx(wake_ != nullptr ? 1 : 0, wake_ != nullptr ? &wake_ : nullptr,
                              std::min<DWORD>(timeout_ms, INFINITE - 1), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  ProcessPending();
}

void Win32EventPump::ProcessPending() {
  if (quit_code_) return;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_code_ = static_cast<int>(message.wParam);
      // Put back for the GetMessageW below this pause: a command run from a sent message
      // (the tray's callback) runs inside Run's GetMessageW, which would otherwise wait
      // for ever once the pause had taken the WM_QUIT away.
      PostQuitMessage(*quit_code_);
      return;
    }
    Dispatch(message);
  }
}

void Win32EventPump::RequestQuit(int code) {
  PostQuitMessage(code);
  quit_code_ = code;
}

int Win32EventPump::Run() {
  MSG message{};
  while (!quit_code_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit_code_ = static_cast<int>(message.wParam);
    } else if (got == -1) {
      quit_code_ = 1;  // the queue itself failed; nothing more can arrive
    } else {
      Dispatch(message);
    }
  }
  return *quit_code_;
}

void Win32EventPump::Dispatch(MSG& message) {
  if (filter_ && filter_(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

}  // namespace koropon
