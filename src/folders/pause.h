#pragma once
// The folder command's pause.
#include <cstdint>

#include "ports/event_pump.h"

namespace koropon {

// Pauses for `ms` milliseconds while the event pump keeps the program responsive.
void WaitMilliseconds(EventPump& pump, std::int32_t ms);

}  // namespace koropon
