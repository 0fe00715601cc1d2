#pragma once
// Text at the Win32 boundary: UTF-16 is the wide form; the ANSI code page only for the
// profile functions.
#include <optional>
#include <string>

#include "platform/win32/win32_api.h"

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

// Lossy: a character the ANSI code page cannot hold is best-fitted or replaced. For messages
// and test output only; anything stored goes through ExactAnsi.
std::string ToAnsi(const std::u16string& text);
std::u16string FromAnsi(const std::string& bytes);
// The text in the ANSI code page when every character of it is held there exactly (no
// best-fit mapping, no default character); nothing when one is not.
std::optional<std::string> ExactAnsi(const std::u16string& text);

}  // namespace koropon
