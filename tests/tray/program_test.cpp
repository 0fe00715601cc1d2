// The program assembled: the about window reaches the main window while it is there, exit
// with the about window open waits for it, and once the event loop has returned nothing
// reaches the main window any more.
#include "tray/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "about/about_fakes.h"
#include "fakes/fake_ports.h"

namespace koropon {
namespace {

using testing::EventLog;
using testing::FakeAboutView;
using testing::FakePorts;
using testing::FakeShell;

struct AssembledProgram {
  AssembledProgram()
      : view(fakes.log),
        detached_shell(detached_log),
        program(fakes.app,
                {{fakes.profile, fakes.tray, fakes.menus, fakes.clipboard, fakes.shell,
                  fakes.folders, fakes.files, fakes.pump, fakes.picker, fakes.message_box,
                  fakes.instance, fakes.lifetime},
                 view,
                 detached_shell},
                door) {}

  void Choose(const std::u16string& name) { door.EntryChosen(MenuChoice{name, {}}); }
  void CloseAbout() { view.events()->OnCloseClicked(); }
  void ClickLink() { view.events()->OnLinkClicked(); }

  FakePorts fakes;
  EventLog detached_log;
  FakeAboutView view;
  FakeShell detached_shell;
  FrontDoor door;
  Program program;
};

TEST(Program, AboutWindowSeesTheResidentMainWindowAndItsOwnerShell) {
  AssembledProgram p;
  const int status = p.program.Run([&p] {
    p.Choose(u"情報");
    EXPECT_EQ(p.view.rendered.icon, AboutIcon::MainWindow);
    p.ClickLink();
    EXPECT_EQ(p.fakes.shell.executed.size(), 1u);
    EXPECT_TRUE(p.detached_shell.executed.empty());
    p.CloseAbout();  // closing it while resident ends nothing
    EXPECT_TRUE(p.fakes.tray.shown);
    EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 0);
    return 7;
  });
  EXPECT_EQ(status, 7);
}

TEST(Program, ExitWaitsForTheAboutWindowWhichThenOpensWithoutOwner) {
  AssembledProgram p;
  p.program.Run([&p] {
    p.Choose(u"情報");
    p.Choose(u"終了");
    EXPECT_FALSE(p.fakes.tray.shown);
    EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 0);
    p.ClickLink();
    EXPECT_TRUE(p.fakes.shell.executed.empty());
    EXPECT_EQ(p.detached_shell.executed.size(), 1u);
    p.view.events()->OnReloadClicked();
    EXPECT_EQ(p.view.rendered.icon, AboutIcon::ProgramResources);
    p.CloseAbout();
    EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 1);
    return 0;
  });
}

TEST(Program, AfterTheLoopNothingReachesTheMainWindow) {
  AssembledProgram p;
  p.program.Run([&p] {
    p.Choose(u"情報");
    return 0;  // the loop ends with the about window open and the main window resident
  });
  p.ClickLink();
  EXPECT_TRUE(p.fakes.shell.executed.empty());
  EXPECT_EQ(p.detached_shell.executed.size(), 1u);
  p.fakes.log.Clear();
  p.CloseAbout();
  EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 0);
  // Nor do the builds' events, and once the program has gone the door still takes them.
  p.fakes.log.Clear();
  p.door.MenuAsked(TrayMenu::Folder);
  p.door.EntryChosen(MenuChoice{u"終了", {}});
  p.door.EndAsked(EndRequest::Session);
  EXPECT_EQ(p.fakes.log.All(), std::vector<std::string>{});
  FrontDoor door;
  {
    FakePorts fakes;
    FakeAboutView view(fakes.log);
    Program gone(fakes.app, {fakes.ports(), view, fakes.shell}, door);
  }
  door.EndAsked(EndRequest::Session);
  EXPECT_TRUE(door.MenuNow(TrayMenu::Folder).entries.empty());
}

TEST(Program, EndOfTheSessionEndsTheLoopAndTheAboutWindowToo) {
  AssembledProgram p;
  p.program.Run([&p] {
    p.Choose(u"情報");
    p.door.EndAsked(EndRequest::Session);
    EXPECT_FALSE(p.fakes.tray.shown);
    EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 1);
    return 0;
  });
}

