#pragma once
// The core's menus as QMenus, popped up at the pointer.
#include <QMenu>
#include <optional>

#include "platform/menu_host.h"
#include "tray/menus.h"

namespace koropon {

// Fills `target` (expected empty) with one action per entry of `menu`: separators, check
// marks and enabled states as the model gives them, the captions as texts of `form` (a menu
// that Qt exports to a status-notifier host takes QtExported). Each action remembers its
// entry.
void BuildQMenu(const Menu& menu, QMenu& target, MenuTextForm form = MenuTextForm::QtAction);

// Brings the actions BuildQMenu made from an earlier state of `menu` up to its captions,
// check marks and enabled states, in place: a host that shows the menu keeps its items.
void RefreshQMenu(const Menu& menu, QMenu& target);

// The entry behind an action that BuildQMenu made from `menu`; nothing for a separator, a
// null action or an action from elsewhere.
std::optional<MenuChoice> ChoiceForAction(const Menu& menu, const QAction* action);

class QtMenuHost final : public MenuHost {
 public:
  std::optional<MenuChoice> Popup(const Menu& menu) override;
};

}  // namespace koropon
