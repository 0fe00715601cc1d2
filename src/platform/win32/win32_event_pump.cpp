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
  // MWMO_INPUTAVAILABLE: also wake for messages that are queued but were already seen by
  // an earlier peek, or the wait would sleep on input it should dispatch.
  MsgWaitForMultipleObjectsEx(wake_ != nullptr ? 1 : 0, wake_ != nullptr ? &wake_ : nullptr,
                              std::min<DWORD>(timeout_ms, INFINITE - 1), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  ProcessPending();
}

void Win32EventPump::ProcessPending() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_code_ = static_cast<int>(message.wParam);
      continue;
    }
    Dispatch(message);
  }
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
