// Settings files carried between systems of different ANSI code pages: a Shift_JIS file of
// this program is recognised wherever it is read, read right, and moved whole to the Unicode
// form by its first write; a file that no form holds is neither read nor written, and the
// program hears of it once. Runs in both the Japanese and the Western test runs.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_settings_file.h"
#include "platform/win32/win32_text.h"
#include "text/utf.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// The program's own file as a Japanese system writes it, with comments, blank lines and a
// key of another program.
const std::u16string kJapaneseFile =
    u"; 設定\r\n\r\n[フォルダ]\r\nカスタム1=C:\\Data\\日本語\r\nフルパスをコピー=True\r\n"
    u"; 他のプログラムのキー\r\n他のキー=値\r\n\r\n[データ]\r\n起動回数=41\r\n\r\n";
// What the Korean and Chinese code pages can spell of it.
const std::u16string kKanaFile = u"[フォルダ]\r\nカスタム1=C:\\x\r\n";

std::string In(const std::u16string& text, UINT code_page) {
  const std::optional<std::string> bytes = Encoded(text, code_page);
  EXPECT_TRUE(bytes) << "code page " << code_page << " cannot hold " << ToUtf8(text);
  return bytes.value_or("");
}

// The text of a file in the Unicode form, without its byte-order mark.
std::u16string UnicodeText(const std::string& bytes) {
  EXPECT_TRUE(IsUnicodeForm(bytes));
  if (bytes.size() < 2) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                        (bytes.size() - 2) / 2);
}

TEST(SettingsFileForm, AsEachCodePageSeesIt) {
  const std::string shift_jis = In(kJapaneseFile, 932);
  // 0x81 0x20: a lead byte without its second byte, as a cut or edited file has it.
  const std::string broken = In(u"[データ]\r\n起動回数=1\r\n", 932) + "; \x81 \r\n";
  struct Row {
    const char* name;
    std::string bytes;
    UINT code_page;
    FileForm form;
  };
  const Row rows[] = {
      {"Shift_JIS on 932", shift_jis, 932, FileForm::Native},
      {"Shift_JIS on 1252", shift_jis, 1252, FileForm::ShiftJis},
      {"Shift_JIS on 949", shift_jis, 949, FileForm::ShiftJis},
      {"Shift_JIS on 936", shift_jis, 936, FileForm::ShiftJis},
      // The Korean and Chinese code pages hold kana too: their own files are theirs.
      {"the same names written on 949", In(kKanaFile, 949), 949, FileForm::Native},
      {"the same names written on 936", In(kKanaFile, 936), 936, FileForm::Native},
      {"ASCII only on 1252", "[data]\r\ncount=3\r\n", 1252, FileForm::Native},
      {"a Western file on 1252", In(u"[données]\r\nclé=été\r\n", 1252), 1252, FileForm::Native},
      {"the Unicode form on 1252", ToUnicodeForm(In(kJapaneseFile, 932), 932), 1252,
       FileForm::Native},
      {"empty", "", 1252, FileForm::Native},
      {"broken Shift_JIS on 1252", broken, 1252, FileForm::Unreadable},
      {"broken Shift_JIS on 932", broken, 932, FileForm::Unreadable},
      {"a NUL byte on 932", std::string("[a]\r\nb=c\0d\r\n", 12), 932, FileForm::Unreadable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ClassifyFile(row.bytes, row.code_page), row.form);
  }
}

TEST(SettingsFileForm, AShiftJisFileIsReadRightAndItsFirstWriteMovesItWhole) {
  ScratchFolder folder(u"koropon-code-page");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  const std::string original = In(kJapaneseFile, 932);
  ASSERT_TRUE(WriteBytes(file, original));
  Win32Profile profile;
  EXPECT_EQ(profile.ReadString(u"フォルダ", u"カスタム1", file), u"C:\\Data\\日本語");
  EXPECT_EQ(profile.ReadString(u"フォルダ", u"フルパスをコピー", file), u"True");
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"41");

  ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"42", file));
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"42");
  EXPECT_EQ(profile.ReadString(u"フォルダ", u"カスタム1", file), u"C:\\Data\\日本語");
  const std::string written = ReadBytes(file);
  if (GetACP() == kJapaneseCodePage) {
    // At home the file keeps its code page, as every earlier version's file does.
    EXPECT_FALSE(IsUnicodeForm(written));
  } else {
    // Every line, comment and blank line is kept; only the count changed.
    std::u16string expected = kJapaneseFile;
    expected.replace(expected.find(u"41"), 2, u"42");
    EXPECT_EQ(ToUtf8(UnicodeText(written)), ToUtf8(expected));
  }
}

TEST(SettingsFileForm, AWriteThatMovesTheFileKeepsEveryLine) {
  // A value that neither code page holds moves the file to the Unicode form on both: from
  // Shift_JIS where the system is Western, from the ANSI code page where it is Japanese.
  struct Row {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::u16string expected;
  };
  std::u16string changed = kJapaneseFile;
  const std::u16string_view custom1 = u"C:\\Data\\日本語";
  changed.replace(changed.find(custom1), custom1.size(), u"D:\\한국어");
  std::u16string added = kJapaneseFile;
  added.insert(added.find(u"\r\n\r\n[データ]") + 2, u"カスタム2=C:\\한국어\r\n");
  const Row rows[] = {
      {"a key changed", u"フォルダ", u"カスタム1", u"D:\\한국어", changed},
      {"a key added after the section's last line", u"フォルダ", u"カスタム2", u"C:\\한국어",
       added},
      {"a section added at the end", u"한국어", u"키", u"값",
       kJapaneseFile + u"[한국어]\r\n키=값\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchFolder folder(u"koropon-code-page-lines");
    const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
    ASSERT_TRUE(WriteBytes(file, In(kJapaneseFile, 932)));
    Win32Profile profile;
    ASSERT_TRUE(profile.WriteString(row.section, row.key, row.value, file));
    EXPECT_EQ(ToUtf8(UnicodeText(ReadBytes(file))), ToUtf8(row.expected));
    // The profile functions read the file the program wrote, and write on in it.
    EXPECT_EQ(profile.ReadString(row.section, row.key, file), row.value);
    EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"41");
    ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"42", file));
    EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"42");
    EXPECT_EQ(profile.ReadString(row.section, row.key, file), row.value);
    EXPECT_EQ(profile.ReadString(u"フォルダ", u"他のキー", file), u"値");
  }
}

TEST(SettingsFileForm, AFileNoFormHoldsIsLeftAsItWas) {
  ScratchFolder folder(u"koropon-code-page-broken");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  const std::string broken = In(u"[データ]\r\n起動回数=7\r\n", 932) + "; \x81 \r\n";
  ASSERT_TRUE(WriteBytes(file, broken));
  Win32Profile profile;
  int told = 0;
  profile.OnLeftAlone([&](const std::u16string& named) {
    ++told;
    EXPECT_EQ(named, file);
  });
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"");  // the default then
  EXPECT_FALSE(profile.WriteString(u"データ", u"起動回数", u"1", file));
  EXPECT_FALSE(profile.WriteString(u"フォルダ", u"カスタム1", u"C:\\x", file));
  EXPECT_EQ(ReadBytes(file), broken);
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace koropon
