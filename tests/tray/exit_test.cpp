// Exit: the unload step, the about window keeping the program alive, and nothing touching
// the main window after it is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/test_program.h"

namespace koropon {
namespace {

using testing::TestProgram;

TEST(Exit, RemovesTheIconAndEnds) {
  TestProgram p;
  p.Start();
  p.Choose(u"終了");
  EXPECT_EQ(p.fakes.log.All(), (std::vector<std::string>{"tray.delete", "lifetime.quit"}));
  EXPECT_EQ(p.window.State(), MainState::Ended);
  EXPECT_FALSE(p.fakes.tray.shown);
  // Menus cannot open any more and nothing loads the window again.
  p.fakes.log.Clear();
  p.window.PopupMenu(TrayMenu::Folder);
  p.window.PopupMenu(TrayMenu::Settings);
  p.Choose(u"ころぽん", 0);
  p.window.Unload();
  p.window.OnAboutClosed();
  EXPECT_FALSE(p.window.Load());
  EXPECT_TRUE(p.fakes.log.All().empty());
}

TEST(Exit, AboutWindowKeepsTheProgramUntilClosed) {
  TestProgram p;
  p.Start();
  p.window.OnAboutClosed();  // closing the about window while resident ends nothing
  EXPECT_EQ(p.window.State(), MainState::Resident);
  p.Choose(u"情報");
  p.Choose(u"終了");
  EXPECT_EQ(p.fakes.log.All(), (std::vector<std::string>{"about.show", "tray.delete"}));
  EXPECT_EQ(p.window.State(), MainState::AboutOnly);
  p.window.PopupMenu(TrayMenu::Folder);
  p.Choose(u"情報");
  EXPECT_EQ(p.fakes.log.Count("menus."), 0);
  p.fakes.about.open = false;
  p.window.OnAboutClosed();
  EXPECT_EQ(p.window.State(), MainState::Ended);
  EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 1);
  p.window.OnAboutClosed();
  EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 1);
}

TEST(Exit, WritesNothing) {
  TestProgram p;
  p.fakes.Store(u"フォルダ", u"エクスプローラ", u"True");
  p.Start();
  p.Choose(u"エクスプローラで開く");
  const int writes = p.fakes.profile.Writes();
  p.Choose(u"終了");
  EXPECT_EQ(p.fakes.profile.Writes(), writes);
}

// A folder command pausing when exit comes must not bring the icon back, neither by
// changing its image nor by loading the window again.
TEST(Exit, DuringThePauseOfAFolderCommand) {
  for (bool about_open : {false, true}) {
    SCOPED_TRACE(about_open ? "about window open" : "no about window");
    TestProgram p;
    p.fakes.files.directories = {u"C:\\WINDOWS"};
    p.fakes.about.open = about_open;
    p.Start();
    p.fakes.pump.events = {
        [&] { p.Choose(u"終了"); },
        [&] { p.window.PopupMenu(TrayMenu::Folder); },  // a click at where the icon was
        [&] { p.Choose(u"ころぽん", 1); }};
    p.Choose(u"ころぽん", 0);
    const std::vector<std::string> expected = {
        "tray.modify Busy", "shell.execute Default C:\\WINDOWS",
        "pump.wait 1000",   "tray.delete",
        "pump.wait 990",    "pump.wait 980",
        "pump.wait 970"};
    std::vector<std::string> seen =
        p.fakes.log.Matching({"tray.", "shell.", "pump.", "menus.", "profile.write"});
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(p.fakes.tray.shown);
    EXPECT_EQ(p.window.State(), about_open ? MainState::AboutOnly : MainState::Ended);
  }
}

}  // namespace
}  // namespace koropon
