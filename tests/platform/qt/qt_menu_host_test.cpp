// The QMenus built from the core's menus: one action per entry, with its caption, check
// mark, separator and enabled state, and each action mapping back to its (name, index).
#include "platform/qt/qt_menu_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "fakes/test_program.h"
#include "platform/qt/menu_expect.h"
#include "platform/qt/qt_text.h"
#include "tray/menu_placement.h"
#include "tray/menus.h"

namespace koropon {
namespace {

using testing::ExpectMatches;
using testing::TestProgram;

// These tests build QMenus from Menu data and check both directions: entry to action, and action
// back to a (name, index) choice. The first ones look at the built actions directly, while
// QtMenuPopup runs the real popup with key presses queued on a timer. Where a TestProgram is used,
// its fakes are filled before window.Load(), and the menus are taken from the window afterwards.
TEST(QtMenuBuild, FolderMenuAsLoaded) {
  TestProgram program(u'/');
  program.fakes.Store(u"フォルダ", u"カスタム2", u"/home/user/写真/2001");
  program.fakes.folders.absent = {KnownFolder::Favorites};
  program.window.Load();
  QMenu built;
  BuildQMenu(program.window.FolderMenu(), built);

  ExpectMatches(program.window.FolderMenu(), built);
  const QList<QAction*> actions = built.actions();
  ASSERT_EQ(actions.size(), 17);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Windowsフォルダ"));
  EXPECT_FALSE(actions[4]->isEnabled()) << "おきにいり has no folder here";
  // The caption is the last part of the stored path, so /home/user/写真/2001 gives 2001, followed by
  // the suffix.
  EXPECT_EQ(actions[9]->text(), QStringLiteral("2001[任意設定]"));
  EXPECT_TRUE(actions[14]->isSeparator());
  // A choice carries the entry's own number, not its place in the menu: the action at 16 gives
  // kShellFolderRecycleBin.
  EXPECT_EQ(ChoiceForAction(program.window.FolderMenu(), actions[16]),
            (MenuChoice{kEntryShellFolder, kShellFolderRecycleBin}));
}

TEST(QtMenuBuild, SettingsMenuMarksAsRestored) {
  TestProgram program(u'/');
  // Only this option is stored, so action 4 comes up checked while 5 and 6 stay checkable but
  // unchecked.
  program.fakes.Store(u"フォルダ", u"エクスプローラ", u"True");
  program.window.Load();
  QMenu built;
  BuildQMenu(program.window.SettingsMenu(), built);

  ExpectMatches(program.window.SettingsMenu(), built);
  const QList<QAction*> actions = built.actions();
  ASSERT_EQ(actions.size(), 11);
  EXPECT_TRUE(actions[4]->isCheckable() && actions[4]->isChecked()) << "エクスプローラで開く";
  EXPECT_TRUE(actions[5]->isCheckable() && !actions[5]->isChecked()) << "フルパスをコピー";
  EXPECT_TRUE(actions[6]->isCheckable() && !actions[6]->isChecked()) << "いつでもフォルダを開く";
  EXPECT_TRUE(actions[7]->isSeparator());
  EXPECT_FALSE(actions[8]->isCheckable()) << "へるぷ";
}

TEST(QtMenuBuild, AmpersandInFolderNameIsShownAsItself) {
  // The only entry sits at place 0 but has index 8, so a mapping that used the place would fail
  // here.
  Menu menu{u"めいん", {MenuEntry{u"ころぽん", 8, u"R&D[任意設定]"}}};
  QMenu built;
  BuildQMenu(menu, built);
  // "&&" is how a QAction shows one "&" instead of underlining the next letter.
  EXPECT_EQ(built.actions()[0]->text(), QStringLiteral("R&&D[任意設定]"));
  EXPECT_EQ(ChoiceForAction(menu, built.actions()[0]), (MenuChoice{u"ころぽん", 8}));
}

TEST(QtMenuBuild, ExportedMenuKeepsItsTextFormWhenRefreshed) {
  Menu menu{u"めいん", {MenuEntry{u"ころぽん", 8, u"my_photos[任意設定]"}}};
  QMenu exported;
  BuildQMenu(menu, exported, MenuTextForm::QtExported);
  EXPECT_EQ(exported.actions()[0]->text(), QStringLiteral("my__photos[任意設定]"));
  menu.entries[0].caption = u"R&D_2[任意設定]";
  RefreshQMenu(menu, exported);
  EXPECT_EQ(exported.actions()[0]->text(), QStringLiteral("R&&D__2[任意設定]"));
  QMenu popup;
  BuildQMenu(menu, popup);
  RefreshQMenu(menu, popup);
  EXPECT_EQ(popup.actions()[0]->text(), QStringLiteral("R&&D_2[任意設定]"));
}

TEST(QtMenuBuild, ForeignOrNullActionIsNoChoice) {
  const Menu menu = MakeSettingsMenu();
  QAction foreign(QStringLiteral("foreign"));
  EXPECT_EQ(ChoiceForAction(menu, nullptr), std::nullopt);
  EXPECT_EQ(ChoiceForAction(menu, &foreign), std::nullopt);
}

// The popup driven by the keyboard, as a user without a mouse would pick an entry.
struct PopupCase {
  const char* name;
  bool folder_menu;
  int downs;  // Down presses from the menu's opening, then Return; -1 for Esc
  std::optional<MenuChoice> expected;
};

void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }

class QtMenuPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(QtMenuPopup, ChoiceComesBackAsNameAndIndex) {
  const PopupCase& c = GetParam();
  TestProgram program(u'/');
  program.fakes.folders.absent = {KnownFolder::Favorites};
  program.window.Load();
  const Menu& menu = c.folder_menu ? program.window.FolderMenu() : program.window.SettingsMenu();

