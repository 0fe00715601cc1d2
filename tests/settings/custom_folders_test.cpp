// The custom-folder command with its folder picker, and the three option toggles.
#include "settings/custom_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/test_program.h"

namespace koropon {
namespace {

using testing::FakePorts;
using testing::TestProgram;

// A cancelled picker gives back the current path, here D:\Old. An empty answer is not a cancel: it
// replaces the current path with an empty one.
TEST(BrowseForFolder, ChosenPathOrCurrentOnCancel) {
  struct Row {
    std::optional<std::u16string> answer;
    const char16_t* result;
  };
  const Row rows[] = {
      {u"C:\\Work", u"C:\\Work"},
      {std::nullopt, u"D:\\Old"},
      {u"", u""},  // an item without a file-system path
  };
  for (const Row& row : rows) {
    // New fakes for each row, so the log holds this row's single call.
    FakePorts fakes;
    fakes.picker.answers = {row.answer};
    EXPECT_EQ(BrowseForFolder(fakes.picker, u"D:\\Old", u"title"), row.result)
        << "row " << &row - rows;
    EXPECT_EQ(fakes.log.All(), std::vector<std::string>{"picker.browse title"});
  }
}

// One run of the command for folder `n`, from 1 to 4. The captions are those expected afterwards
// in the folder menu and in the settings menu.
struct Case {
  const char* name;
  int n;
  std::optional<std::u16string> before;  // stored before the start
  std::optional<std::u16string> answer;  // the picker's answer; nothing: cancelled
  std::u16string stored;
  const char16_t* folder_caption;
  const char16_t* settings_caption;
};

TEST(CustomFolderCommand, Cases) {
  // 3 + 300 + 5 = 308 units, more than the classic Windows limit of 260 (MAX_PATH). The stored
  // path must stay whole, while the captions show only its last part, "leaf".
  const std::u16string long_path = u"C:\\" + std::u16string(300, u'長') + u"\\leaf";
  const Case cases[] = {
      {"set a never-set folder", 3, std::nullopt, u"C:\\Work", u"C:\\Work", u"Work[任意設定]",
       u"Work[設定/変更]"},
      {"cancel on an unset folder: the key is created empty", 2, std::nullopt, std::nullopt, u"",
       u"未設定2[任意設定]", u"任意フォルダ2[設定/変更]"},
      {"cancel on a set folder: written back unchanged", 1, u"D:\\Photos\\2001", std::nullopt,
       u"D:\\Photos\\2001", u"2001[任意設定]", u"2001[設定/変更]"},
      {"a drive root", 4, std::nullopt, u"D:\\", u"D:\\", u"未設定4[任意設定]",
       u"任意フォルダ4[設定/変更]"},
      {"a long path, kept whole", 1, std::nullopt, long_path, long_path, u"leaf[任意設定]",
       u"leaf[設定/変更]"},
      {"an item without a path", 2, u"D:\\Old", u"", u"", u"未設定2[任意設定]",
       u"任意フォルダ2[設定/変更]"},
      {"Japanese", 3, std::nullopt, u"C:\\書類\\写真", u"C:\\書類\\写真", u"写真[任意設定]",
       u"写真[設定/変更]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram p;
    // Made from a single digit, so n = 3 gives カスタム3; this works for 0 to 9 only.
    const std::u16string key = u"カスタム" + std::u16string(1, static_cast<char16_t>(u'0' + c.n));
    // Stored before Start, so the program meets the value as one left by an earlier run.
    if (c.before) p.fakes.Store(u"フォルダ", key, *c.before);
    p.Start();
    p.fakes.picker.answers = {c.answer};
    // The settings entries count from 0: folder 3 is entry 2.
    p.Choose(u"設定", static_cast<std::int16_t>(c.n - 1));
    // The order matters: the current path is read first because a cancel writes it back, and the
    // key is read again after the write so that the captions follow the file.
    const std::vector<std::string> expected = {
        "profile.read フォルダ/" + ToUtf8(key),
        "picker.browse フォルダをえらんでください",
        "profile.write フォルダ/" + ToUtf8(key) + "=" + ToUtf8(c.stored),
        "profile.read フォルダ/" + ToUtf8(key),
    };
    // The whole log is compared without clearing it first, so it must hold nothing from Start
    // either.
    EXPECT_EQ(p.fakes.log.All(), expected);
    EXPECT_EQ(p.fakes.Stored(u"フォルダ", key), c.stored);
    // The folder entries follow at n + 7: folder 1 is entry 8, folder 4 is entry 11.
    EXPECT_EQ(p.FolderEntry(c.n + 7).caption, c.folder_caption);
    EXPECT_EQ(p.SettingsEntry(u"設定", static_cast<std::int16_t>(c.n - 1)).caption,
              c.settings_caption);
    // The other folders keep their captions.
    for (int other = 1; other <= 4; ++other) {
      if (other == c.n) continue;
      EXPECT_EQ(p.FolderEntry(other + 7).caption,
                u"未設定" + std::u16string(1, static_cast<char16_t>(u'0' + other)) + u"[任意設定]");
    }
    // The folder entry now opens what is stored.
    p.fakes.files.directories = {c.stored};
    p.fakes.log.Clear();
    p.Choose(u"ころぽん", static_cast<std::int16_t>(c.n + 7));
    // An empty path opens nothing, even though it was just listed among the directories.
    EXPECT_EQ(p.fakes.log.Count("shell.execute Default " + ToUtf8(c.stored)),
              c.stored.empty() ? 0 : 1);
  }
}

TEST(CustomFolderCommand, CaptionsShowWhatTheFileKeptWhenTheWriteFails) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム1", u"D:\\Old");
  p.Start();
  // Set only after Start, so the old path is loaded as usual and just the command's write fails.
  p.fakes.profile.read_only = true;
  p.fakes.picker.answers = {u"D:\\New"};
  p.Choose(u"設定", 0);
  EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"カスタム1"), u"D:\\Old");
  // A caption taken from the picker's answer would say "New" here; the value read back says "Old".
  EXPECT_EQ(p.FolderEntry(8).caption, u"Old[任意設定]");
  EXPECT_EQ(p.SettingsEntry(u"設定", 0).caption, u"Old[設定/変更]");
}

