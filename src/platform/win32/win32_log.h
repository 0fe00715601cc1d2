#pragma once
// The Windows build's log: the debugger's output (OutputDebugStringW), one line each, led
// by the area's name (koropon.settings, koropon.folders, koropon.clipboard, koropon.shell).
#include <string_view>

#include "ports/log.h"

namespace koropon {

// The core's lines and the adapters' own.
void Win32LogSink(LogArea area, std::u16string_view line);

}  // namespace koropon
