// Start-up: the load step in its order, the single-instance refusal, the launch counter,
// the custom-folder captions, the option marks and the greyed entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/test_program.h"

namespace koropon {
namespace {

using testing::TestProgram;

// The list is exact, so it fixes the order too. The custom folders are read before the lock is
// asked for, the counter changes only once the lock is held, and the icon comes last, after the
// option marks have been read.
TEST(Load, StepsInOrder) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム2", u"D:\\Photos\\2001");
  p.fakes.Store(u"フォルダ", u"エクスプローラ", u"True");
  p.fakes.Store(u"データ", u"起動回数", u"41");
  EXPECT_TRUE(p.window.Load());
  const std::vector<std::string> expected = {
      "profile.read フォルダ/カスタム1",
      "profile.read フォルダ/カスタム2",
      "profile.read フォルダ/カスタム3",
      "profile.read フォルダ/カスタム4",
      "instance.acquire",
      "profile.read データ/起動回数",
      "profile.write データ/起動回数=42",
      "profile.read データ/起動回数",  // the writer's read-back
      "profile.read フォルダ/エクスプローラ",
      "profile.read フォルダ/フルパスをコピー",
      "profile.read フォルダ/いつでもフォルダを開く",
      "tray.add Normal ころぽん",
  };
  EXPECT_EQ(p.fakes.log.All(), expected);
  EXPECT_EQ(p.window.State(), MainState::Resident);
  // Each access has to name the settings file by its full path in the program's folder.
  for (const auto& call : p.fakes.profile.calls)
    EXPECT_EQ(call.file, u"C:\\Program\\ころぽんナビ.ini");
}

// The custom folders are read before the lock turns out to be taken; from there on only the
// message appears. The counter staying at 7 shows that a refused start leaves the running
// instance's data alone.
TEST(Load, SecondInstanceIsRefusedAndChangesNothing) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム2", u"D:\\Photos\\2001");
  p.fakes.Store(u"フォルダ", u"フルパスをコピー", u"True");
  p.fakes.Store(u"データ", u"起動回数", u"7");
  p.fakes.instance.available = false;
  EXPECT_FALSE(p.window.Load());
  const std::vector<std::string> expected = {
      "profile.read フォルダ/カスタム1",
      "profile.read フォルダ/カスタム2",
      "profile.read フォルダ/カスタム3",
      "profile.read フォルダ/カスタム4",
      "instance.acquire",
      "message.show ころぽんナビは、二重起動できません | ころぽんナビ",
  };
  EXPECT_EQ(p.fakes.log.All(), expected);
  EXPECT_EQ(p.fakes.profile.Writes(), 0);
  EXPECT_FALSE(p.fakes.tray.shown);
  EXPECT_EQ(p.window.State(), MainState::Ended);
  EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"7");
  // The menus were made before the check.
  EXPECT_EQ(p.FolderEntry(9).caption, u"2001[任意設定]");
  EXPECT_EQ(p.SettingsEntry(u"設定", 1).caption, u"2001[設定/変更]");
  // Nothing can be reached afterwards.
  p.fakes.log.Clear();
  p.window.PopupMenu(TrayMenu::Folder);
  p.window.Route(MenuChoice{u"ころぽん", 0});
  p.window.Unload();
  EXPECT_FALSE(p.window.Load());
  EXPECT_TRUE(p.fakes.log.All().empty());
}

// The stored text is read as a number and written back plus one, within the 16-bit range. Missing,
// empty and non-numeric text count as 0 and so become 1, while 40000, already past the range, is
// kept as it stands.
TEST(Load, LaunchCounter) {
  struct Row {
    const char16_t* before;  // null: no such key
    const char16_t* after;
  };
  const Row rows[] = {
      {nullptr, u"1"},
      {u"", u"1"},
      {u"41", u"42"},
      {u"0", u"1"},
      {u"-5", u"-4"},
      {u"abc", u"1"},
      {u"32766", u"32767"},
      {u"-32768", u"-32767"},
      // The 16-bit counter has no room above 32767: it stays, never wraps to -32768.
      {u"32767", u"32767"},
      {u"40000", u"40000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(&row - rows));
    TestProgram p;
    // A null row stores nothing, which keeps a missing key apart from an empty one.
    if (row.before != nullptr) p.fakes.Store(u"データ", u"起動回数", row.before);
    EXPECT_TRUE(p.window.Load());
    EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), row.after);
    EXPECT_TRUE(p.fakes.tray.shown);
  }
}

