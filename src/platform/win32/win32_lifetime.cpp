#include "platform/win32/win32_lifetime.h"

#include "platform/win32/win32_api.h"

namespace koropon {

// WM_QUIT ends Win32EventPump::Run, also when it is posted from inside a pause.
void Win32Lifetime::Quit() { PostQuitMessage(0); }

}  // namespace koropon