  // Queued before Popup is called, so it fires from the event loop that runs while the menu is
  // open. Only then is there an active popup to send keys to.
  QTimer::singleShot(0, [&c] {
    QWidget* popup = QApplication::activePopupWidget();
    // A failed ASSERT leaves only this lambda, not the test, so Popup would go on waiting until
    // the timer below closes the menu.
    ASSERT_NE(popup, nullptr);
    if (c.downs < 0) {
      QTest::keyClick(popup, Qt::Key_Escape);
      return;
    }
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
  });
  // Should the keys miss, the menu still closes and the mismatch shows below.
  QTimer::singleShot(5000, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  });
  QtMenuHost host;
  EXPECT_EQ(host.Popup(menu), c.expected);
}

// Down skips greyed entries and separators, so presses and action positions drift apart. In the
// folder menu actions 0 to 3 take four presses and action 4 is greyed, so the fifth lands on
// action 5. Actions 5 to 13 use up presses 5 to 13, the separator at 14 is passed over, and press
// 14 lands on action 15. A change in entry order or in the absent folders shifts these counts.
INSTANTIATE_TEST_SUITE_P(
    Keys, QtMenuPopup,
    ::testing::Values(PopupCase{"FirstFolder", true, 1, MenuChoice{kEntryFolder, 0}},
                      PopupCase{"GreyedEntrySkipped", true, 5, MenuChoice{kEntryFolder, 5}},
                      PopupCase{"SeparatorSkipped", true, 14, MenuChoice{kEntryShellFolder, 3}},
                      PopupCase{"RecycleBin", true, 15, MenuChoice{kEntryShellFolder, 10}},
                      PopupCase{"FolderMenuDismissed", true, -1, std::nullopt},
                      PopupCase{"CustomFolder", false, 2, MenuChoice{kEntryCustomFolder, 1}},
                      PopupCase{"OptionEntry", false, 5, MenuChoice{kEntryExplorer, std::nullopt}},
                      PopupCase{"Exit", false, 10, MenuChoice{kEntryExit, std::nullopt}},
                      PopupCase{"SettingsMenuDismissed", false, -1, std::nullopt}),
    [](const ::testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.name); });

