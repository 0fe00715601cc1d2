#pragma once
// Whether the X display the program would use answers, checked before Qt starts: Qt's own
// failure there is an abort with a long report.
#include <string>

namespace koropon {

// Empty when the display answers or Qt will not use X (another platform is asked for, or
// a Wayland session); otherwise the name of the X display that does not answer.
std::string DeadXDisplay();

}  // namespace koropon
