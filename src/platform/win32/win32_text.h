#pragma once
// Text at the Win32 boundary: UTF-16 is the wide form; the ANSI code page only for the
// profile functions.
#include "platform/win32/win32_api.h"

#include <string>

namespace koropon {

inline const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
inline std::u16string FromWide(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}
inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const std::string& bytes);

}  // namespace koropon
