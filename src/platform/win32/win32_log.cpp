#include "platform/win32/win32_log.h"

#include <string>

#include "platform/win32/win32_api.h"

namespace koropon {

namespace {

const char16_t* AreaName(LogArea area) {
  switch (area) {
    case LogArea::Settings:
      return u"koropon.settings: ";
    case LogArea::Folders:
      return u"koropon.folders: ";
    case LogArea::Clipboard:
      return u"koropon.clipboard: ";
    case LogArea::Shell:
      break;
  }
  return u"koropon.shell: ";
}

}  // namespace

void Win32LogSink(LogArea area, std::u16string_view line) {
  std::u16string text = AreaName(area);
  text.append(line);
  text += u"\n";
  OutputDebugStringW(reinterpret_cast<const wchar_t*>(text.c_str()));
}

}  // namespace koropon