TEST(Load, FirstLaunchWithoutSettingsFile) {
  TestProgram p;
  EXPECT_TRUE(p.window.Load());
  // Custom folder n is entry n + 7 of the folder menu and 設定 entry n - 1 of the settings menu, so
  // folders 1 to 4 sit at 8 to 11 and 0 to 3.
  for (int n = 1; n <= kCustomFolderCount; ++n) {
    const std::u16string digit(1, static_cast<char16_t>(u'0' + n));
    EXPECT_EQ(p.FolderEntry(n + 7).caption, u"未設定" + digit + u"[任意設定]") << n;
    EXPECT_EQ(p.SettingsEntry(u"設定", static_cast<std::int16_t>(n - 1)).caption,
              u"任意フォルダ" + digit + u"[設定/変更]")
        << n;
  }
  for (const auto& entry : p.window.SettingsMenu().entries) EXPECT_FALSE(entry.checked);
  EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"1");
  EXPECT_TRUE(p.fakes.tray.shown);
  EXPECT_EQ(p.fakes.log.Count("tray.add"), 1);
  EXPECT_EQ(p.fakes.profile.Writes(), 1);  // only the counter
}

TEST(Load, CustomFolderCaptions) {
  struct Row {
    int n;
    const char16_t* stored;
    const char16_t* folder_caption;
    const char16_t* settings_caption;
  };
  const Row rows[] = {
      {2, u"D:\\Photos\\2001", u"2001[任意設定]", u"2001[設定/変更]"},
      {1, u"C:\\", u"未設定1[任意設定]", u"任意フォルダ1[設定/変更]"},
      {4, u"\\\\server\\share\\共有", u"共有[任意設定]", u"共有[設定/変更]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(&row - rows));
    TestProgram p;
    p.fakes.Store(u"フォルダ", u"カスタム" + std::u16string(1, static_cast<char16_t>(u'0' + row.n)),
                  row.stored);
    p.window.Load();
    EXPECT_EQ(p.FolderEntry(row.n + 7).caption, row.folder_caption);
    EXPECT_EQ(p.SettingsEntry(u"設定", static_cast<std::int16_t>(row.n - 1)).caption,
              row.settings_caption);
  }
}

// The separator given to TestProgram also settles where the program lies: with / the settings file
// is under /opt/koropon, and paths are split at / for the captions.
TEST(Load, CaptionsInTheLinuxBuild) {
  TestProgram p(u'/');
  p.fakes.Store(u"フォルダ", u"カスタム2", u"/home/user/Photos/2001");
  p.window.Load();
  EXPECT_EQ(p.FolderEntry(9).caption, u"2001[任意設定]");
  EXPECT_EQ(p.SettingsEntry(u"設定", 1).caption, u"2001[設定/変更]");
  EXPECT_EQ(p.fakes.profile.calls.front().file, u"/opt/koropon/ころぽんナビ.ini");
}

// Marks are checked in two places, the menu entries and Marks(), which have to agree for each row.
TEST(Load, OptionMarks) {
  struct Row {
    const char16_t* explorer;  // stored texts; null: no such key
    const char16_t* copy_path;
    const char16_t* always_open;
    bool marks[3];  // エクスプローラで開く, フルパスをコピー, いつでもフォルダを開く
  };
  const Row rows[] = {
      {nullptr, nullptr, nullptr, {false, false, false}},
      {u"True", nullptr, nullptr, {true, false, false}},
      {nullptr, u"True", nullptr, {false, true, false}},
      {nullptr, nullptr, u"True", {false, false, true}},
      {u"True", u"True", u"True", {true, true, true}},
      {u"true", u"TRUE", u"1", {false, false, false}},  // only the exact text True
      {u"False", u"", u"yes", {false, false, false}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(&row - rows));
    TestProgram p;
    // A null leaves the key out altogether, which has to read as unmarked just like an empty text.
    if (row.explorer) p.fakes.Store(u"フォルダ", u"エクスプローラ", row.explorer);
    if (row.copy_path) p.fakes.Store(u"フォルダ", u"フルパスをコピー", row.copy_path);
    if (row.always_open) p.fakes.Store(u"フォルダ", u"いつでもフォルダを開く", row.always_open);
    p.window.Load();
    EXPECT_EQ(p.SettingsEntry(u"エクスプローラで開く").checked, row.marks[0]);
    EXPECT_EQ(p.SettingsEntry(u"フルパスをコピー").checked, row.marks[1]);
    EXPECT_EQ(p.SettingsEntry(u"いつでもフォルダを開く").checked, row.marks[2]);
    const OptionMarks marks = p.window.Marks();
    EXPECT_EQ(marks.explorer, row.marks[0]);
    EXPECT_EQ(marks.copy_path, row.marks[1]);
    EXPECT_EQ(marks.always_open, row.marks[2]);
    // The options belong to the settings menu, so no folder entry may gain a mark from them.
    int checked = 0;
    for (const auto& entry : p.window.FolderMenu().entries) checked += entry.checked ? 1 : 0;
    EXPECT_EQ(checked, 0);
  }
}

TEST(Load, FoldersThisSystemHasNotGotAreGreyedOut) {
  TestProgram p(u'/');
  p.fakes.folders.absent = {KnownFolder::Favorites, KnownFolder::SendTo};
  p.window.Load();
  // Favorites is entry 4 and SendTo entry 7, hence the two false values.
  const bool enabled[14] = {true,  true, true, true, false, true, true,
                            false, true, true, true, true,  true, true};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(p.FolderEntry(i).enabled, enabled[i]) << "entry " << i;
  // A greyed entry has no action.
  p.fakes.log.Clear();
  p.window.Route(MenuChoice{u"ころぽん", 4});
  EXPECT_TRUE(p.fakes.log.All().empty());
}

// Each popup has to work out the enabled state anew, and RefreshFolderMenu does the same without
// opening a menu.
TEST(Load, GreyingFollowsTheDiskAtEachPopup) {
  TestProgram p(u'/');
  p.fakes.folders.absent = {KnownFolder::Favorites, KnownFolder::SendTo};
  p.Start();
  // Reads the menu as the last popup was given it; -1 would stand for a disabled entry without an
  // index.
  auto greyed = [&] {
    std::vector<int> indexes;
    for (const MenuEntry& entry : p.fakes.menus.shown.back().entries)
      if (!entry.enabled) indexes.push_back(entry.index.value_or(-1));
    return indexes;
  };
  // A scripts folder made after the start, then one removed: the next popup shows it.
  p.fakes.folders.absent = {KnownFolder::Favorites};
  p.window.PopupMenu(TrayMenu::Folder);
  EXPECT_EQ(greyed(), std::vector<int>{4});
  // Fonts is entry 6 and SendTo entry 7, so both join Favorites at 4.
  p.fakes.folders.absent = {KnownFolder::Favorites, KnownFolder::SendTo, KnownFolder::Fonts};
  p.window.PopupMenu(TrayMenu::Folder);
  EXPECT_EQ(greyed(), (std::vector<int>{4, 6, 7}));
  // The click follows what the menu showed.
  p.fakes.log.Clear();
  p.window.Route(MenuChoice{u"ころぽん", 7});
  EXPECT_TRUE(p.fakes.log.All().empty());
  p.fakes.folders.absent = {KnownFolder::Favorites};
  p.window.RefreshFolderMenu();
  p.window.Route(MenuChoice{u"ころぽん", 7});
  // Two icon changes, to busy and back to normal, show that the command ran to its end once the
  // entry was enabled again.
  EXPECT_EQ(p.fakes.log.Count("tray.modify"), 2);
}

// A second Load on a resident program reports success but does nothing: no read, no second icon,
// and the counter stays at 1. A refused or ended program gets false from the same call.
TEST(Load, RunsOnce) {
  TestProgram p;
  EXPECT_TRUE(p.window.Load());
  p.fakes.log.Clear();
  EXPECT_TRUE(p.window.Load());
  EXPECT_TRUE(p.fakes.log.All().empty());
  EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"1");
}

}  // namespace
}  // namespace koropon
