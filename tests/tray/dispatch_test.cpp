// Tray notifications: the message number recovered from twips, the two popups, and the
// routing of a chosen entry to its command.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fakes/test_program.h"

namespace koropon {
namespace {

using testing::TestProgram;

TEST(TrayMessageFromTwips, WholeMessagesAtBothFactors) {
  struct Row {
    std::int32_t message;
    const char* popup;  // null: nothing pops up
  };
  const Row rows[] = {
      {516, "menus.popup めいん"},    // right button down
      {513, "menus.popup めにゅー"},  // left button down
      {512, nullptr},                 // movement over the icon
      {514, nullptr},                 // left button up
      {515, nullptr},                 // left double click
      {517, nullptr},                 // right button up
      {518, nullptr},                 // right double click
      {519, nullptr},                 // middle button down
  };
  for (double factor : {15.0, 12.0}) {
    for (const Row& row : rows) {
      SCOPED_TRACE("message " + std::to_string(row.message) + " at " + std::to_string(factor));
      const std::int32_t m = TrayMessageFromTwips(row.message * factor, factor);
      EXPECT_EQ(m, row.message);
      TestProgram p;
      p.Start();
      p.window.OnTrayMessage(m);
      const std::vector<std::string> expected =
          row.popup ? std::vector<std::string>{row.popup} : std::vector<std::string>{};
      EXPECT_EQ(p.fakes.log.All(), expected);
    }
  }
}

TEST(TrayMessageFromTwips, RoundingAndIntegerDivision) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double x, factor;
    std::int32_t m;
  };
  const Row rows[] = {
      {7740.4, 15, 516},   {7740.5, 15, 516},  // 7740: the half goes to the even neighbour
      {7739.5, 15, 516},                       // 7740, even
      {7738.5, 15, 515},                       // 7738, even; 7738 / 15 drops the remainder
      {7754.4, 15, 516},                       // 7754 / 15 = 516.9: the remainder is dropped
      {7755.0, 15, 517},   {6192.0, 12, 516},   {6191.6, 12, 516},
      {6191.4, 12, 515},   {7740.0, 15.4, 516}, {7740.0, 14.5, 552},  // factor 14.5 → 14
      {7740.0, 15.5, 483},                                            // factor 15.5 → 16
      {6156.0, 12.5, 513},                                            // factor 12.5 → 12
      {-7740.0, 15, -516}, {0.0, 15, 0},        {100.0, 0.4, 0},      // factor rounds to 0
      {nan, 15, 0},        {7740.0, nan, 0},    {inf, 15, 0},
      {7740.0, inf, 0},    {1e300, 15, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(TrayMessageFromTwips(row.x, row.factor), row.m)
        << "x " << row.x << " factor " << row.factor;
}

TEST(Dispatch, ChosenEntryRunsAfterThePopup) {
  TestProgram p;
  p.Start();
  p.fakes.menus.answers = {MenuChoice{u"開く", 10}, MenuChoice{u"情報", std::nullopt},
                           std::nullopt};
  p.window.OnTrayMessage(516);
  p.window.OnTrayMessage(513);
  p.window.OnTrayMessage(516);  // dismissed
  const std::vector<std::string> expected = {"menus.popup めいん", "shell.folder 10",
                                             "menus.popup めにゅー", "about.show",
                                             "menus.popup めいん"};
  EXPECT_EQ(p.fakes.log.All(), expected);
}

TEST(Dispatch, OnePopupAtATime) {
  TestProgram p;
  p.fakes.files.directories = {u"C:\\Program"};
  p.Start();
  // A tray press while a popup is open opens no second one.
  p.fakes.menus.while_open = [&] { p.window.OnTrayMessage(513); };
  p.fakes.menus.answers = {MenuChoice{u"ころぽん", 12}, MenuChoice{u"情報", std::nullopt}};
  // Inside the folder command's pause the menus open again.
  p.fakes.pump.events = {[&] { p.window.OnTrayMessage(513); }};
  p.window.OnTrayMessage(516);
  EXPECT_EQ(p.fakes.log.Matching({"menus.", "about.", "pump."}),
            (std::vector<std::string>{"menus.popup めいん", "pump.wait 1000",
                                      "menus.popup めにゅー", "about.show", "pump.wait 990"}));
}

TEST(Dispatch, PopupShowsTheLiveCaptionsAndMarks) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"カスタム1", u"C:\\Work");
  p.fakes.Store(u"フォルダ", u"いつでもフォルダを開く", u"True");
  p.Start();
  p.window.OnTrayMessage(516);
  p.window.OnTrayMessage(513);
  ASSERT_EQ(p.fakes.menus.shown.size(), 2u);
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
       {"picker.browse フォルダをえらんでください 23", "profile.write フォルダ/カスタム1="}},
      {u"設定",
       3,
       {"picker.browse フォルダをえらんでください 23", "profile.write フォルダ/カスタム4="}},
      {u"エクスプローラで開く", -1, {"profile.write フォルダ/エクスプローラ=True"}},
      {u"フルパスをコピー", -1, {"profile.write フォルダ/フルパスをコピー=True"}},
      {u"いつでもフォルダを開く", -1, {"profile.write フォルダ/いつでもフォルダを開く=True"}},
      {u"情報", -1, {"about.show"}},
      {u"終了", -1, {"tray.delete", "lifetime.quit"}},
      // Separators and pairs no menu has do nothing.
      {u"P1", -1, {}},
      {u"B", -1, {}},
      {u"開く", 4, {}},
      {u"開く", -1, {}},
      {u"ころぽん", 14, {}},
      {u"ころぽん", -1, {}},
      {u"設定", 4, {}},
      {u"終了", 0, {}},
      {u"めいん", -1, {}},
      {u"", -1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name) + " " + std::to_string(row.index));
    TestProgram p;
    p.fakes.files.directories = {u"C:\\Program"};
    p.Start();
    p.Choose(row.name, row.index < 0
                           ? std::nullopt
                           : std::optional<std::int16_t>(static_cast<std::int16_t>(row.index)));
    EXPECT_EQ(p.fakes.log.Matching({"tray.", "clipboard.", "shell.", "pump.", "picker.",
                                    "profile.write", "about.", "lifetime.", "menus.", "message."}),
              row.events);
  }
}

}  // namespace
}  // namespace koropon
