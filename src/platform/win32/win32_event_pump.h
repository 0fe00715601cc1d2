#pragma once
// The thread's message queue: the program's message loop and the pause's event wait.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/win32/win32_api.h"
#include "ports/event_pump.h"

namespace koropon {

class Win32EventPump : public EventPump {
 public:
  Win32EventPump();
  ~Win32EventPump() override;
  Win32EventPump(const Win32EventPump&) = delete;
  Win32EventPump& operator=(const Win32EventPump&) = delete;

  // Tried first with every message taken from the queue; true when it handled the message
  // (a modeless dialog's IsDialogMessageW, for one).
  using MessageFilter = std::function<bool(MSG&)>;
  void SetMessageFilter(MessageFilter filter) { filter_ = std::move(filter); }

  std::uint32_t NowMilliseconds() override;
  // Sleeps in MsgWaitForMultipleObjectsEx until a message arrives or the time is up, then
  // dispatches what is pending: no spinning.
  void WaitForEvents(std::uint32_t timeout_ms) override;
  void ProcessPending() override;
  // Sets an event the waits sleep on besides the message queue.
  void Wake() override;

  // The program's message loop, until WM_QUIT; returns the exit code it carries. A WM_QUIT
  // taken from the queue during a pause is kept for it and put back in the queue; after
  // it, pauses only sleep.
  int Run();
  // Posts WM_QUIT and notes it at once, so a loop of another's that takes the WM_QUIT away
  // (a menu's, a dialog's) cannot keep this one running.
  void RequestQuit(int code);

 private:
  void Dispatch(MSG& message);

  MessageFilter filter_;
  std::optional<int> quit_code_;
  HANDLE wake_;  // auto-reset: one wake ends one wait
};

}  // namespace koropon
