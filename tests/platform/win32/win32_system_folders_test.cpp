// The folder lookups and the directory check, in the Wine prefix.
#include "platform/win32/win32_system_folders.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_text.h"
#include "win32_test_support.h"

namespace koropon {
namespace {

// Each row holds its lookup as a lambda over `folders`, called only in the loop below, so a
// failure is reported under that row's name. A path passes only if it is non-empty, has no NUL in
// it and names a directory on disk.
TEST(SystemFolders, EveryLookupGivesAnExistingFolder) {
  Win32SystemFolders folders(nullptr);
  Win32FileSystem files;
  struct Row {
    const char* row;
    std::function<std::u16string()> lookup;
  };
  const std::vector<Row> rows = {
      {"Windows", [&] { return folders.WindowsFolder(); }},
      {"System", [&] { return folders.SystemFolder(); }},
      {"Temporary", [&] { return folders.TempFolder(); }},
      {"My Documents (5)", [&] { return folders.SpecialFolder(KnownFolder::Documents); }},
      {"Favorites (6)", [&] { return folders.SpecialFolder(KnownFolder::Favorites); }},
      {"Startup (7)", [&] { return folders.SpecialFolder(KnownFolder::Startup); }},
      {"Fonts (20)", [&] { return folders.SpecialFolder(KnownFolder::Fonts); }},
      {"SendTo (9)", [&] { return folders.SpecialFolder(KnownFolder::SendTo); }},
  };
  for (const Row& row : rows) {
    const std::u16string path = row.lookup();
    EXPECT_FALSE(path.empty()) << row.row;
    // A std::u16string can carry NULs that a C string would end at, so a path built with its
    // buffer's full length instead of the text's would be caught here.
    EXPECT_EQ(path.find(u'\0'), std::u16string::npos) << row.row;
    EXPECT_TRUE(files.IsDirectory(path)) << row.row << ": " << ToAnsi(path);
  }
}

TEST(SystemFolders, TempFolderEndsWithABackslashAndTheOthersAsReported) {
  Win32SystemFolders folders(nullptr);
  const std::u16string temp = folders.TempFolder();
  // Stops the test on an empty result, since back() on an empty string is undefined.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  wchar_t windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(windows, MAX_PATH + 1);
  EXPECT_EQ(folders.WindowsFolder(), FromWide(windows));
}

// The settings' fallback folder is looked up without the shell's item lists: the same path.
TEST(SystemFolders, UserAppDataIsTheShellsApplicationDataFolder) {
  const std::u16string app_data = UserAppDataPath();
  // Without this check, two failed lookups would compare equal as empty strings and pass.
  EXPECT_FALSE(app_data.empty());
  EXPECT_EQ(app_data, ShellFolderPath(nullptr, CSIDL_APPDATA));
}

// The first two numbers are real shell folders that have no directory behind them, the third is no
// folder at all; all three must come back as an empty string.
TEST(SystemFolders, FoldersWithoutAFileSystemPathAreEmpty) {
  struct Row {
    const char* row;
    int csidl;
  };
  for (const Row& row :
       {Row{"Control Panel (3), a virtual folder", 3},
        Row{"Recycle Bin (10), a virtual folder", 10}, Row{"no such number (200)", 200}})
    EXPECT_EQ(ShellFolderPath(nullptr, row.csidl), u"") << row.row;
}

TEST(FileSystem, IsDirectoryOnlyForExistingDirectories) {
  const test::ScratchFolder scratch(u"koropon-fs-テスト");
  // Japanese code page 932 holds neither é nor Hangul, so a check that went through ANSI text
  // would lose this name.
  const test::ScratchFolder outside_ansi(u"koropon-fs-café-한국");
  const std::u16string file = scratch.MakeFile(u"report.txt");
  Win32FileSystem files;
  struct Row {
    const char* row;
    std::u16string path;
    bool directory;
  };
  // In the NUL row, the text before the NUL is the existing scratch folder: a check that stopped
  // there would answer true, but the whole string must give false.
  const std::vector<Row> rows = {
      {"Japanese folder name", scratch.Path(), true},
      {"with a trailing backslash", scratch.Path() + u"\\", true},
      {"a name outside the ANSI code page", outside_ansi.Path(), true},
      {"a file", file, false},
      {"missing", scratch.Path() + u"\\missing", false},
      {"empty", u"", false},
      {"a NUL inside", scratch.Path() + std::u16string(1, u'\0') + u"x", false},
      {"a URL", u"https://example.com/", false},
  };
  for (const Row& row : rows) EXPECT_EQ(files.IsDirectory(row.path), row.directory) << row.row;
}

}  // namespace
}  // namespace koropon
