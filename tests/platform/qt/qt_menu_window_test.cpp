// The program's own menu window, for sessions where no popup can be placed at the pointer:
// the menu's entries in an undecorated window of fixed size; an entry chosen comes back as
// (name, index), and Escape, a click elsewhere (another window takes the focus) or the
// window closed by the desktop dismisses it.
#include "platform/qt/qt_menu_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "fakes/test_program.h"
#include "tray/menus.h"

namespace koropon {
namespace {

using testing::TestProgram;

QWidget* MenuWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->findChild<QMenu*>() != nullptr) return widget;
  return nullptr;
}

struct WindowCase {
  const char* name;
  bool folder_menu;
  // What the user does once the window is up; the window's menu is given.
  std::function<void(QWidget& window, QMenu& entries)> act;
  std::optional<MenuChoice> expected;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

void Keys(QMenu& entries, int downs) {
  for (int i = 0; i < downs; ++i) QTest::keyClick(&entries, Qt::Key_Down);
  QTest::keyClick(&entries, Qt::Key_Return);
}

class QtMenuWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(QtMenuWindowTest, ChoiceOrDismissal) {
  const WindowCase& c = GetParam();
  TestProgram program(u'/');
  program.fakes.folders.absent = {KnownFolder::Favorites};
  program.window.Load();
  const Menu& menu = c.folder_menu ? program.window.FolderMenu() : program.window.SettingsMenu();

  bool looked = false;
  QTimer::singleShot(0, [&] {
    QWidget* window = MenuWindow();
    ASSERT_NE(window, nullptr);
    looked = true;
    // Undecorated and of one size, so that a tiling compositor floats it.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ころぽんナビ"));
    c.act(*window, *window->findChild<QMenu*>());
  });
  // Should the act miss, the window still goes and the mismatch shows below.
  QTimer::singleShot(5000, [] {
    if (QWidget* window = MenuWindow()) window->close();
  });
  QtMenuWindow host;
  EXPECT_EQ(host.Popup(menu), c.expected);
  EXPECT_TRUE(looked);
  EXPECT_EQ(MenuWindow(), nullptr) << "the window stays after its menu has ended";
}

INSTANTIATE_TEST_SUITE_P(
    Acts, QtMenuWindowTest,
    ::testing::Values(
        WindowCase{"FolderByKeys", true, [](QWidget&, QMenu& m) { Keys(m, 2); },
                   MenuChoice{kEntryFolder, 1}},
        WindowCase{"GreyedAndSeparatorSkipped", true, [](QWidget&, QMenu& m) { Keys(m, 14); },
                   MenuChoice{kEntryShellFolder, 3}},
        WindowCase{"OptionByKeys", false, [](QWidget&, QMenu& m) { Keys(m, 6); },
                   MenuChoice{kEntryCopyPath, std::nullopt}},
        WindowCase{"ExitByClick", false,
                   [](QWidget&, QMenu& m) {
                     QAction* exit = m.actions().last();
                     QTest::mouseClick(&m, Qt::LeftButton, {}, m.actionGeometry(exit).center());
                   },
                   MenuChoice{kEntryExit, std::nullopt}},
        WindowCase{"Escape", true, [](QWidget&, QMenu& m) { QTest::keyClick(&m, Qt::Key_Escape); },
                   std::nullopt},
        WindowCase{"ClosedByTheDesktop", false, [](QWidget& w, QMenu&) { w.close(); },
                   std::nullopt},
        WindowCase{"AnotherWindowTakesTheFocus", false,
                   [](QWidget& w, QMenu&) {
                     // As a click elsewhere: the window had the focus and loses it.
                     w.activateWindow();
                     QApplication::processEvents();
                     QWidget other;
                     other.show();
                     other.activateWindow();
                     QApplication::processEvents();
                   },
                   std::nullopt}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koropon
