#pragma once
// The core's menus as QMenus, popped up at the pointer.
#include <QMenu>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ports/menu_host.h"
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

// Each menu's QMenu, with its native window, is made at its first popup and kept: a later
// popup brings its entries up to date in place instead of building a window again.
class QtMenuHost final : public MenuHost {
 public:
  QtMenuHost();
  ~QtMenuHost() override;
  std::optional<MenuChoice> Popup(const Menu& menu) override;

 private:
  struct Kept;
  // The QMenu for `menu`, up to date: refreshed when its entries are those it was built
  // from, built anew when they are not (another count, or separators elsewhere).
  QMenu& MenuFor(const Menu& menu);

  std::vector<std::unique_ptr<Kept>> kept_;
};

}  // namespace koropon
