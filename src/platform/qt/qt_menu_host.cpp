#include "platform/qt/qt_menu_host.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QVariant>
#include <vector>

#include "platform/qt/qt_text.h"
#include "tray/menu_placement.h"
#include "tray/menus.h"

namespace koropon {

namespace {

// The form a menu's texts take, kept on the menu for its refreshes.
constexpr char kTextFormProperty[] = "koropon-text-form";

MenuTextForm TextFormOf(const QMenu& menu) {
  const QVariant form = menu.property(kTextFormProperty);
  return form.isValid() ? static_cast<MenuTextForm>(form.toInt()) : MenuTextForm::QtAction;
}

// The model's captions carry no mnemonics: an ampersand or underscore in a folder's name is
// shown as itself rather than underlining the next letter.
void SetFromEntry(QAction& action, const MenuEntry& entry, MenuTextForm form) {
  action.setText(ToQString(NativeMenuText(entry.caption, form)));
  action.setCheckable(entry.checkable);
  action.setChecked(entry.checkable && entry.checked);
  action.setEnabled(entry.enabled);
}

ScreenRect ToScreenRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

QPoint MenuPosition(QMenu& popup, const QPoint& pointer) {
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : QGuiApplication::screens())
    screens.push_back(
        {ToScreenRect(screen->geometry()), ToScreenRect(screen->availableGeometry())});
  // A kept menu may still carry the height it was cut to at its last popup.
  popup.setMaximumHeight(QWIDGETSIZE_MAX);
  popup.ensurePolished();
  const QSize size = popup.sizeHint();
  const ScreenRect place =
      PlaceMenu(screens, {pointer.x(), pointer.y()}, {size.width(), size.height()});
  // A menu cut to the room there scrolls.
  if (place.height < size.height()) popup.setMaximumHeight(place.height);
  return {place.left, place.top};
}

}  // namespace

void BuildQMenu(const Menu& menu, QMenu& target, MenuTextForm form) {
  target.setProperty(kTextFormProperty, static_cast<int>(form));
  for (std::size_t i = 0; i < menu.entries.size(); ++i) {
    const MenuEntry& entry = menu.entries[i];
    if (entry.IsSeparator()) {
      target.addSeparator();
      continue;
    }
    QAction* action = target.addAction(QString());
    SetFromEntry(*action, entry, form);
    action->setData(QVariant::fromValue(static_cast<qulonglong>(i)));
  }
}

void RefreshQMenu(const Menu& menu, QMenu& target) {
  const MenuTextForm form = TextFormOf(target);
  for (QAction* action : target.actions()) {
    bool ok = false;
    const qulonglong i = action->data().toULongLong(&ok);
    if (ok && !action->isSeparator() && i < menu.entries.size())
      SetFromEntry(*action, menu.entries[static_cast<std::size_t>(i)], form);
  }
}

std::optional<MenuChoice> ChoiceForAction(const Menu& menu, const QAction* action) {
  if (action == nullptr || action->isSeparator()) return std::nullopt;
  bool ok = false;
  const qulonglong i = action->data().toULongLong(&ok);
  if (!ok || i >= menu.entries.size()) return std::nullopt;
  const MenuEntry& entry = menu.entries[static_cast<std::size_t>(i)];
  return MenuChoice{entry.name, entry.index};
}

struct QtMenuHost::Kept {
  std::u16string name;
  std::vector<bool> separators;  // one per entry of the menu it was built from
  QMenu menu;
};

namespace {

std::vector<bool> SeparatorsOf(const Menu& menu) {
  std::vector<bool> separators;
  separators.reserve(menu.entries.size());
  for (const MenuEntry& entry : menu.entries) separators.push_back(entry.IsSeparator());
  return separators;
}

}  // namespace

QtMenuHost::QtMenuHost() = default;
QtMenuHost::~QtMenuHost() = default;

QMenu& QtMenuHost::MenuFor(const Menu& menu) {
  std::vector<bool> separators = SeparatorsOf(menu);
  for (const std::unique_ptr<Kept>& kept : kept_) {
    if (kept->name != menu.name) continue;
    if (kept->separators == separators) {
      RefreshQMenu(menu, kept->menu);
    } else {
      kept->menu.clear();
      BuildQMenu(menu, kept->menu);
      kept->separators = std::move(separators);
    }
    return kept->menu;
  }
  auto made = std::make_unique<Kept>();
  made->name = menu.name;
  made->separators = std::move(separators);
  BuildQMenu(menu, made->menu);
  kept_.push_back(std::move(made));
  return kept_.back()->menu;
}

std::optional<MenuChoice> QtMenuHost::Popup(const Menu& menu) {
  QMenu& popup = MenuFor(menu);
  // The whole menu fits where it is put, so Qt moves it nowhere, and the pointer stays
  // outside it: a second click on the icon closes it instead of choosing an entry.
  const QPoint at = MenuPosition(popup, QCursor::pos());
  // exec returns once the menu has closed, so the chosen command runs after it, outside
  // the menu's own event loop.
  return ChoiceForAction(menu, popup.exec(at));
}

}  // namespace koropon
