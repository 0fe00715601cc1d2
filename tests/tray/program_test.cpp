// The program assembled: the about window reaches the main window while it is there, exit
// with the about window open waits for it, and once the event loop has returned nothing
// reaches the main window any more.
#include "tray/program.h"

#include <gtest/gtest.h>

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
        program(fakes.app, {{fakes.profile, fakes.tray, fakes.menus, fakes.clipboard, fakes.shell,
                             fakes.folders, fakes.files, fakes.pump, fakes.picker,
                             fakes.message_box, fakes.instance, fakes.lifetime},
                            view,
                            detached_shell}) {}

  void Choose(const std::u16string& name) { program.Window().Route(MenuChoice{name, {}}); }
  void CloseAbout() { view.events()->OnCloseClicked(); }
  void ClickLink() { view.events()->OnLinkClicked(); }

  FakePorts fakes;
  EventLog detached_log;
  FakeAboutView view;
  FakeShell detached_shell;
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
    EXPECT_EQ(p.program.Window().State(), MainState::Resident);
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
    EXPECT_EQ(p.program.Window().State(), MainState::AboutOnly);
    EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 0);
    p.ClickLink();
    EXPECT_TRUE(p.fakes.shell.executed.empty());
    EXPECT_EQ(p.detached_shell.executed.size(), 1u);
    p.view.events()->OnReloadClicked();
    EXPECT_EQ(p.view.rendered.icon, AboutIcon::ProgramResources);
    p.CloseAbout();
    EXPECT_EQ(p.program.Window().State(), MainState::Ended);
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
  EXPECT_EQ(p.program.Window().State(), MainState::Resident);
  EXPECT_EQ(p.fakes.log.Count("lifetime.quit"), 0);
}

TEST(Program, SecondInstanceRunsNeitherTheStartNorTheLoop) {
  AssembledProgram p;
  p.fakes.instance.available = false;
  bool started = false;
  bool looped = false;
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
        EXPECT_EQ(p.program.Window().State(), MainState::Resident);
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

}  // namespace
}  // namespace koropon
