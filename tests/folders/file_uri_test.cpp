// A copied file's URI as the path it names: only local file URIs, escapes decoded.
#include "folders/file_uri.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace koropon {
namespace {

// A row without a path expects a refusal. The host may be empty or "localhost" in either case;
// another host is refused, even one that merely begins with "localhost". Escapes are decoded once,
// as bytes of UTF-8: %E5%A0%B1 becomes 報, and %25c becomes the text "%c", which is not decoded
// again.
TEST(LocalPathOfFileUri, Table) {
  struct Row {
    const char16_t* text;
    std::optional<std::u16string> path;
  };
  const Row rows[] = {
      {u"file:///home/user/report.txt", u"/home/user/report.txt"},
      {u"FILE:///tmp", u"/tmp"},
      {u"file://localhost/tmp/a", u"/tmp/a"},
      {u"file://LocalHost/tmp/a", u"/tmp/a"},
      {u"file:/tmp/a", u"/tmp/a"},
      {u"  file:///tmp/a\r\n", u"/tmp/a"},
      {u"file:///tmp/%E5%A0%B1%E5%91%8A/a%20b%25c", u"/tmp/報告/a b%c"},
      {u"file:///tmp/報告", u"/tmp/報告"},  // unescaped, as some programs copy it
      {u"file:///", u"/"},
      {u"file://server/share/a", std::nullopt},
      {u"file://localhost.example/a", std::nullopt},
      {u"file://", std::nullopt},
      {u"file:relative/a", std::nullopt},
      {u"file:///tmp/a?x=1", std::nullopt},
      {u"file:///tmp/a#top", std::nullopt},
      {u"file:///tmp/%zz", std::nullopt},
      {u"file:///tmp/%4", std::nullopt},
      {u"file:///tmp/a%00b", std::nullopt},
      {u"file:///tmp/%FF", std::nullopt},  // no UTF-8
      {u"https://example.com/a", std::nullopt},
      {u"/tmp/a", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Row& row : rows) {
    const std::u16string text = row.text;
    // The message narrows each UTF-16 unit to a char, so it is readable for the ASCII rows only;
    // the comparison itself uses the full text.
    EXPECT_EQ(LocalPathOfFileUri(text), row.path) << std::string(text.begin(), text.end());
  }
}

// The first line that is neither blank nor a comment decides alone: a web address there gives
// nothing even when a file URI follows. A line may end in CRLF, in a bare LF or with the text.
TEST(FirstLocalPathOfUriList, FirstUriAfterCommentsCounts) {
  struct Row {
    const char* list;
    std::optional<std::u16string> path;
  };
  const Row rows[] = {
      {"file:///tmp/a\r\nfile:///tmp/b\r\n", u"/tmp/a"},
      {"# copied\r\nfile:///tmp/%E6%9B%B8\r\n", u"/tmp/書"},
      {"file:///tmp/a", u"/tmp/a"},
      {"\r\n\r\nfile:///tmp/a\n", u"/tmp/a"},
      {"https://example.com/\r\nfile:///tmp/a\r\n", std::nullopt},
      {"# only a comment\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(FirstLocalPathOfUriList(row.list), row.path) << row.list;
}

}  // namespace
}  // namespace koropon
