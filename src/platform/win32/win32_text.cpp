#include "platform/win32/win32_text.h"

namespace koropon {

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int wide_length = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, Wide(text), wide_length, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Wide(text), wide_length, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::u16string FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return {};
  const int byte_length = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), byte_length, nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), byte_length, text.data(), length);
  return FromWide(text.c_str(), text.size());
}

}  // namespace koropon
