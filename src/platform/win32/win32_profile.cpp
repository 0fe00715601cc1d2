#include "platform/win32/win32_profile.h"

#include <windows.h>

#include <string>

#include "platform/win32/win32_text.h"

namespace koropon {

std::u16string Win32Profile::ReadString(const std::u16string& section, const std::u16string& key,
                                        const std::u16string& file) {
  const std::string a_section = ToAnsi(section), a_key = ToAnsi(key), a_file = ToAnsi(file);
  // The function cuts a long value to the buffer and then returns size - 1: read again with
  // a larger buffer until the whole value fits. Windows takes the size modulo 65536, so the
  // buffer grows to 65535 bytes at most (far beyond any path).
  constexpr DWORD kLargest = 65535;
  std::string buffer(256, '\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD copied = GetPrivateProfileStringA(a_section.c_str(), a_key.c_str(), "",
                                                  buffer.data(), size, a_file.c_str());
    if (copied + 1 < size || size >= kLargest) {
      buffer.resize(copied < size ? copied : size - 1);
      return FromAnsi(buffer);
    }
    buffer.assign(size * 4 < kLargest ? size * 4 : kLargest, '\0');
  }
}

bool Win32Profile::WriteString(const std::u16string& section, const std::u16string& key,
                               const std::u16string& value, const std::u16string& file) {
  for (const std::u16string* text : {&section, &key, &value})
    if (text->find_first_of(u"\r\n") != std::u16string::npos) return false;
  return WritePrivateProfileStringA(ToAnsi(section).c_str(), ToAnsi(key).c_str(),
                                    ToAnsi(value).c_str(), ToAnsi(file).c_str()) != FALSE;
}

}  // namespace koropon
