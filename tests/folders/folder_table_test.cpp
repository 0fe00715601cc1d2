// The folder table: the clipboard rule and the fourteen entries, built in index order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/test_program.h"
#include "folders/clipboard_rule.h"
#include "folders/folder_commands.h"

namespace koropon {
namespace {

using testing::FakePorts;
using testing::TestProgram;

struct ClipboardRow {
  const char16_t* clipboard;
  const char16_t* entry;
};

// Written with `\`; the Linux build reads the same table with `/`.
const ClipboardRow kClipboardRows[] = {
    {u"", u""},
    {u"C:\\Data\\report.txt", u"C:\\Data"},
    {u"\"C:\\Data\\report.txt\"", u"C:\\Data"},
    {u"C:\\Da\"ta\\rep\"ort.txt\"", u"C:\\Data"},  // every quote goes, wherever it stands
    {u"C:\\Data\\Old.Files", u"C:\\Data"},         // a folder with a dot reads as a file
    {u"C:\\Old.Files\\Data", u"C:\\Old.Files\\Data"},
    {u"C:\\Data\\", u"C:\\Data\\"},
    {u"C:\\report.txt", u"C:"},
    {u"report.txt", u""},
    {u"Data", u"Data"},
    {u"C:\\Data\\report.txt\r\n", u"C:\\Data"},
    {u"C:\\Data\r\n", u"C:\\Data\r\n"},
    {u"  C:\\Data\t", u"  C:\\Data\t"},  // blanks stay
    {u"\\", u"\\"},                      // a lone separator is never searched
    {u".", u""},
    {u"\"\"", u""},
    {u"C:\\ソフト\\表.txt", u"C:\\ソフト"},
    // Full-width dots and backslashes are ordinary characters.
    {u"C:\\Data\\report．txt", u"C:\\Data\\report．txt"},
    {u"C:\\Data＼report.txt", u"C:"},
};

std::u16string Slashed(std::u16string text) {
  std::replace(text.begin(), text.end(), u'\\', u'/');
  return text;
}

TEST(ClipboardFolder, Table) {
  for (const ClipboardRow& row : kClipboardRows) {
    const auto i = &row - kClipboardRows;
    EXPECT_EQ(ClipboardFolder(row.clipboard, u'\\'), row.entry) << "row " << i << " with \\";
    EXPECT_EQ(ClipboardFolder(Slashed(row.clipboard), u'/'), Slashed(row.entry))
        << "row " << i << " with /";
  }
}

TEST(ClipboardFolder, TheOtherSeparatorIsAnOrdinaryCharacter) {
  EXPECT_EQ(ClipboardFolder(u"/home/a/report.txt", u'\\'), u"");
  EXPECT_EQ(ClipboardFolder(u"/home/a", u'\\'), u"/home/a");
  EXPECT_EQ(ClipboardFolder(u"C:\\Data\\report.txt", u'/'), u"");
  EXPECT_EQ(ClipboardFolder(u"/home/C:\\Data\\x.txt", u'/'), u"/home");
  EXPECT_EQ(ClipboardFolder(u"https://example.com/a.html", u'\\'), u"");
  EXPECT_EQ(ClipboardFolder(u"https://example.com/a.html", u'/'), u"https://example.com");
}

TEST(FolderTable, EveryEntryInIndexOrder) {
  FakePorts fakes;
  fakes.Store(u"フォルダ", u"カスタム2", u"D:\\Photos\\2001");
  fakes.Store(u"フォルダ", u"カスタム4", u"E:\\");
  fakes.clipboard.text = u"\"C:\\Data\\report.txt\"";
  fakes.folders.special.erase(KnownFolder::Favorites);  // the shell resolves no favourites
  SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
  FolderCommands commands(fakes.app, store, fakes.ports());
  const FolderPaths paths = commands.BuildFolderPaths(13);
  const FolderPaths expected = {
      u"C:\\WINDOWS",
      u"C:\\WINDOWS\\system32",
      u"C:\\TEMP\\",
      u"C:\\My Documents",
      u"",
      u"C:\\WINDOWS\\Start Menu\\Programs\\StartUp",
      u"C:\\WINDOWS\\Fonts",
      u"C:\\WINDOWS\\SendTo",
      u"",
      u"D:\\Photos\\2001",
      u"",
      u"E:\\",
      u"C:\\Program",
      u"C:\\Data",
  };
  for (int i = 0; i < kFolderCount; ++i) EXPECT_EQ(paths[i], expected[i]) << "entry " << i;
  const std::vector<std::string> order = {
      "folders.windows",
      "folders.system",
      "folders.temp",
      "folders.special Documents",
      "folders.special Favorites",
      "folders.special Startup",
      "folders.special Fonts",
      "folders.special SendTo",
      "profile.read フォルダ/カスタム1",
      "profile.read フォルダ/カスタム2",
      "profile.read フォルダ/カスタム3",
      "profile.read フォルダ/カスタム4",
      "clipboard.get",
  };
  EXPECT_EQ(fakes.log.All(), order);
}

TEST(FolderTable, OnlyTheClipboardEntryReadsTheClipboard) {
  // Any other entry must not wait for a clipboard owner that may not answer.
  for (std::int16_t index = 0; index < kFolderCount; ++index) {
    SCOPED_TRACE(index);
    TestProgram p;
    p.fakes.clipboard.text = u"C:\\Data\\a.txt";
    p.Start();
    p.fakes.profile.calls.clear();
    p.Choose(u"ころぽん", index);
    EXPECT_EQ(p.fakes.profile.Reads(), 4);  // every custom folder, whichever entry
    EXPECT_EQ(p.fakes.log.Count("folders."), 8);
    EXPECT_EQ(p.fakes.log.Count("clipboard.get"), index == 13 ? 1 : 0);
  }
  FakePorts fakes;
  fakes.clipboard.text = u"C:\\Data\\a.txt";
  SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
  FolderCommands commands(fakes.app, store, fakes.ports());
  EXPECT_EQ(commands.BuildFolderPaths(0)[13], u"");
  EXPECT_EQ(commands.BuildFolderPaths(13)[13], u"C:\\Data");
  // The clipboard is read before anything could be copied to it.
  TestProgram p;
  p.Start();
  p.fakes.clipboard.text = u"C:\\Data\\a.txt";
  p.Choose(u"フルパスをコピー");
  p.Choose(u"ころぽん", 13);
  EXPECT_EQ(p.fakes.log.Matching({"clipboard."}),
            (std::vector<std::string>{"clipboard.get", "clipboard.set C:\\Data"}));
}

}  // namespace
}  // namespace koropon
