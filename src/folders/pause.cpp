// The folder command's pause: an event wait, so the program stays responsive without
// spending a whole core on a spinning loop.
#include "folders/pause.h"

namespace koropon {

void WaitMilliseconds(EventPump& pump, std::int32_t ms) {
  if (ms <= 0) return;
  const auto duration = static_cast<std::uint32_t>(ms);
  const std::uint32_t start = pump.NowMilliseconds();
  // Elapsed time as an unsigned difference stays right across the clock's wrap at 2^32,
  // where a deadline compared as a signed value would end the pause early or never.
  for (std::uint32_t elapsed = 0; elapsed < duration && !pump.Ending();
       elapsed = static_cast<std::uint32_t>(pump.NowMilliseconds() - start)) {
    pump.WaitForEvents(duration - elapsed);
  }
}

}  // namespace koropon
