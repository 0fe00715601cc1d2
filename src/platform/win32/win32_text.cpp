#include "platform/win32/win32_text.h"

namespace koropon {

std::string ToAnsi(const std::u16string& text) {
  if (text.empty()) return {};
  const int wide_length = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_ACP, 0, Wide(text), wide_length, nullptr, 0, nullptr, nullptr);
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

namespace koropon {

std::optional<std::string> ExactAnsi(const std::u16string& text) {
  if (text.empty()) return std::string();
  const UINT code_page = GetACP();
  // UTF-8 and GB18030 refuse both the best-fit flag and the default-character report; the
  // round trip below decides for them.
  const bool plain = code_page == CP_UTF8 || code_page == 54936;
  const DWORD flags = plain ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  BOOL* const report = plain ? nullptr : &used_default;
  const int wide_length = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(code_page, flags, Wide(text), wide_length, nullptr, 0, nullptr, report);
  if (length <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, flags, Wide(text), wide_length, bytes.data(), length, nullptr,
                      report);
  // A round trip catches what the flags let through (a lone surrogate, a code page whose
  // table maps two characters to one byte sequence).
  if (used_default || FromAnsi(bytes) != text) return std::nullopt;
  return bytes;
}

}  // namespace koropon
