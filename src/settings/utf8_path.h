#pragma once
// Paths reach the C library as UTF-8 bytes (the Linux file-name encoding) and the
// filesystem library as char8_t text, which it reads as UTF-8 on every system.
#include <filesystem>
#include <string>

namespace koropon {

inline std::filesystem::path ToPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string FromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace koropon
