// The tray's menus as a status-notifier host gets them: the exported menu is the folder
// menu with the settings menu as its last submenu, it follows the core's captions, marks and
// greyed entries, and every command (a host's click, a popup asked for) runs from a queued
// call after the caller has returned.
#include "platform/qt/qt_tray_shell.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "fakes/test_program.h"
#include "platform/qt/menu_expect.h"
#include "platform/qt/qt_text.h"
#include "tray/menus.h"

namespace koropon {
namespace {

using testing::ExpectMatches;
using testing::TestProgram;

// The action of the exported menu (or of its settings submenu) with this caption.
QAction* Action(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
    if (action->menu() != nullptr)
      if (QAction* inner = Action(*action->menu(), text)) return inner;
  }
  return nullptr;
}

QMenu& SettingsSubmenu(QtTrayShell& shell) {
  return *shell.ExportedMenu().actions().last()->menu();
}

void RunQueuedCalls() { QCoreApplication::processEvents(); }

class QtTrayShellTest : public ::testing::Test {
 protected:
  // As the program starts: the load, then the icon docking on a status-notifier host,
  // which makes the exported menu.
  void Load() {
    program.window.Load();
    shell.ExportedMenu();
    program.fakes.log.Clear();
  }

  TestProgram program{u'/'};
  QtTrayShell shell{program.events};
};

TEST_F(QtTrayShellTest, ExportedMenuIsTheFolderMenuThenTheSettingsSubmenu) {
  program.fakes.Store(u"フォルダ", u"カスタム3", u"/home/user/写真");
  program.fakes.Store(u"フォルダ", u"フルパスをコピー", u"True");
  program.fakes.folders.absent = {KnownFolder::Favorites};
  Load();

  const QList<QAction*> actions = shell.ExportedMenu().actions();
  const Menu& folder_menu = program.window.FolderMenu();
  ASSERT_EQ(static_cast<std::size_t>(actions.size()), folder_menu.entries.size() + 2);
  ExpectMatches(folder_menu, actions.mid(0, static_cast<qsizetype>(folder_menu.entries.size())));
  EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
  QAction* submenu = actions.last();
  ASSERT_NE(submenu->menu(), nullptr);
  EXPECT_EQ(submenu->text(), QStringLiteral("せってい"));
  EXPECT_EQ(ChoiceForAction(folder_menu, submenu), std::nullopt);
  ExpectMatches(program.window.SettingsMenu(), *submenu->menu());
}

TEST_F(QtTrayShellTest, HostsClickRunsAfterItsHandlerAndTheMenuFollows) {
  Load();
  QAction* toggle = Action(shell.ExportedMenu(), QStringLiteral("エクスプローラで開く"));
  ASSERT_NE(toggle, nullptr);

  toggle->trigger();
  // Still inside the host's call: nothing has run yet.
  EXPECT_FALSE(program.window.Marks().explorer);
  EXPECT_EQ(program.fakes.Stored(u"フォルダ", u"エクスプローラ"), std::nullopt);
  RunQueuedCalls();
  EXPECT_TRUE(program.window.Marks().explorer);
  EXPECT_EQ(program.fakes.Stored(u"フォルダ", u"エクスプローラ"), u"True");
  EXPECT_TRUE(toggle->isChecked());

  // Qt flips a checkable action by itself on a click; the mark is the core's all the same.
  toggle->trigger();
  RunQueuedCalls();
  EXPECT_FALSE(program.window.Marks().explorer);
  EXPECT_FALSE(toggle->isChecked());
  ExpectMatches(program.window.SettingsMenu(), SettingsSubmenu(shell));
}

TEST_F(QtTrayShellTest, CustomFolderChosenFromTheSubmenuRenamesBothEntries) {
  Load();
  program.fakes.picker.answers = {u"/srv/共有"};
  QAction* choose = Action(shell.ExportedMenu(), QStringLiteral("任意フォルダ2[設定/変更]"));
  ASSERT_NE(choose, nullptr);
  choose->trigger();
  RunQueuedCalls();

  EXPECT_EQ(choose->text(), QStringLiteral("共有[設定/変更]"));
  EXPECT_NE(Action(shell.ExportedMenu(), QStringLiteral("共有[任意設定]")), nullptr);
  ExpectMatches(program.window.SettingsMenu(), SettingsSubmenu(shell));
}

TEST_F(QtTrayShellTest, AboutToShowBringsTheMenuUpToTheCore) {
  Load();
  // A change the menu did not see: the settings menu's popup toggled an option.
  program.fakes.menus.answers = {MenuChoice{kEntryAlwaysOpen, std::nullopt}};
  program.window.PopupMenu(TrayMenu::Settings);
  ASSERT_TRUE(program.window.Marks().always_open);

  emit shell.ExportedMenu().aboutToShow();
  EXPECT_TRUE(Action(shell.ExportedMenu(), QStringLiteral("いつでもフォルダを開く"))->isChecked());
}

TEST_F(QtTrayShellTest, RequestedMenuPopsAfterTheCallerReturns) {
  Load();
  program.fakes.menus.answers = {MenuChoice{kEntryCopyPath, std::nullopt}};
  shell.RequestMenu(TrayMenu::Settings);
  EXPECT_EQ(program.fakes.log.Count("menus.popup"), 0);
  RunQueuedCalls();
  EXPECT_EQ(program.fakes.log.Matching({"menus.popup"}),
            std::vector<std::string>{"menus.popup めにゅー"});
  // The exported menu shows what the popup's command changed.
  EXPECT_TRUE(Action(shell.ExportedMenu(), QStringLiteral("フルパスをコピー"))->isChecked());

  shell.RequestMenu(TrayMenu::Folder);
  RunQueuedCalls();
  EXPECT_EQ(program.fakes.log.Matching({"menus.popup"}).back(), "menus.popup めいん");
}

TEST_F(QtTrayShellTest, ExitFromTheExportedMenuEndsAfterTheHostsCall) {
  Load();
  Action(shell.ExportedMenu(), QStringLiteral("終了"))->trigger();
  EXPECT_EQ(program.window.State(), MainState::Resident);
  RunQueuedCalls();
  EXPECT_EQ(program.window.State(), MainState::Ended);
  EXPECT_EQ(program.fakes.log.Matching({"tray.delete", "lifetime.quit"}),
            (std::vector<std::string>{"tray.delete", "lifetime.quit"}));
  // A click that was still on its way runs nothing.
  Action(shell.ExportedMenu(), QStringLiteral("Systemフォルダ"))->trigger();
  RunQueuedCalls();
  EXPECT_EQ(program.fakes.log.Count("shell."), 0);
}

TEST_F(QtTrayShellTest, GreyedEntryStaysGreyAndRunsNothing) {
  program.fakes.folders.absent = {KnownFolder::Favorites};
  Load();
  QAction* favourites = Action(shell.ExportedMenu(), QStringLiteral("おきにいり"));
  ASSERT_NE(favourites, nullptr);
  EXPECT_FALSE(favourites->isEnabled());
  favourites->trigger();  // a disabled action ignores it, as a host's click would be
  RunQueuedCalls();
  EXPECT_EQ(program.fakes.log.Count("tray.modify"), 0);
}

}  // namespace
}  // namespace koropon
