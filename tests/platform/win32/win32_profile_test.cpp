// The Windows settings adapter on real files: a write that fails at any step leaves the file
// as it was, copies left by killed writes never block a write and go away with the next one,
// a save by another program during a write is kept, a rename that a reader's handle refuses
// is made again once it closes, a folder that cannot be written sends the
// file to the user's folder, and a write killed at any moment leaves the file whole, byte for
// byte one of its states.
#include "platform/win32/win32_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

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
    bool gave_up;  // waited for another program's save, rather than refused
  };
  const Row rows[] = {
      {"read-only file",
       [](const std::u16string& file) {
         SetFileAttributesW(Wide(file), FILE_ATTRIBUTE_READONLY);
         return INVALID_HANDLE_VALUE;
       },
       false},
      {"held open by an editor that shares nothing",
       [](const std::u16string& file) {
         return CreateFileW(Wide(file), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       true},
      {"held open by a reader that does not share deleting, beyond the write's patience",
       [](const std::u16string& file) {
         return CreateFileW(Wide(file), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
       },
       true},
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
      EXPECT_EQ(profile.GaveUp(), row.gave_up);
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

TEST(Win32ProfileCopies, TakenCopyNamesArePassedOverAndLeftoversGo) {
  ScratchFolder folder(u"koropon-profile-taken");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  ASSERT_TRUE(WriteBytes(file, kOldFile));
  // The first name is a folder, the second held open by a writer that is still alive, the
  // third a leftover of a killed write.
  ASSERT_TRUE(CreateDirectoryW(Wide(file + kCopySuffix), nullptr));
  const HANDLE live = CreateFileW(Wide(file + kCopySuffix + u"1"), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(WriteBytes(file + kCopySuffix + u"2", "[folder]\r\ncu"));
  Win32Profile profile;
  ASSERT_TRUE(profile.WriteString(u"data", u"count", u"4", file));
  EXPECT_EQ(profile.ReadString(u"data", u"count", file), u"4");
  EXPECT_EQ(profile.ReadString(u"folder", u"custom1", file), u"C:\\Work");
  EXPECT_EQ(GetFileAttributesW(Wide(file + kCopySuffix + u"2")), INVALID_FILE_ATTRIBUTES)
      << "a leftover stayed";
  EXPECT_EQ(GetFileAttributesW(Wide(file + kCopySuffix + u"3")), INVALID_FILE_ATTRIBUTES)
      << "the write's own copy stayed";
  CloseHandle(live);
  RemoveDirectoryW(Wide(file + kCopySuffix));
}

TEST(Win32ProfileOthers, ASaveInPlaceWaitsForTheWriteAndASaveDuringItIsKept) {
  ScratchFolder folder(u"koropon-profile-editor");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  ASSERT_TRUE(WriteBytes(file, kOldFile));
  // An editor that has the file open for writing is saving it: the write waits its turn.
  const HANDLE editor = CreateFileW(Wide(file), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  Win32Profile profile;
  EXPECT_FALSE(profile.WriteString(u"data", u"count", u"4", file));
  const std::string saved = "[folder]\r\ncustom1=E:\\Saved\r\n[data]\r\ncount=3\r\n";
  SetFilePointer(editor, 0, nullptr, FILE_BEGIN);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(editor, saved.data(), static_cast<DWORD>(saved.size()), &written, nullptr));
  SetEndOfFile(editor);
  CloseHandle(editor);
  // Once it is done, the write goes on the editor's text.
  ASSERT_TRUE(profile.WriteString(u"data", u"count", u"4", file));
  EXPECT_EQ(profile.ReadString(u"folder", u"custom1", file), u"E:\\Saved");
  EXPECT_EQ(profile.ReadString(u"data", u"count", file), u"4");
}

TEST(Win32ProfileOthers, ARenameRefusedByAReadersHandleIsMadeAgainOnceItCloses) {
  ScratchFolder folder(u"koropon-profile-reader");
  const std::u16string file = folder.Path() + u"\\ころぽんナビ.ini";
  ASSERT_TRUE(WriteBytes(file, kOldFile));
  // An editor reading the file, sharing reading and writing but not deleting: the file can
  // be read and copied, but not replaced while the handle is open.
  const HANDLE reader = CreateFileW(Wide(file), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const HANDLE names =
      FindFirstChangeNotificationW(Wide(folder.Path()), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
  ASSERT_NE(names, INVALID_HANDLE_VALUE);
  Win32Profile profile;
  bool written = false;
  std::thread writer([&] { written = profile.WriteString(u"data", u"count", u"4", file); });
  // The write's copy appears, then goes again or the next one appears: a rename was refused.
  constexpr DWORD kBudgetMs = 10000;
  for (int change = 1; change <= 2; ++change) {
    EXPECT_EQ(WaitForSingleObject(names, kBudgetMs), WAIT_OBJECT_0)
        << "awaited name change " << change << " of the write's copy; none in " << kBudgetMs
        << " ms";
    FindNextChangeNotification(names);
  }
  CloseHandle(reader);
  writer.join();
  FindCloseChangeNotification(names);
  EXPECT_TRUE(written);
  EXPECT_FALSE(profile.GaveUp());
  EXPECT_EQ(profile.ReadString(u"data", u"count", file), u"4");
  EXPECT_EQ(profile.ReadString(u"folder", u"custom1", file), u"C:\\Work");
  EXPECT_EQ(GetFileAttributesW(Wide(file + kCopySuffix)), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32ProfileOthers, AFolderThatCannotBeWrittenSendsTheFileToTheUsersFolder) {
  // Nothing can be made in /sys, not even by root, the user these tests may run as.
  const std::u16string locked = u"Z:\\sys\\ころぽんナビ.ini";
  ScratchFolder folder(u"koropon-profile-user");
  const std::u16string user_copy = folder.Path() + u"\\koropon-navi\\ころぽんナビ.ini";
  Win32Profile profile(locked, user_copy);
  ASSERT_TRUE(profile.WriteString(u"データ", u"起動回数", u"1", locked));
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", locked), u"1");
  ASSERT_TRUE(profile.WriteString(u"フォルダ", u"カスタム1", u"C:\\x", locked));
  EXPECT_EQ(profile.ReadString(u"データ", u"起動回数", user_copy), u"1");
  EXPECT_EQ(profile.ReadString(u"フォルダ", u"カスタム1", locked), u"C:\\x");
  // Another file than the program's own is never sent elsewhere.
  EXPECT_FALSE(profile.WriteString(u"a", u"b", u"c", u"Z:\\sys\\other.ini"));
}

}  // namespace
}  // namespace koropon