TEST(CustomFolderCommand, NoSecondPickerWhileOneIsOpen) {
  TestProgram p;
  p.Start();
  // The user reaches the settings menu again while the modal picker is open.
  p.fakes.picker.while_open = [&] {
    // Tried for another folder and for the same one; both must be turned away while the first
    // picker is open.
    p.Choose(u"設定", 1);
    p.Choose(u"設定", 0);
  };
  // The second answer is meant for the command after the picker has closed.
  p.fakes.picker.answers = {u"C:\\Work", u"C:\\Other"};
  p.Choose(u"設定", 0);
  EXPECT_EQ(p.fakes.log.Count("picker.browse"), 1);
  EXPECT_EQ(p.fakes.log.Matching({"profile.write"}),
            std::vector<std::string>{"profile.write フォルダ/カスタム1=C:\\Work"});
  // The key was not even created empty, as a cancelled picker would have done.
  EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"カスタム2"), std::nullopt);
  // Once it is closed, the next command opens the picker again.
  p.Choose(u"設定", 1);
  // This is the second answer, so the refused commands used up none.
  EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"カスタム2"), u"C:\\Other");
  EXPECT_EQ(p.FolderEntry(9).caption, u"Other[任意設定]");
}

TEST(CustomFolderCommand, OnlyFoldersOneToFour) {
  FakePorts fakes;
  SettingsStore store(fakes.profile, {fakes.app.settings_dir, fakes.app.title, u'\\'});
  CustomFolders folders(store, fakes.picker);
  EXPECT_EQ(folders.Choose(0), std::nullopt);
  EXPECT_EQ(folders.Choose(5), std::nullopt);
  // A number out of range is refused before the profile or the picker is touched.
  EXPECT_TRUE(fakes.log.All().empty());
  // Would be turned away if a refused number had left the picker marked as open.
  folders.Choose(1);
  EXPECT_EQ(fakes.log.Count("picker.browse"), 1) << "a refused number leaves no picker open";
}

TEST(CustomFolderCommand, LinuxCaptions) {
  // With '/' as the separator, the caption is what follows the last slash.
  TestProgram p(u'/');
  p.Start();
  p.fakes.picker.answers = {u"/home/user/作業"};
  p.Choose(u"設定", 2);
  EXPECT_EQ(p.FolderEntry(10).caption, u"作業[任意設定]");
  EXPECT_EQ(p.SettingsEntry(u"設定", 2).caption, u"作業[設定/変更]");
}

// The menu entry and the key in the file are kept apart because they can differ, as they do for
// the first option.
struct Toggle {
  const char16_t* entry;
  const char* key;
};
const Toggle kToggles[] = {
    {u"エクスプローラで開く", "エクスプローラ"},
    {u"フルパスをコピー", "フルパスをコピー"},
    {u"いつでもフォルダを開く", "いつでもフォルダを開く"},
};

TEST(OptionToggle, WritesOnlyItsOwnKey) {
  for (const Toggle& t : kToggles) {
    SCOPED_TRACE(t.key);
    TestProgram p;
    p.Start();
    p.Choose(t.entry);
    EXPECT_TRUE(p.SettingsEntry(t.entry).checked);
    p.Choose(t.entry);
    EXPECT_FALSE(p.SettingsEntry(t.entry).checked);
    // Two clicks give exactly two writes, on and then off, both to the option's own key.
    EXPECT_EQ(
        p.fakes.log.Matching({"profile.write"}),
        (std::vector<std::string>{"profile.write フォルダ/" + std::string(t.key) + "=True",
                                  "profile.write フォルダ/" + std::string(t.key) + "=False"}));
    for (const Toggle& other : kToggles) {
      // Compares addresses, so just the table's own element is skipped.
      if (&other != &t) {
        EXPECT_FALSE(p.SettingsEntry(other.entry).checked) << other.key;
      }
    }
  }
}

