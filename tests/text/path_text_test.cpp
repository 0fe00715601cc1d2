/*
 * Pins down FindLast, a backwards search that answers with a 1-based position or 0 for nothing
 * found, and the two path functions that agree with it. ParentPath gives the text before the last
 * separator and LeafName the text after it; without a position the parent is empty and the leaf is
 * the whole path.
 */
#include "text/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace koropon {
namespace {

TEST(FindLast, Table) {
  struct Row {
    const char16_t* text;
    const char16_t* pattern;
    std::int32_t start;
    std::int32_t result;
  };
  // A start of -1 searches from the end, and so does one past it, like 99. A start of 4 passes
  // over the "bc" at 5 and finds the one at 2. A pattern as long as the text gives 0 even when
  // both are equal.
  const Row rows[] = {
      {u"abcabc", u"bc", -1, 5}, {u"abcabc", u"bc", 4, 2},  {u"abcabc", u"bc", 1, 0},
      {u"abcabc", u"bc", 0, 0},  {u"abcabc", u"bc", -2, 0}, {u"abcabc", u"bc", 99, 5},
      {u"abc", u"abc", -1, 0},   {u"ab", u"abc", -1, 0},    {u"abc", u"", -1, 0},
      {u"", u"a", -1, 0},        {u"ABC", u"b", -1, 0},     {u"abcabc", u"c", 5, 3},
  };
  for (const Row& row : rows)
    EXPECT_EQ(FindLast(row.text, row.pattern, row.start), row.result) << "row " << &row - rows;
}

// The path table once with the Windows separator and once translated to the Linux one.
class PathSplit : public ::testing::TestWithParam<char16_t> {};

TEST_P(PathSplit, Table) {
  const char16_t sep = GetParam();
  // Swaps one character for one, so the expected positions hold for both separators.
  auto tr = [sep](std::u16string s) {
    std::replace(s.begin(), s.end(), u'\\', sep);
    return s;
  };
  struct Row {
    const char16_t* path;
    std::int32_t position;
    const char16_t* parent;
    const char16_t* leaf;
  };
  // The lone separator follows the equal-length rule of FindLast: position 0, so it is its own
  // leaf.
  const Row rows[] = {
      {u"C:\\a\\b", 5, u"C:\\a", u"b"},
      {u"C:\\a\\b\\", 7, u"C:\\a\\b", u""},
      {u"C:\\", 3, u"C:", u""},
      {u"\\abc", 1, u"", u"abc"},
      {u"abc", 0, u"", u"abc"},
      {u"\\", 0, u"", u"\\"},
      {u"", 0, u"", u""},
      // ソ and 表 end in the backslash byte in Shift_JIS; only real separators split.
      {u"C:\\ソフト\\表", 7, u"C:\\ソフト", u"表"},
      {u"ソ表", 0, u"", u"ソ表"},
      // The other separator is an ordinary character.
      {u"a\\b", 2, u"a", u"b"},
  };
  for (const Row& row : rows) {
    const std::u16string path = tr(row.path);
    EXPECT_EQ(FindLast(path, std::u16string(1, sep)), row.position) << "row " << &row - rows;
    EXPECT_EQ(ParentPath(path, sep), tr(row.parent)) << "row " << &row - rows;
    EXPECT_EQ(LeafName(path, sep), tr(row.leaf)) << "row " << &row - rows;
  }
  const char16_t other = sep == u'\\' ? u'/' : u'\\';
  const std::u16string foreign = std::u16string(u"x") + other + u"y";
  EXPECT_EQ(LeafName(foreign, sep), foreign);
  EXPECT_EQ(ParentPath(foreign, sep), u"");
}

INSTANTIATE_TEST_SUITE_P(Separators, PathSplit, ::testing::Values(u'\\', u'/'));

}  // namespace
}  // namespace koropon
