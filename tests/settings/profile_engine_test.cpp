#include "settings/profile_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/profile_read_table.h"

namespace koropon {
namespace {

using testing::kReadRows;
using testing::ReadRow;
using testing::RowName;

const ProfileEngine kLinux{};
const ProfileEngine kWindows{ProfileDialect{"\r\n", false, nullptr}};

std::string Show(const std::optional<std::string>& text) {
  return text ? ::testing::PrintToString(*text) : "(nothing)";
}

TEST(ProfileEngineRead, SharedTable) {
  for (const ReadRow& row : kReadRows) {
    const std::optional<std::string> expected =
        row.expected ? std::optional<std::string>(row.expected) : std::nullopt;
    EXPECT_EQ(Show(kLinux.Find(row.content, row.section, row.key)), Show(expected)) << RowName(row);
    // Through a memo of the content's sections, asked twice: the second answer comes from it.
    SectionMemo memo;
    for (const char* pass : {"first", "second"}) {
      EXPECT_EQ(Show(kLinux.Find(row.content, memo, row.section, row.key)), Show(expected))
          << pass << " read through a memo, " << RowName(row);
    }
  }
}

// The value read from the one section a search kept of `content` fed in pieces of `piece`
// bytes, as a file is read.
std::optional<std::string> FindInPieces(const ProfileEngine& engine, std::string_view content,
                                        std::size_t piece, std::string_view section,
                                        std::string_view key) {
  SectionSearch search(engine, section);
  for (std::size_t at = 0; at < content.size(); at += piece)
    if (!search.Feed(content.substr(at, piece))) break;
  const std::optional<std::string> text = search.Finish();
  if (!text) return std::nullopt;
  return engine.Find(*text, section, key);
}

TEST(ProfileEngineRead, SharedTableFromTheSectionAloneReadInPieces) {
  // One byte cuts every line break in two (CR from LF, a mark from its file's start).
  for (const std::size_t piece :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, std::size_t{4096}}) {
    for (const ReadRow& row : kReadRows) {
      const std::optional<std::string> expected =
          row.expected ? std::optional<std::string>(row.expected) : std::nullopt;
      EXPECT_EQ(Show(FindInPieces(kLinux, row.content, piece, row.section, row.key)),
                Show(expected))
          << "pieces of " << piece << ", " << RowName(row);
    }
  }
}

TEST(ProfileEngineRead, SectionSearchKeepsOnlyItsSectionAndStopsAtItsEnd) {
  SectionSearch search(kLinux, " b ");
  EXPECT_TRUE(search.Feed("[a]\nk=1\n[b]\nk=2\n"));
  EXPECT_FALSE(search.Feed("  [c]\nk=3\n"));  // the next header, blanks before it
  EXPECT_FALSE(search.Feed("[b]\nk=4\n"));    // after the end nothing more is taken
  EXPECT_EQ(Show(search.Finish()), Show("[b]\nk=2\n"));
  // A mark further on is text, also at the start of a later piece.
  SectionSearch later(kLinux, "s");
  later.Feed("\n");
  later.Feed("\xEF\xBB\xBF[s]\nk=v\n");
  EXPECT_EQ(Show(later.Finish()), Show(std::nullopt));
}

TEST(ProfileEngineRead, ByteOrderMarkOnlyWhenTheDialectSkipsIt) {
  // Without the flag the mark is the first bytes of the first line, which then opens no
  // section.
  EXPECT_EQ(Show(kWindows.Find("\xEF\xBB\xBF[s]\nk=v\n", "s", "k")), Show(std::nullopt));
  EXPECT_EQ(Show(kWindows.Find("\xEF\xBB\xBF\n[s]\nk=v\n", "s", "k")), Show("v"));
  // Only at the very start: a mark further on is text.
  EXPECT_EQ(Show(kLinux.Find("\n\xEF\xBB\xBF[s]\nk=v\n", "s", "k")), Show(std::nullopt));
}

TEST(ProfileEngineRead, LongValueComesBackWhole) {
  std::string value;
  for (int i = 0; i < 5000; ++i) value += "表";  // 15000 bytes
  const std::string content = "[フォルダ]\nカスタム1=" + value + "\n";
  EXPECT_EQ(Show(kLinux.Find(content, "フォルダ", "カスタム1")), Show(value));
}

struct WriteRow {
  const char* name;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  const char* after;  // nullptr: the write is refused
};

// Byte-exact files after one write, Linux dialect (LF for a file without line breaks).
const WriteRow kWriteRows[] = {
    {"new file", "", "s", "k", "v", "[s]\nk=v\n"},
    {"replace keeps every other byte", "; top\n\n[s]\n; c\nk=old\nj=2\n\n[t]\nk=x\n", "s", "k",
     "new", "; top\n\n[s]\n; c\nk=new\nj=2\n\n[t]\nk=x\n"},
    {"= follows the key directly", "[s]\n  k  =  old  \n", "s", "k", "new", "[s]\n  k=new\n"},
    {"key keeps the file's spelling", "[S]\nKeY=old\n", "s", "KEY", "new", "[S]\nKeY=new\n"},
    {"replace in crlf", "[s]\r\nk=old\r\nj=1\r\n", "s", "k", "new", "[s]\r\nk=new\r\nj=1\r\n"},
    {"replace in cr", "[s]\rk=old\rj=1\r", "s", "k", "new", "[s]\rk=new\rj=1\r"},
    {"replace on the last line without a break", "[s]\nk=old", "s", "k", "new", "[s]\nk=new"},
    {"replace keeps the line's own break", "[s]\nk=old\r\nj=1\n", "s", "k", "new",
     "[s]\nk=new\r\nj=1\n"},
    {"new key in crlf", "[s]\r\na=1\r\n", "s", "b", "2", "[s]\r\na=1\r\nb=2\r\n"},
    {"new key in cr", "[s]\ra=1\r", "s", "b", "2", "[s]\ra=1\rb=2\r"},
    {"first line break decides", "[a]\r\nx=1\n", "s", "k", "v", "[a]\r\nx=1\n[s]\r\nk=v\r\n"},
    {"first line break decides, lf first", "[a]\nx=1\r\n", "a", "y", "2", "[a]\nx=1\r\ny=2\n"},
    {"new key after a last line without a break", "[s]\na=1", "s", "b", "2", "[s]\na=1\nb=2\n"},
    {"new key after a header without a break", "[s]", "s", "k", "v", "[s]\nk=v\n"},
    {"new key after the last non-blank line", "[s]\na=1\n\n\n[t]\nx=1\n", "s", "b", "2",
     "[s]\na=1\nb=2\n\n\n[t]\nx=1\n"},
    {"new key after a closing comment", "[s]\na=1\n; note\n\n[t]\n", "s", "b", "2",
     "[s]\na=1\n; note\nb=2\n\n[t]\n"},
    {"new key right after its header", "[s]\n\n[t]\n", "s", "b", "2", "[s]\nb=2\n\n[t]\n"},
    {"new key in the last section, blank lines after", "[s]\na=1\n\n\n", "s", "b", "2",
     "[s]\na=1\nb=2\n\n\n"},
    {"new section with no blank line", "[a]\nx=1\n", "s", "k", "v", "[a]\nx=1\n[s]\nk=v\n"},
    {"new section after blank lines keeps them", "[a]\nx=1\n\n", "s", "k", "v",
     "[a]\nx=1\n\n[s]\nk=v\n"},
    {"new section after a last line without a break", "[a]\nx=1", "s", "k", "v",
     "[a]\nx=1\n[s]\nk=v\n"},
    {"new section in crlf without final break", "[a]\r\nx=1", "s", "k", "v",
     "[a]\r\nx=1\r\n[s]\r\nk=v\r\n"},
    {"first key of duplicates", "[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", "9",
     "[s]\nk=9\nk=2\n[s]\nk=3\n"},
    {"key only in a later duplicate section", "[s]\na=1\n[s]\nk=3\n", "s", "k", "v",
     "[s]\na=1\nk=v\n[s]\nk=3\n"},
    {"quoted old value", "[s]\nk=\"old\"\n", "s", "k", "new", "[s]\nk=new\n"},
    {"value written exactly: quotes", "[s]\nk=1\n", "s", "k", "\"q\"", "[s]\nk=\"q\"\n"},
    {"value written exactly: blanks", "[s]\nk=1\n", "s", "k", "  x  ", "[s]\nk=  x  \n"},
    {"empty value", "[s]\nk=1\n", "s", "k", "", "[s]\nk=\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF[s]\nk=old\n", "s", "k", "new",
     "\xEF\xBB\xBF[s]\nk=new\n"},
    {"byte-order mark only", "\xEF\xBB\xBF", "s", "k", "v", "\xEF\xBB\xBF[s]\nk=v\n"},
    {"lines before the first section untouched", "k=v\n[s]\na=1\n", "s", "k", "n",
     "k=v\n[s]\na=1\nk=n\n"},
    {"names trimmed of spaces", "", " s ", "  k ", "v", "[s]\nk=v\n"},
    {"comment is not the key", "[s]\n;k=c\n", "s", "k", "v", "[s]\n;k=c\nk=v\n"},
    {"# is part of the key", "[s]\n#k=1\n", "s", "#k", "2", "[s]\n#k=2\n"},
    {"line without = is not the key", "[s]\nk\n", "s", "k", "v", "[s]\nk\nk=v\n"},
    {"[ in a value ends no section", "[s]\nk=[x]\n", "s", "j", "1", "[s]\nk=[x]\nj=1\n"},
    {"text after the header kept", "[s] ; c\nk=1\n", "s", "k", "2", "[s] ; c\nk=2\n"},
    {"trailing blanks of the old value go", "[s]\nk=old   \n", "s", "k", "new", "[s]\nk=new\n"},
    {"japanese", "[データ]\n起動回数=1\n", "データ", "起動回数", "2", "[データ]\n起動回数=2\n"},
    // Refused: the file stays as it is.
    {"lf in the value", "[s]\nk=1\n", "s", "k", "a\nb", nullptr},
    {"cr in the value", "[s]\nk=1\n", "s", "k", "a\rb", nullptr},
    {"lf in the section", "", "s\n[t]", "k", "v", nullptr},
    {"cr in the key", "", "s", "k\r", "v", nullptr},
    {"] in the section", "", "a]b", "k", "v", nullptr},
    {"= in the key", "", "s", "a=b", "v", nullptr},
    {"key beginning with [", "", "s", "[k", "v", nullptr},
    {"key beginning with ;", "", "s", ";k", "v", nullptr},
    {"key beginning with a tab", "", "s", "\tk", "v", nullptr},
    {"section ending with a tab", "", "s\t", "k", "v", nullptr},
};

TEST(ProfileEngineWrite, ByteExactFiles) {
  for (const WriteRow& row : kWriteRows) {
    const std::optional<std::string> after =
        row.after ? std::optional<std::string>(row.after) : std::nullopt;
    EXPECT_EQ(Show(kLinux.Set(row.before, row.section, row.key, row.value)), Show(after))
        << "row \"" << row.name << "\"";
  }
}

TEST(ProfileEngineWrite, NulIsRefusedInEveryPart) {
  const std::string nul(1, '\0');
  EXPECT_FALSE(kLinux.Set("", "s", "k", "a" + nul + "b"));
  EXPECT_FALSE(kLinux.Set("", "s" + nul, "k", "v"));
  EXPECT_FALSE(kLinux.Set("", "s", nul + "k", "v"));
}

TEST(ProfileEngineWrite, NewFileTakesTheDialectsLineBreak) {
  EXPECT_EQ(Show(kWindows.Set("", "s", "k", "v")), Show("[s]\r\nk=v\r\n"));
  EXPECT_EQ(Show(kWindows.Set("[s]", "s", "k", "v")), Show("[s]\r\nk=v\r\n"));
  EXPECT_EQ(Show(kWindows.Set("[a]\nx=1\n", "s", "k", "v")), Show("[a]\nx=1\n[s]\nk=v\n"));
}

TEST(ProfileEngineWrite, EveryWriteReadsBackAndLeavesOtherKeys) {
  const std::string before = "; settings\n[フォルダ]\nカスタム1=/a\n\n[データ]\n起動回数=3\n";
  struct Call {
    const char *section, *key, *value, *reads;
  };
  const Call calls[] = {{"フォルダ", "カスタム2", "/b", "/b"},
                        {"フォルダ", "カスタム1", "  /c ", "/c"},
                        {"データ", "起動回数", "4", "4"},
                        {"新しい", "キー", "'x'", "x"}};
  std::string content = before;
  for (const Call& call : calls) {
    content = kLinux.Set(content, call.section, call.key, call.value).value();
    EXPECT_EQ(Show(kLinux.Find(content, call.section, call.key)), Show(call.reads))
        << call.section << "/" << call.key;
  }
  EXPECT_EQ(content,
            "; settings\n[フォルダ]\nカスタム1=  /c \nカスタム2=/b\n\n[データ]\n起動回数=4\n"
            "[新しい]\nキー='x'\n");
}

// Shift_JIS, where the second byte of a character may be an ASCII letter, `[` or `]`.
bool ShiftJisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
const ProfileEngine kShiftJis{ProfileDialect{"\r\n", false, ShiftJisLead}};

TEST(ProfileEngineShiftJis, SecondBytesAreNeverSyntaxOrCase) {
  struct Row {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;
  };
  const Row rows[] = {
      // ゾ is 83 5D, its second byte `]`.
      {"] as a second byte", "[\x83\x5D\x81\x5B\x83\x93]\r\nk=v\r\n", "\x83\x5D\x81\x5B\x83\x93",
       "k", "v"},
      // ア (83 41) and ヂ (83 61) differ in the bit that is ASCII case.
      {"case bit in a second byte", "[\x83\x41]\r\nk=v\r\n", "\x83\x61", "k", nullptr},
      {"same character", "[\x83\x41]\r\nk=v\r\n", "\x83\x41", "k", "v"},
      // ゼ is 83 5B: a `[` second byte at the start of a key opens no section.
      {"[ as a second byte", "[s]\r\n\x83\x5B=v\r\n", "s", "\x83\x5B", "v"},
      // 表 is 95 5C: the `\` second byte stays in the value.
      {"backslash as a second byte", "[s]\r\nk=C:\\\x95\x5C\r\n", "s", "k", "C:\\\x95\x5C"},
      {"ascii still folds", "[Ab\x83\x41]\r\nK=v\r\n", "aB\x83\x41", "k", "v"},
  };
  for (const Row& row : rows) {
    const std::optional<std::string> expected =
        row.expected ? std::optional<std::string>(row.expected) : std::nullopt;
    EXPECT_EQ(Show(kShiftJis.Find(row.content, row.section, row.key)), Show(expected))
        << "row \"" << row.name << "\"";
    SectionMemo memo;
    for (const char* pass : {"first", "second"}) {
      EXPECT_EQ(Show(kShiftJis.Find(row.content, memo, row.section, row.key)), Show(expected))
          << pass << " read through a memo, row \"" << row.name << "\"";
    }
  }
  // Plain ASCII folding would take ヂ for ア and write into the wrong section.
  EXPECT_EQ(Show(kShiftJis.Set("[\x83\x41]\r\nk=v\r\n", "\x83\x61", "k", "w")),
            Show("[\x83\x41]\r\nk=v\r\n[\x83\x61]\r\nk=w\r\n"));
  // A section name that ends in a lone first byte would swallow its `]`.
  EXPECT_FALSE(kShiftJis.Set("", "s\x83", "k", "v"));
}

}  // namespace
}  // namespace koropon