TEST(Program, SecondInstanceRunsNeitherTheStartNorTheLoop) {
  AssembledProgram p;
  p.fakes.instance.available = false;
  bool started = false;
  bool looped = false;
  // The first function is the loop and the second the start step. With the lock refused neither is
  // called, and the result is 0, not the 5 the loop would have given.
  EXPECT_EQ(p.program.Run(
                [&looped] {
                  looped = true;
                  return 5;
                },
                [&started] { started = true; }),
            0);
  EXPECT_FALSE(started);
  EXPECT_FALSE(looped);
  EXPECT_EQ(p.fakes.log.Count("message.show"), 1);
}

TEST(Program, StartsAfterTheLoadAndRunsOnce) {
  AssembledProgram p;
  std::vector<std::string> order;
  p.program.Run(
      [&] {
        order.push_back("loop");
        return 0;
      },
      [&] {
        EXPECT_TRUE(p.fakes.tray.shown);
        order.push_back("started");
      });
  EXPECT_EQ(p.program.Run([&] {
    order.push_back("loop again");
    return 3;
  }),
            0);
  EXPECT_EQ(order, (std::vector<std::string>{"started", "loop"}));
}

// A launch counted once the icon is shown: the load leaves it, and whatever comes first of
// the shown icon, a menu once it closes, a command, exit or the loop's end writes it, once.
TEST(Program, LaunchCountedWhenShownOrAtTheFirstUseBefore) {
  struct Row {
    const char* what;
    std::function<void(AssembledProgram&)> first;
  };
  const Row rows[] = {
      {"icon shown", [](AssembledProgram& p) { p.door.IconShown(); }},
      {"folder menu", [](AssembledProgram& p) { p.door.MenuAsked(TrayMenu::Folder); }},
      {"settings menu", [](AssembledProgram& p) { p.door.MenuAsked(TrayMenu::Settings); }},
      {"exit", [](AssembledProgram& p) { p.Choose(u"終了"); }},
      {"exit asked", [](AssembledProgram& p) { p.door.EndAsked(EndRequest::Exit); }},
      {"end of the session", [](AssembledProgram& p) { p.door.EndAsked(EndRequest::Session); }},
      {"option toggle", [](AssembledProgram& p) { p.Choose(u"エクスプローラ"); }},
      {"loop ends", [](AssembledProgram&) {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    AssembledProgram p;
    p.fakes.Store(u"データ", u"起動回数", u"41");
    p.program.Run(
        [&] {
          EXPECT_EQ(p.fakes.profile.Writes(), 0);
          row.first(p);
          const std::vector<std::string> log = p.fakes.log.All();
          // The count is the first write, whatever else the moment wrote.
          const auto write = std::find_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("profile.write", 0) == 0;
          });
          // A menu opens before the count is written.
          const auto popup = std::find_if(log.begin(), log.end(), [](const std::string& line) {
            return line.rfind("menus.popup", 0) == 0;
          });
          EXPECT_TRUE(popup == log.end() || popup < write);
          if (std::string(row.what) == "loop ends") {
            EXPECT_EQ(write, log.end());
          } else {
            EXPECT_TRUE(write != log.end() && *write == "profile.write データ/起動回数=42");
            p.program.IconShown();  // later moments count nothing more
          }
          return 0;
        },
        [&] {
          EXPECT_TRUE(p.fakes.tray.shown);
          EXPECT_EQ(p.fakes.profile.Writes(), 0);
        });
    EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"42");
    EXPECT_EQ(p.fakes.log.Count("profile.write データ/起動回数"), 1);
  }
}

TEST(Program, AboutWindowShowsTheLaunchCountedBeforeIt) {
  AssembledProgram p;
  p.fakes.Store(u"データ", u"起動回数", u"41");
  p.program.Run([&p] {
    p.Choose(u"情報");
    EXPECT_EQ(p.view.rendered.count_text, u"42回目の起動です");
    return 0;
  });
}

TEST(Program, RefusedSecondInstanceCountsNothingLater) {
  AssembledProgram p;
  p.fakes.Store(u"データ", u"起動回数", u"7");
  p.fakes.instance.available = false;
  p.program.Run([] { return 0; });
  p.program.IconShown();
  EXPECT_EQ(p.fakes.profile.Writes(), 0);
  EXPECT_EQ(p.fakes.Stored(u"データ", u"起動回数"), u"7");
}

}  // namespace
}  // namespace koropon
