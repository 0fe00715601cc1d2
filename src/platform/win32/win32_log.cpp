#include "platform/win32/win32_log.h"

#include <string>

#include "platform/win32/win32_api.h"

namespace koropon {

void Win32LogSink(LogArea area, std::u16string_view line) {
  // The name is plain ASCII: each byte is its own UTF-16 unit.
  const std::string_view name = LogAreaName(area);
  std::u16string text(name.begin(), name.end());
  text += u": ";
  text.append(line);
  text += u"\n";
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace koropon
