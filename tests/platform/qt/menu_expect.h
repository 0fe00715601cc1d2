/*
 * Checks a built menu's actions in order against the model entries they came from. The QMenu
 * overload passes its action list to the other one, which compares what each action shows and maps
 * it back to a choice, with the entry's name, index and caption as the failure label.
 */
#pragma once
// A QMenu built from one of the core's menus, held against it action by action.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <string>

#include "platform/qt/qt_menu_host.h"
#include "platform/qt/qt_text.h"
#include "ports/menu_model.h"

namespace koropon::testing {

inline std::string Row(const MenuEntry& entry) {
  return ToQString(entry.name).toStdString() + "(" +
         (entry.index ? std::to_string(*entry.index) : std::string("-")) + ") " +
         ToQString(entry.caption).toStdString();
}

// Every action against the entry it was made from.
inline void ExpectMatches(const Menu& menu, const QList<QAction*>& actions) {
  // Unequal counts return here, before the loop could index past the shorter list.
  ASSERT_EQ(static_cast<std::size_t>(actions.size()), menu.entries.size());
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    const QAction* action = actions[static_cast<qsizetype>(i)];
    SCOPED_TRACE(Row(entry));
    EXPECT_EQ(action->isSeparator(), entry.IsSeparator());
    if (entry.IsSeparator()) {
      // A separator maps to no choice, and its caption and states are not compared.
      EXPECT_EQ(ChoiceForAction(menu, action), std::nullopt);
      continue;
    }
    EXPECT_EQ(action->text(), ToQString(entry.caption));
    EXPECT_EQ(action->isCheckable(), entry.checkable);
    EXPECT_EQ(action->isChecked(), entry.checked);
    EXPECT_EQ(action->isEnabled(), entry.enabled);
    EXPECT_EQ(ChoiceForAction(menu, action), (MenuChoice{entry.name, entry.index}));
  }
}

inline void ExpectMatches(const Menu& menu, const QMenu& built) {
  ExpectMatches(menu, built.actions());
}

}  // namespace koropon::testing