// One host pops its menus again and again, as the program does: each popup shows the model
// as it is then, and a key press starts from the top as in a menu just made.
TEST(QtMenuPopupKept, EachPopupShowsTheModelAsItIsThen) {
  QtMenuHost host;
  Menu menu{u"めいん",
            {MenuEntry{u"ころぽん", 0, u"R&D"}, MenuEntry{u"ころぽん", 1, u"-"},
             MenuEntry{u"ころぽん", 2, u"二番", true, false}, MenuEntry{u"ころぽん", 3, u"三番"}}};
  // Pops `menu`, notes its texts, checks and enabled states, and chooses with `downs`.
  const auto pop = [&](int downs) {
    QStringList seen;
    QTimer::singleShot(0, [&seen, downs] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr);
      for (const QAction* action : popup->actions())
        seen << (action->isSeparator() ? QStringLiteral("-")
                                       : action->text() + (action->isChecked() ? "+" : "") +
                                             (action->isEnabled() ? "" : "x"));
      for (int i = 0; i < downs; ++i) QTest::keyClick(popup, Qt::Key_Down);
      QTest::keyClick(popup, Qt::Key_Return);
    });
    QTimer::singleShot(5000, [] {
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    });
    const std::optional<MenuChoice> chosen = host.Popup(menu);
    return std::make_pair(seen, chosen);
  };

  EXPECT_EQ(pop(2), std::make_pair(QStringList{"R&&D", "-", "二番", "三番"},
                                   std::optional<MenuChoice>(MenuChoice{u"ころぽん", 2})));
  menu.entries[0].caption = u"新しい名前";
  menu.entries[2].checked = true;
  menu.entries[3].enabled = false;
  EXPECT_EQ(pop(1), std::make_pair(QStringList{"新しい名前", "-", "二番+", "三番x"},
                                   std::optional<MenuChoice>(MenuChoice{u"ころぽん", 0})));
  // Another shape under the same name: built again, the separator gone.
  menu.entries.erase(menu.entries.begin() + 1);
  EXPECT_EQ(pop(3), std::make_pair(QStringList{"新しい名前", "二番+", "三番x"},
                                   std::optional<MenuChoice>(MenuChoice{u"ころぽん", 0})));
}

// Where the popup really lies, for pointers at each edge of the screen: never over the
// pointer, and where the placement rule puts it (Qt shifts it nowhere).
TEST(QtMenuPopupPlace, PointerStaysOutsideTheMenuAtEveryEdge) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Row {
    const char* row;
    QPoint pointer;
  };
  const std::vector<Row> rows = {
      {"bottom right, as on a bottom panel", {screen.right() - 10, screen.bottom() - 10}},
      {"top right, as on a top panel", {screen.right() - 10, screen.top() + 10}},
      {"left edge, low", {screen.left() + 5, screen.bottom() - 40}},
      {"right edge, high", {screen.right() - 5, screen.top() + 40}},
      {"middle", screen.center()},
  };
  const Menu menu = MakeSettingsMenu();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    QCursor::setPos(row.pointer);
    ASSERT_EQ(QCursor::pos(), row.pointer);
    QRect shown;
    QSize hint;
    QTimer::singleShot(0, [&] {
      QWidget* popup = QApplication::activePopupWidget();
      ASSERT_NE(popup, nullptr);
      shown = popup->geometry();
      hint = popup->sizeHint();
      popup->close();
    });
    QtMenuHost host;
    EXPECT_EQ(host.Popup(menu), std::nullopt);
    ASSERT_FALSE(shown.isNull());
    EXPECT_FALSE(shown.contains(row.pointer)) << shown.x() << "," << shown.y();
    EXPECT_TRUE(screen.contains(shown));
    const ScreenRect expected =
        PlaceMenu({{{screen.x(), screen.y(), screen.width(), screen.height()},
                    {screen.x(), screen.y(), screen.width(), screen.height()}}},
                  {row.pointer.x(), row.pointer.y()}, {hint.width(), hint.height()});
    EXPECT_EQ(shown, QRect(expected.left, expected.top, expected.width, expected.height));
  }
}

// A menu taller than the room above and below the pointer opens beside it, whole.
TEST(QtMenuPopupPlace, TallMenuOpensBesideThePointer) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  Menu menu{u"めいん", {}};
  for (std::int16_t i = 0; i < 80; ++i) menu.entries.push_back({u"ころぽん", i, u"フォルダ"});
  const QPoint pointer(screen.center().x(), screen.top() + screen.height() / 3);
  QCursor::setPos(pointer);
  QRect shown;
  QTimer::singleShot(0, [&] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    shown = popup->geometry();
    popup->close();
  });
  QtMenuHost host;
  EXPECT_EQ(host.Popup(menu), std::nullopt);
  ASSERT_FALSE(shown.isNull());
  EXPECT_FALSE(shown.contains(pointer)) << shown.y() << " " << shown.height();
  EXPECT_TRUE(screen.contains(shown)) << shown.y() << " " << shown.height();
}

}  // namespace
}  // namespace koropon
