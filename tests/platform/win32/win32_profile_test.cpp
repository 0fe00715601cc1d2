// The Windows settings adapter on real files: a write that fails at any step leaves the file
// as it was, a copy left by a killed write goes away with the next write, and a write killed
// at any moment leaves the file whole, byte for byte one of its states.
#include "platform/win32/win32_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_text.h"
#include "text/utf.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

const std::u16string kCopySuffix = u".writing";

// An earlier version's file: in the ANSI code page (ASCII here, so every code page holds it).
const std::string kOldFile = "[folder]\r\ncustom1=C:\\Work\r\n[data]\r\ncount=3\r\n";

TEST(Win32ProfileFailures, LeaveTheFileAndItsValue) {
  struct Row {
    const char* name;
    // Makes the write fail; returns a handle to close afterwards, if any.
    HANDLE (*prepare)(const std::u16string& file);
  };
  const Row rows[] = {
      {"read-only file",
       [](const std::u16string& file) {
         SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
       }},
      {"copy's name taken by a folder",
       [](const std::u16string& file) {
         CreateDirectoryW(Wide(file + kCopySuffix), nullptr);
         return INVALID_HANDLE_VALUE;
       }},
      {"held open by an editor that shares nothing",
       [](const std::u16string& file) {
         return CreateFileW(Wide(file), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
       }},
  };
  // The Korean value makes the write change the file's form too.
  for (const char16_t* value : {u"D:\\Other", u"D:\\한국어 폴더"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + ToUtf8(value));
      ScratchFolder folder(u"koropon-profile-failure");
      const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
      ASSERT_TRUE(WriteBytes(file, kOldFile));
      const HANDLE held = row.prepare(file);
      Win32Profile profile;
      EXPECT_FALSE(profile.WriteString(u"folder", u"custom1", value, file));
      if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
      EXPECT_EQ(ReadBytes(file), kOldFile);
      EXPECT_EQ(profile.ReadString(u"folder", u"custom1", file), u"C:\\Work");
      const DWORD copy = GetFileAttributesW(Wide(file + kCopySuffix));
      EXPECT_TRUE(copy == INVALID_FILE_ATTRIBUTES || (copy & FILE_ATTRIBUTE_DIRECTORY) != 0)
          << "a copy is left beside the file";
      SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_NORMAL);
      RemoveDirectoryW(Wide(file + kCopySuffix));
    }
  }
}

TEST(Win32ProfileFailures, NoFolderNoFile) {
  ScratchFolder folder(u"koropon-profile-nofolder");
  const std::u16string file = folder.Path() + u"\\gone\\ころぽんナビ.ini";
  Win32Profile profile;
  EXPECT_FALSE(profile.WriteString(u"データ", u"起動回数", u"1", file));
  EXPECT_EQ(GetFileAttributesW(Wide(file)), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", file), u"");
}

TEST(Win32ProfileCopies, ALeftoverCopyIsReplacedAndRemovedByTheNextWrite) {
  ScratchFolder folder(u"koropon-profile-leftover");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  ASSERT_TRUE(WriteBytes(file, kOldFile));
  // What a killed write leaves: half a copy, which may even have become read-only.
  ASSERT_TRUE(WriteBytes(file + kCopySuffix, "[folder]\r\ncust"));
  SetFileAttributesW(Wide(file + kCopySuffix), FILE_ATTRIBUTE_READONLY);
  Win32Profile profile;
  ASSERT_TRUE(profile.WriteString(u"data", u"count", u"4", file));
  EXPECT_EQ(GetFileAttributesW(Wide(file + kCopySuffix)), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(profile.ReadString(u"data", u"count", file), u"4");
  EXPECT_EQ(profile.ReadString(u"folder", u"custom1", file), u"C:\\Work");
}

TEST(Win32ProfileCopies, TheFileKeepsItsAttributes) {
  ScratchFolder folder(u"koropon-profile-attributes");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  ASSERT_TRUE(WriteBytes(file, kOldFile));
  ASSERT_TRUE(SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  const DWORD before = GetFileAttributesW(Wide(file));
  Win32Profile profile;
  ASSERT_TRUE(profile.WriteString(u"folder", u"custom2", u"D:\\한국", file));
  EXPECT_EQ(GetFileAttributesW(Wide(file)) & FILE_ATTRIBUTE_HIDDEN, before & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace
}  // namespace koropon