// A file that cannot be written still lets the option change for this run; a write that
// gave up on another program's saves changes nothing, the mark shows what the file holds
// (which that program may have changed meanwhile) and the user is told at the icon.
TEST(OptionToggle, AWriteThatFailsOrGivesUp) {
  // The option is on at the start, so the click tries to turn it off; `mark` is what the menu must
  // show afterwards.
  struct Row {
    const char* name;
    bool busy;                                       // false: the file cannot be written
    std::optional<std::u16string> stored_meanwhile;  // what another program saved before
    bool mark;
  };
  const Row rows[] = {
      {"read-only file: the new mark", false, std::nullopt, false},
      {"gave up: the file's mark", true, std::nullopt, true},
      {"gave up after another program stored False", true, u"False", false},
      {"gave up on a file without the key", true, u"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestProgram p;
    p.fakes.Store(u"フォルダ", u"エクスプローラ", u"True");
    p.Start();
    (row.busy ? p.fakes.profile.busy : p.fakes.profile.read_only) = true;
    // Saved after Start, so the program still has True in mind when the click comes.
    if (row.stored_meanwhile) p.fakes.Store(u"フォルダ", u"エクスプローラ", *row.stored_meanwhile);
    p.Choose(u"エクスプローラで開く");
    EXPECT_EQ(p.SettingsEntry(u"エクスプローラで開く").checked, row.mark);
    // The failed click leaves no trace in the file: it holds the other program's value, or else
    // the True from the start.
    EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"エクスプローラ"),
              row.stored_meanwhile.value_or(u"True"));
    const std::vector<std::string> told = p.fakes.log.Matching({"tray.notify"});
    if (row.busy) {
      // Stops here unless there is exactly one message, since told[0] needs it.
      ASSERT_EQ(told.size(), 1u);
      EXPECT_EQ(told[0],
                "tray.notify ころぽんナビ | ほかのプログラムが設定ファイルを保存中のため、"
                "設定を変更できませんでした。\n" +
                    ToUtf8(p.fakes.app.settings_dir) + "\\ころぽんナビ.ini");
    } else {
      EXPECT_TRUE(told.empty());
    }
    // Once the file can be written again, the next click turns the mark it shows over.
    p.fakes.profile.busy = p.fakes.profile.read_only = false;
    p.Choose(u"エクスプローラで開く");
    // The click follows the mark shown, not the file. In the read-only row the mark is off while
    // the file still says True, so this click turns the mark on and writes True again.
    EXPECT_EQ(p.SettingsEntry(u"エクスプローラで開く").checked, !row.mark);
    EXPECT_EQ(p.fakes.Stored(u"フォルダ", u"エクスプローラ"), row.mark ? u"False" : u"True");
  }
}

TEST(OptionToggle, NextFolderCommandFollowsTheNewMark) {
  struct Row {
    const char* name;
    std::vector<const char16_t*> toggles;
    std::vector<std::string> effects;  // between the busy image and the pause
  };
  // Copying replaces opening the folder, unless the third option asks for both; the copy then
  // comes first.
  const Row rows[] = {
      {"no toggle", {}, {"shell.execute Default C:\\Program"}},
      {"explorer view", {u"エクスプローラで開く"}, {"shell.execute Explore C:\\Program"}},
      {"copy only", {u"フルパスをコピー"}, {"clipboard.set C:\\Program"}},
      {"copy and open",
       {u"フルパスをコピー", u"いつでもフォルダを開く"},
       {"clipboard.set C:\\Program", "shell.execute Default C:\\Program"}},
      {"copy turned on and off again",
       {u"フルパスをコピー", u"フルパスをコピー"},
       {"shell.execute Default C:\\Program"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TestProgram p;
    p.fakes.files.directories = {u"C:\\Program"};
    p.Start();
    for (const char16_t* toggle : row.toggles) p.Choose(toggle);
    // Drops what the toggles logged, so only the folder command is compared.
    p.fakes.log.Clear();
    p.Choose(u"ころぽん", 12);
    std::vector<std::string> expected = {"tray.modify Busy"};
    expected.insert(expected.end(), row.effects.begin(), row.effects.end());
    expected.push_back("pump.wait 1000");
    expected.push_back("tray.modify Normal");
    EXPECT_EQ(p.fakes.log.Matching({"tray.", "clipboard.set", "shell.", "pump."}), expected);
  }
}

TEST(OptionToggle, TheNextStartRestoresTheMarks) {
  TestProgram first;
  first.Start();
  first.Choose(u"いつでもフォルダを開く");
  first.Choose(u"エクスプローラで開く");
  TestProgram second;
  // Stands for the settings file that outlives the first run; it has to be in place before Start,
  // which restores the marks from it.
  second.fakes.profile.values = first.fakes.profile.values;
  second.Start();
  EXPECT_TRUE(second.SettingsEntry(u"エクスプローラで開く").checked);
  EXPECT_FALSE(second.SettingsEntry(u"フルパスをコピー").checked);
  EXPECT_TRUE(second.SettingsEntry(u"いつでもフォルダを開く").checked);
}

}  // namespace
}  // namespace koropon
