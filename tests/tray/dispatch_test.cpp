// The two menus popped up, one at a time, and the routing of a chosen entry to its command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/recorded_log.h"
#include "fakes/test_program.h"

namespace koropon {
namespace {

using testing::TestProgram;

// The whole log is compared, so order counts as well as content: a command's event has to come
// after the popup it was chosen in, and a dismissed popup adds nothing beyond its own event.
TEST(Dispatch, ChosenEntryRunsAfterThePopup) {
  TestProgram p;
  p.Start();
  // One answer is used up per popup, in this order; std::nullopt stands for a popup closed without
  // a choice.
  p.fakes.menus.answers = {MenuChoice{u"開く", 10}, MenuChoice{u"情報", std::nullopt},
                           std::nullopt};
  p.window.PopupMenu(TrayMenu::Folder);
  p.window.PopupMenu(TrayMenu::Settings);
  p.window.PopupMenu(TrayMenu::Folder);  // dismissed
  const std::vector<std::string> expected = {"menus.popup めいん", "shell.folder 10",
                                             "menus.popup めにゅー", "about.show",
                                             "menus.popup めいん"};
  EXPECT_EQ(p.fakes.log.All(), expected);
}

TEST(Dispatch, OnePopupAtATime) {
  TestProgram p;
  // The command for entry 12 opens C:\Program, so that folder is made to exist among the fake
  // files.
  p.fakes.files.directories = {u"C:\\Program"};
  p.Start();
  // A tray press while a popup is open opens no second one.
  p.fakes.menus.while_open = [&] { p.window.PopupMenu(TrayMenu::Settings); };
  // The first answer goes to the folder popup and the second to the settings popup opened during
  // the pause. Were the popup requested by while_open let through, it would log an extra
  // menus.popup and take the second answer early.
  p.fakes.menus.answers = {MenuChoice{u"ころぽん", 12}, MenuChoice{u"情報", std::nullopt}};
  // Inside the folder command's pause the menus open again.
  p.fakes.pump.events = {[&] { p.window.PopupMenu(TrayMenu::Settings); }};
  p.window.PopupMenu(TrayMenu::Folder);
  // The event runs 10 ms into the pause of 1000, and the command then waits for the remaining 990.
  EXPECT_EQ(p.fakes.log.Matching({"menus.", "about.", "pump."}),
            (std::vector<std::string>{"menus.popup めいん", "pump.wait 1000",
                                      "menus.popup めにゅー", "about.show", "pump.wait 990"}));
}

TEST(Dispatch, PopupShowsTheLiveCaptionsAndMarks) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム1", u"C:\\Work");
  p.fakes.Store(u"フォルダ", u"いつでもフォルダを開く", u"True");
  p.Start();
  p.window.PopupMenu(TrayMenu::Folder);
  p.window.PopupMenu(TrayMenu::Settings);
  ASSERT_EQ(p.fakes.menus.shown.size(), 2u);
  // Entry 8 is the first custom folder; 4 and 6 in the settings menu are the explorer and
  // always-open options, and only the latter was stored as True.
  EXPECT_EQ(p.fakes.menus.shown[0].entries[8].caption, u"Work[任意設定]");
  EXPECT_EQ(p.fakes.menus.shown[1].entries[0].caption, u"Work[設定/変更]");
  EXPECT_TRUE(p.fakes.menus.shown[1].entries[6].checked);
  EXPECT_FALSE(p.fakes.menus.shown[1].entries[4].checked);
}

TEST(Route, EachEntryReachesItsCommand) {
  struct Row {
    const char16_t* name;
    int index;  // -1: no index
    std::vector<std::string> events;
    bool logged = false;  // a pair no menu has: one line in the log
  };
  const std::vector<Row> rows = {
      {u"ころぽん",
       12,
       {"tray.modify Busy", "shell.execute Default C:\\Program", "pump.wait 1000",
        "tray.modify Normal"}},
      {u"開く", 3, {"shell.folder 3"}},
      {u"開く", 10, {"shell.folder 10"}},
      {u"へるぷ", -1, {"shell.execute Default C:\\Program\\お読み.txt"}},
      {u"設定",
       0,
       {"picker.browse フォルダをえらんでください", "profile.write フォルダ/カスタム1="}},
      {u"設定",
       3,
       {"picker.browse フォルダをえらんでください", "profile.write フォルダ/カスタム4="}},
      {u"エクスプローラで開く", -1, {"profile.write フォルダ/エクスプローラ=True"}},
      {u"フルパスをコピー", -1, {"profile.write フォルダ/フルパスをコピー=True"}},
      {u"いつでもフォルダを開く", -1, {"profile.write フォルダ/いつでもフォルダを開く=True"}},
      {u"情報", -1, {"about.show"}},
      {u"終了", -1, {"tray.delete", "lifetime.quit"}},
      // Separators do nothing; pairs no menu has do nothing but say so in the log.
      {u"P1", -1, {}},
      {u"B", -1, {}},
      {u"開く", 4, {}, true},
      {u"開く", -1, {}, true},
      {u"ころぽん", 14, {}, true},
      {u"ころぽん", -1, {}, true},
      {u"設定", 4, {}, true},
      {u"終了", 0, {}, true},
      {u"めいん", -1, {}, true},
      {u"", -1, {}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name) + " " + std::to_string(row.index));
    // A new program for each row, since some rows change a stored option or end the program and
    // would alter the rows after them.
    TestProgram p;
    p.fakes.files.directories = {u"C:\\Program"};
    p.Start();
    const testing::RecordedLog log;
    // A missing index differs from index 0: 終了 without one exits, while 終了 with 0 matches no entry
    // and is only logged.
    p.Choose(row.name, row.index < 0
                           ? std::nullopt
                           : std::optional<std::int16_t>(static_cast<std::int16_t>(row.index)));
    // profile.read is left out of the prefixes, so only the writes a command makes are compared.
    EXPECT_EQ(p.fakes.log.Matching({"tray.", "clipboard.", "shell.", "pump.", "picker.",
                                    "profile.write", "about.", "lifetime.", "menus.", "message."}),
              row.events);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), row.logged ? 1u : 0u);
    if (row.logged) {
      EXPECT_EQ(lines[0].first, LogArea::Menus);
    }
  }
}

}  // namespace
}  // namespace koropon
