// The text helpers on any text. Input: one byte of flags (bit 0: `/` instead of `\` as the
// separator; the high four bits: the length of the pattern to search), then UTF-16 units, two bytes
// each, low byte first; the same bytes also go through the UTF-8 conversions.
#include <string>

#include "fuzz_input.h"
#include "text/path_text.h"
#include "text/utf.h"

namespace {

bool WellFormed(const std::u16string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char16_t separator = (data[0] & 1) != 0 ? u'/' : u'\\';
  std::u16string text;
  for (std::size_t i = 1; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));

  // ParentPath and LeafName split at the last separator and rejoin to the path with it; a
  // path without one (or a single character) is all leaf.
  const std::u16string parent = koropon::ParentPath(text, separator);
  const std::u16string leaf = koropon::LeafName(text, separator);
  if (text.size() > 1 && text.find(separator) != std::u16string::npos) {
    FUZZ_CHECK(parent + separator + leaf == text);
    FUZZ_CHECK(leaf.find(separator) == std::u16string::npos);
  } else {
    FUZZ_CHECK(parent.empty() && leaf == text);
  }

  // FindLast finds a real occurrence, at or before the start it was given.
  const std::u16string pattern = text.substr(0, data[0] >> 4);
  const std::int32_t start = static_cast<std::int32_t>(text.size() / 2);
  const std::int32_t found = koropon::FindLast(text, pattern, start);
  if (found != 0) {
    FUZZ_CHECK(found >= 1 && found <= start);
    FUZZ_CHECK(text.compare(static_cast<std::size_t>(found - 1), pattern.size(), pattern) == 0);
  }

  // UTF-8: well-formed text survives the round trip; any bytes convert to text that does.
  if (WellFormed(text)) FUZZ_CHECK(koropon::FromUtf8(koropon::ToUtf8(text)) == text);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::u16string decoded = koropon::FromUtf8(bytes);
  FUZZ_CHECK(WellFormed(decoded));
  FUZZ_CHECK(koropon::FromUtf8(koropon::ToUtf8(decoded)) == decoded);
  return 0;
}
