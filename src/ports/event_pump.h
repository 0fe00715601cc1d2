#pragma once
// The user-interface thread's event loop, for pauses that keep the program responsive.
#include <cstdint>

namespace koropon {

class EventPump {
 public:
  virtual ~EventPump() = default;
  // A millisecond clock that wraps at 2^32.
  virtual std::uint32_t NowMilliseconds() = 0;
  // Sleeps until an event arrives or `timeout_ms` passes, then processes the pending events
  // (commands they start run to their end inside this call).
  virtual void WaitForEvents(std::uint32_t timeout_ms) = 0;
  // Processes the events already pending, without waiting.
  virtual void ProcessPending() = 0;
  // Safe from any thread: ends the WaitForEvents calls in progress early (a wait nested in
  // another one ends both). A wake with no wait in progress may end the next one early.
  virtual void Wake() = 0;
  // True once the program has been told to end: the waits in progress are over, and a
  // caller waiting out a time (the pause, the folder check) stops waiting.
  virtual bool Ending() const { return false; }
};

}  // namespace koropon
