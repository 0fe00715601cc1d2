#pragma once
// Small text functions used on paths and on buffers filled by platform calls. Positions
// count UTF-16 units from 1; 0 means "not found".
#include <cstdint>
#include <string>

namespace koropon {

// Position of the last occurrence of `pattern` that begins at or before `start` (-1: from
// the end), or 0. A text no longer than the pattern is never searched.
std::int32_t FindLast(const std::u16string& text, const std::u16string& pattern,
                      std::int32_t start = -1);

// The part of `path` before its last `separator`; empty when there is none.
std::u16string ParentPath(const std::u16string& path, char16_t separator);
// The part of `path` after its last `separator`; the whole path when there is none.
std::u16string LeafName(const std::u16string& path, char16_t separator);

// At most `limit` characters of `text` (a surrogate pair counts as one), then "…" when
// something was left out; the text unchanged when it fits. Only the kept part is scanned.
std::u16string Shortened(const std::u16string& text, std::size_t limit);

}  // namespace koropon
