#pragma once
// Whether the X display the program would use answers. Qt's own failure there is an abort
// with a long report; the check runs only once Qt has given up, so a start on a working
// display opens no connection of its own.
#include <string>

namespace koropon {

// Empty when the display answers or Qt will not use X (another platform is asked for, or
// a Wayland session); otherwise the name of the X display that does not answer.
std::string DeadXDisplay();

// Whether the program runs on Qt's Wayland platform (asked once the QApplication is made):
// there its windows get no pointer position and its clipboard no focus.
bool OnWaylandPlatform();

// Held while the QApplication is made. Qt's messages meanwhile are kept back; when Qt gives
// up because the X display does not answer, or no Wayland compositor answers at
// WAYLAND_DISPLAY, the program says so in one line and ends with status 1. Any other failure, and
// every message of a start that succeeds, goes on to the handler that was there before.
class DisplayFailureWatch {
 public:
  DisplayFailureWatch();
  ~DisplayFailureWatch();
  DisplayFailureWatch(const DisplayFailureWatch&) = delete;
  DisplayFailureWatch& operator=(const DisplayFailureWatch&) = delete;
};

}  // namespace koropon
