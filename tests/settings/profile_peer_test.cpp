// The portable engine held against the real profile functions (under Wine here, in the
// Japanese code page 932): the same files must read the same, and a file either side
// writes must read back on the other. Rows where Wine itself differs from Windows say so.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/win32_profile.h"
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

std::string Ansi(const char* utf8) { return utf8 ? ToAnsi(FromUtf8(utf8)) : std::string(); }
std::u16string Text(const char* utf8) { return utf8 ? FromUtf8(utf8) : std::u16string(); }

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(GetACP(), 932u) << "the peer test needs the Japanese code page";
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
  std::u16string NewFile(const std::string& bytes) {
    const std::u16string file =
        dir_ + u"f" + Number(static_cast<unsigned long>(files_.size())) + u".ini";
    files_.push_back(file);
    const HANDLE handle = CreateFileW(Wide(file), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(
        WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(handle);
    return file;
  }

  static std::string Bytes(const std::u16string& file) {
    const HANDLE handle = CreateFileW(Wide(file), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::string bytes;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(handle, chunk, sizeof chunk, &got, nullptr) && got > 0)
      bytes.append(chunk, got);
    CloseHandle(handle);
    return bytes;
  }

  Win32Profile real_;
  std::u16string dir_;
  std::vector<std::u16string> files_;
};

TEST_F(PeerTest, SharedReadTable) {
  for (const ReadRow& row : kReadRows) {
    if (row.peer == Peer::kLinuxOnly) continue;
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
  for (const std::size_t characters : {127u, 128u, 300u, 5000u}) {
    std::string value;
    for (std::size_t i = 0; i < characters; ++i) value += "表";  // two bytes each
    const std::string content = Ansi("[フォルダ]\r\nカスタム1=") + Ansi(value.c_str()) + "\r\n";
    const std::u16string file = NewFile(content);
    EXPECT_EQ(real_.ReadString(u"フォルダ", u"カスタム1", file), Text(value.c_str()))
        << characters << " characters";
    EXPECT_EQ(kEngine.Find(content, Ansi("フォルダ"), Ansi("カスタム1")).value_or(""),
              Ansi(value.c_str()))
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

TEST_F(PeerTest, WhatTheEngineWritesTheProfileFunctionsRead) {
  for (const PeerWrite& row : kWrites) {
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

}  // namespace
}  // namespace koropon
