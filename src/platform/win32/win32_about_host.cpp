/*
 * Opens no window and always reports none open.
 */
#include "platform/win32/win32_about_host.h"

namespace koropon {

void Win32AboutHost::ShowAbout() {}

bool Win32AboutHost::AboutOpen() const { return false; }

}  // namespace koropon
