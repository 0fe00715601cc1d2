#include "text/utf.h"

#include <gtest/gtest.h>

namespace koropon {
namespace {

TEST(Utf, RoundTripsJapaneseAndAstral) {
  const std::u16string text = u"ころぽんナビ\\表 😀 a";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(u"起動回数"), "\xE8\xB5\xB7\xE5\x8B\x95\xE5\x9B\x9E\xE6\x95\xB0");
}

TEST(Utf, InvalidBytesBecomeReplacementCharacters) {
  struct Row {
    std::string bytes;
    std::u16string text;
  };
  const Row rows[] = {
      {"a\xFF"
       "b",
       u"a\uFFFDb"},
      {"\x83\x5C", u"\uFFFD\\"},    // a Shift_JIS ソ read as UTF-8
      {"\xE3\x81", u"\uFFFD"},      // cut sequence at the end
      {"\xC0\xAF", u"\uFFFD"},      // overlong form
      {"\xED\xA0\x80", u"\uFFFD"},  // an encoded surrogate
  };
  for (const Row& row : rows) EXPECT_EQ(FromUtf8(row.bytes), row.text) << row.bytes;
  EXPECT_EQ(ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace koropon
