#pragma once
// UTF-8 <-> UTF-16 at the boundary of the Linux build (file contents, paths, Qt-free text).
#include <string>
#include <string_view>

namespace koropon {

// Invalid bytes become U+FFFD, one for each byte that cannot start or continue a sequence.
std::u16string FromUtf8(std::string_view bytes);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace koropon
