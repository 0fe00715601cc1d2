#include "platform/win32/win32_lifetime.h"

#include "platform/win32/win32_api.h"
#include "platform/win32/win32_event_pump.h"

namespace koropon {

void Win32Lifetime::Quit() {
  // An open popup menu runs a loop of its own that need not end on WM_QUIT (Wine's takes
  // the message and carries on): close it first, so the WM_QUIT stays for our loop.
  EndMenu();
  pump_.RequestQuit(0);
}

}  // namespace koropon
