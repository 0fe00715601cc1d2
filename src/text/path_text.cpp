/*
 * Cuts paths at their last separator and shortens long texts. ParentPath and LeafName rest on
 * FindLast, whose 1-based position is also the number of units up to and including the separator.
 */
#include "text/path_text.h"

#include <algorithm>

namespace koropon {

std::int32_t FindLast(const std::u16string& text, const std::u16string& pattern,
                      std::int32_t start) {
  // An equal length is refused too, so the path "/" counts as having no separator: ParentPath
  // gives "" and LeafName gives "/".
  if (pattern.empty() || text.empty() || start < -1 || pattern.size() >= text.size()) return 0;
  const auto length = static_cast<std::int64_t>(text.size());
  const std::int64_t first = (start == -1 || start > length) ? length : start;
  for (std::int64_t pos = first; pos >= 1; --pos) {
    // The characters from pos on, as many as the pattern has (fewer where the text ends).
    const auto offset = static_cast<std::size_t>(pos - 1);
    const std::size_t count = std::min(pattern.size(), text.size() - offset);
    if (count != pattern.size()) continue;
    if (text.compare(offset, count, pattern) == 0) return static_cast<std::int32_t>(pos);
  }
  return 0;
}

std::u16string ParentPath(const std::u16string& path, char16_t separator) {
  const std::int32_t p = FindLast(path, std::u16string(1, separator));
  return p >= 1 ? path.substr(0, static_cast<std::size_t>(p - 1)) : std::u16string();
}

std::u16string LeafName(const std::u16string& path, char16_t separator) {
  const std::int32_t p = FindLast(path, std::u16string(1, separator));
  // Position p counted from 1 is the offset just past the separator: 0 keeps the whole path, and a
  // trailing separator gives p == size, for which substr returns an empty text.
  return path.substr(static_cast<std::size_t>(p));
}

std::u16string Shortened(const std::u16string& text, std::size_t limit) {
  std::size_t end = 0;
  for (std::size_t kept = 0; kept < limit && end < text.size(); ++kept) {
    // A surrogate without its partner counts as one character by itself.
    const bool pair = text[end] >= 0xD800 && text[end] < 0xDC00 && end + 1 < text.size() &&
                      text[end + 1] >= 0xDC00 && text[end + 1] < 0xE000;
    end += pair ? 2 : 1;
  }
  // The "…" comes on top of the limit: "abc" with limit 2 becomes "ab…".
  if (end >= text.size()) return text;
  return text.substr(0, end) + u"…";
}

}  // namespace koropon
