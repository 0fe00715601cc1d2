#pragma once
// The form of the profile fuzzers' inputs, simple enough to write seeds by hand:
//   one byte of flags, then the fields separated by NUL bytes, the last field (the file's
//   content) taking the rest, NUL bytes included.
// Flags: bit 0 skips a UTF-8 byte-order mark, bit 1 gives the Shift_JIS lead bytes, bit 2
// makes CR LF the line break of a new file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "settings/profile_engine.h"

namespace koropon::fuzz {

inline bool ShiftJisLead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

inline ProfileDialect DialectOf(std::uint8_t flags) {
  ProfileDialect dialect;
  dialect.skip_utf8_bom = (flags & 1) != 0;
  dialect.is_lead_byte = (flags & 2) != 0 ? ShiftJisLead : nullptr;
  dialect.new_file_line_break = (flags & 4) != 0 ? "\r\n" : "\n";
  return dialect;
}

// `count` fields; the last one takes whatever is left.
inline std::vector<std::string_view> Fields(std::string_view data, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < count) {
    const std::size_t nul = data.find('\0');
    if (nul == std::string_view::npos) break;
    fields.push_back(data.substr(0, nul));
    data.remove_prefix(nul + 1);
  }
  fields.push_back(data);
  fields.resize(count);
  return fields;
}

}  // namespace koropon::fuzz

// A property that does not hold: say which, and stop so that libFuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)
