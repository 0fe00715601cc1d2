// The portable engine held against the real profile functions (under Wine here, in the
// Japanese code page 932 and again in the Western code page 1252): the same files must read
// the same, and a file either side writes must read back on the other. Rows whose text the
// code page cannot hold are rows of the other code page. Rows where Wine itself differs
// from Windows say so. Then the adapter on names and values outside the code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_test_support.h"
#include "platform/win32/win32_text.h"
#include "settings/profile_engine.h"
#include "settings/profile_read_table.h"
#include "text/utf.h"

namespace koropon {
namespace {

using testing::kReadRows;
using testing::Peer;
using testing::ReadRow;
using testing::RowName;

// The Windows build's files: CR LF, no byte-order mark, the ANSI code page's lead bytes.
bool AnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }
const ProfileEngine kEngine{ProfileDialect{"\r\n", false, AnsiLeadByte}};

std::u16string Text(const char* utf8) { return utf8 ? FromUtf8(utf8) : std::u16string(); }
std::string Ansi(const char* utf8) { return ExactAnsi(Text(utf8)).value_or("\x01unheld"); }
// True when the code page holds every one of the texts exactly.
bool Held(std::initializer_list<const char*> texts) {
  for (const char* text : texts)
    if (!ExactAnsi(Text(text))) return false;
  return true;
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    dir_ = FromWide(temp) + u"koropon-peer-" + Number(GetCurrentProcessId()) + u"\\";
    ASSERT_TRUE(CreateDirectoryW(Wide(dir_), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  }
  void TearDown() override {
    for (const std::u16string& file : files_) DeleteFileW(Wide(file));
    RemoveDirectoryW(Wide(dir_));
  }

  static std::u16string Number(unsigned long n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
  }

  // A file of its own for every call, so that no cached copy of an earlier one is read.
  std::u16string NewFile(const std::string& bytes, const std::u16string& name = u"") {
    const std::u16string file =
        dir_ + u"f" + Number(static_cast<unsigned long>(files_.size())) + name + u".ini";
    files_.push_back(file);
    EXPECT_TRUE(test::WriteBytes(file, bytes));
    return file;
  }
  std::u16string NewFileName(const std::u16string& name) {
    const std::u16string file =
        dir_ + u"f" + Number(static_cast<unsigned long>(files_.size())) + name;
    files_.push_back(file);
    return file;
  }

  static std::string Bytes(const std::u16string& file) { return test::ReadBytes(file); }

  Win32Profile real_;
  std::u16string dir_;
  std::vector<std::u16string> files_;
};

TEST_F(PeerTest, SharedReadTable) {
  for (const ReadRow& row : kReadRows) {
    if (row.peer == Peer::kLinuxOnly ||
        !Held({row.content, row.section, row.key, row.expected, row.wine_reads}))
      continue;
    const std::string content = Ansi(row.content);
    const std::u16string file = NewFile(content);
    EXPECT_EQ(kEngine.Find(content, Ansi(row.section), Ansi(row.key)).value_or(""),
              Ansi(row.expected))
        << RowName(row) << ": the engine";
    const std::u16string real = real_.ReadString(Text(row.section), Text(row.key), file);
    if (row.peer == Peer::kWineDiffers) {
      EXPECT_EQ(real, Text(row.wine_reads))
          << RowName(row) << ": Wine no longer differs (" << row.why << ")";
    } else {
      EXPECT_EQ(real, Text(row.expected)) << RowName(row) << ": the profile functions";
    }
  }
}

TEST_F(PeerTest, LongValuesComeBackWholeOnBothSides) {
  // Two bytes each in code page 932, one in 1252.
  const char* const letter = Held({"表"}) ? "表" : "é";
  for (const std::size_t characters : {127u, 128u, 300u, 5000u}) {
    std::string value;
    for (std::size_t i = 0; i < characters; ++i) value += letter;
    const std::string content = "[s]\r\nk=" + Ansi(value.c_str()) + "\r\n";
    const std::u16string file = NewFile(content);
    EXPECT_EQ(real_.ReadString(u"s", u"k", file), Text(value.c_str()))
        << characters << " characters";
    EXPECT_EQ(kEngine.Find(content, "s", "k").value_or(""), Ansi(value.c_str()))
        << characters << " characters";
  }
}

struct PeerWrite {
  const char* name;
  const char* content;
  const char *section, *key, *value;
  const char* reads;  // what a read gives afterwards
};

const PeerWrite kWrites[] = {
    {"new file", "", "データ", "起動回数", "1", "1"},
    {"replace", "[データ]\r\n起動回数=41\r\n", "データ", "起動回数", "42", "42"},
    {"replace, other case", "[Data]\r\nCount=41\r\n", "data", "COUNT", "42", "42"},
    {"new key in a section", "[フォルダ]\r\nカスタム1=C:\\a\r\n\r\n[データ]\r\n起動回数=3\r\n",
     "フォルダ", "カスタム2", "D:\\表示\\ソフト", "D:\\表示\\ソフト"},
    {"new section", "[フォルダ]\r\nカスタム1=C:\\a", "データ", "起動回数", "7", "7"},
    {"lf file", "[データ]\n起動回数=1\n[フォルダ]\nx=1\n", "フォルダ", "エクスプローラ", "True",
     "True"},
    {"after a comment and blank lines", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\nb=2\r\n", "s", "c", "3",
     "3"},
    {"ゾ and ゼ names", "[ゾーン]\r\nゼ=1\r\n", "ゾーン", "ゼ", "2", "2"},
    {"quoted value", "[s]\r\nk=1\r\n", "s", "k", "'x y'", "x y"},
    {"value with outer blanks", "[s]\r\nk=1\r\n", "s", "k", "  v  ", "v"},
    {"empty value", "[s]\r\nk=1\r\n", "s", "k", "", ""},
    {"duplicates: the first", "[s]\r\nk=1\r\nk=2\r\n[s]\r\nk=3\r\n", "s", "k", "9", "9"},
};

bool SameName(std::string a, std::string b) {
  for (std::string* text : {&a, &b})
    for (char& c : *text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return a == b;
}

// The names of the rows' files other than the one a row writes.
std::vector<std::pair<std::string, std::string>> OtherNames(const PeerWrite& row) {
  std::vector<std::pair<std::string, std::string>> names;
  for (const char* section : {"データ", "フォルダ", "s", "t", "Data", "ゾーン"})
    for (const char* key :
         {"起動回数", "カスタム1", "カスタム2", "x", "a", "b", "c", "k", "ゼ", "Count"})
      if (!SameName(section, row.section) || !SameName(key, row.key))
        names.emplace_back(section, key);
  return names;
}

bool Held(const PeerWrite& row) {
  return Held({row.content, row.section, row.key, row.value, row.reads});
}

TEST_F(PeerTest, WhatTheEngineWritesTheProfileFunctionsRead) {
  for (const PeerWrite& row : kWrites) {
    if (!Held(row)) continue;
    const std::string before = Ansi(row.content);
    const std::optional<std::string> after =
        kEngine.Set(before, Ansi(row.section), Ansi(row.key), Ansi(row.value));
    ASSERT_TRUE(after) << row.name;
    const std::u16string old_file = NewFile(before), new_file = NewFile(*after);
    EXPECT_EQ(real_.ReadString(Text(row.section), Text(row.key), new_file), Text(row.reads))
        << row.name;
    for (const auto& [section, key] : OtherNames(row)) {
      EXPECT_EQ(real_.ReadString(Text(section.c_str()), Text(key.c_str()), new_file),
                real_.ReadString(Text(section.c_str()), Text(key.c_str()), old_file))
          << row.name << ": " << section << "/" << key;
    }
  }
}

TEST_F(PeerTest, WhatTheProfileFunctionsWriteTheEngineReads) {
  for (const PeerWrite& row : kWrites) {
    if (!Held(row)) continue;
    const std::string before = Ansi(row.content);
    const std::u16string file = NewFile(before);
    ASSERT_TRUE(real_.WriteString(Text(row.section), Text(row.key), Text(row.value), file))
        << row.name;
    const std::string after = Bytes(file);
    EXPECT_EQ(kEngine.Find(after, Ansi(row.section), Ansi(row.key)).value_or(""), Ansi(row.reads))
        << row.name;
    for (const auto& [section, key] : OtherNames(row)) {
      const std::string s = Ansi(section.c_str()), k = Ansi(key.c_str());
      EXPECT_EQ(kEngine.Find(after, s, k), kEngine.Find(before, s, k))
          << row.name << ": " << section << "/" << key;
    }
  }
}

// The adapter on text outside the code page: whatever the file name, section, key or value,
// a write reads back exactly, and the file takes the form the row names for each code page.
enum class Form { kAnsi, kUnicode };

struct AdapterRow {
  const char* name;
  const char16_t* file;  // the file's name after its number
  Form start;            // the form of `content` (ignored without content)
  const char* content;   // nullptr: no file yet
  const char *section, *key, *value;
  Form form_932, form_1252;
  // An earlier key that still reads the same.
  const char *kept_section = nullptr, *kept_key = nullptr, *kept_value = nullptr;
};

const std::string kLongKorean = [] {
  std::string path = "C:";
  while (path.size() < 900) path += "\\한국어 폴더";  // 310 characters and more
  return path;
}();

const AdapterRow kAdapterRows[] = {
    {"Japanese names, new file", u"", Form::kAnsi, nullptr, "データ", "起動回数", "1", Form::kAnsi,
     Form::kUnicode},
    {"file name outside both code pages", u"Café 한국", Form::kAnsi, nullptr, "データ", "起動回数",
     "1", Form::kAnsi, Form::kUnicode},
    {"Korean value", u"", Form::kAnsi, nullptr, "フォルダ", "カスタム1", "C:\\한국어 폴더",
     Form::kUnicode, Form::kUnicode},
    {"Latin value, ASCII names", u"", Form::kAnsi, nullptr, "s", "k", "C:\\Users\\Café",
     Form::kUnicode, Form::kAnsi},
    {"key outside both (emoji)", u"", Form::kAnsi, nullptr, "フォルダ", "カスタム😀", "1",
     Form::kUnicode, Form::kUnicode},
    {"section outside both", u"", Form::kAnsi, nullptr, "폴더", "k", "1", Form::kUnicode,
     Form::kUnicode},
    {"long path outside both", u"", Form::kAnsi, nullptr, "フォルダ", "カスタム4",
     kLongKorean.c_str(), Form::kUnicode, Form::kUnicode},
    {"Shift_JIS file gains a Korean value", u"", Form::kAnsi,
     "; 設定\r\n[フォルダ]\r\nカスタム1=C:\\表示\r\n[データ]\r\n起動回数=3\r\n", "フォルダ",
     "カスタム2", "D:\\한국", Form::kUnicode, Form::kUnicode, "フォルダ", "カスタム1", "C:\\表示"},
    {"Western file gains a Korean value", u"", Form::kAnsi, "[s]\r\nk=Café\r\n", "s", "j", "한국",
     Form::kUnicode, Form::kUnicode, "s", "k", "Café"},
    {"Shift_JIS file, text it holds", u"", Form::kAnsi, "[データ]\r\n起動回数=3\r\n", "データ",
     "起動回数", "4", Form::kAnsi, Form::kAnsi},
    {"UTF-16LE file, written in place", u"", Form::kUnicode,
     "[フォルダ]\r\nカスタム1=C:\\한국\r\n[データ]\r\n起動回数=3\r\n", "データ", "起動回数", "4",
     Form::kUnicode, Form::kUnicode, "フォルダ", "カスタム1", "C:\\한국"},
    {"UTF-16LE file gains a Japanese key", u"", Form::kUnicode, "[s]\r\nk=한\r\n", "フォルダ",
     "エクスプローラ", "True", Form::kUnicode, Form::kUnicode, "s", "k", "한"},
};

std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// The file's text, read by its form.
std::u16string FileText(const std::string& bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    std::u16string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8);
    return text;
  }
  return FromAnsi(bytes);
}

TEST_F(PeerTest, TextOutsideTheCodePageRoundTripsThroughTheAdapter) {
  const bool japanese = GetACP() == 932;
  for (const AdapterRow& row : kAdapterRows) {
    if (row.content && row.start == Form::kAnsi && !Held({row.content})) continue;
    SCOPED_TRACE(row.name);
    std::u16string file = NewFileName(std::u16string(row.file) + u".ini");
    if (row.content) {
      ASSERT_TRUE(test::WriteBytes(
          file, row.start == Form::kAnsi ? Ansi(row.content) : Utf16Bytes(Text(row.content))));
    }
    ASSERT_TRUE(real_.WriteString(Text(row.section), Text(row.key), Text(row.value), file));
    EXPECT_EQ(real_.ReadString(Text(row.section), Text(row.key), file), Text(row.value));
    if (row.kept_section) {
      EXPECT_EQ(real_.ReadString(Text(row.kept_section), Text(row.kept_key), file),
                Text(row.kept_value));
    }
    const std::string bytes = Bytes(file);
    const Form form = japanese ? row.form_932 : row.form_1252;
    EXPECT_EQ(bytes.rfind("\xFF\xFE", 0) == 0, form == Form::kUnicode);
    // The file itself holds the names exactly: `[データ]`, never `[????]`.
    const std::u16string text = FileText(bytes);
    EXPECT_NE(text.find(u"[" + Text(row.section) + u"]"), std::u16string::npos);
    EXPECT_NE(text.find(Text(row.key) + u"=" + Text(row.value)), std::u16string::npos);
    if (row.content && row.content[0] == ';') {
      EXPECT_NE(text.find(u"; 設定"), std::u16string::npos) << "the line before the sections";
    }
  }
}

}  // namespace
}  // namespace koropon
