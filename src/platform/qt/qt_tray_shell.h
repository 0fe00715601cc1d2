#pragma once
// The tray's two menus as each kind of host offers them. On a status-notifier host the
// folder menu is the item's exported menu, drawn by the host, with the settings menu as its
// last submenu (for hosts that show the exported menu for every click); Activate, and
// SecondaryActivate (GNOME's middle click), pop the settings menu: at the pointer on X11,
// in the program's own menu window on Wayland. On an XEmbed tray both menus pop at the
// pointer. Menus and commands always start from a queued call, after the handler of the
// click or of the host's call has returned.
#include <QMenu>
#include <QObject>
#include <memory>

#include "ports/menu_model.h"
#include "ports/program_events.h"

namespace koropon {

// The caption of the settings submenu at the end of the exported menu.
inline constexpr char16_t kSettingsSubmenuCaption[] = u"せってい";

// False where a menu of the program's own cannot open at the pointer and comes in a window
// of its own instead (QtMenuWindow): on Wayland, which gives popups only to a parent surface.
bool CanPopupAtPointer();

class QtTrayShell {
 public:
  explicit QtTrayShell(ProgramEvents& program);
  QtTrayShell(const QtTrayShell&) = delete;
  QtTrayShell& operator=(const QtTrayShell&) = delete;

  // Pops up one of the two menus as a click on the icon does, from a queued call; it is
  // safe inside any event handler.
  void RequestMenu(TrayMenu which);
  // The folder menu with the settings submenu, for a status-notifier host to draw; made at
  // the first call (an XEmbed tray never needs it).
  QMenu& ExportedMenu();
  // Brings the exported menu up to the core's menus (captions, marks, greyed entries).
  void Refresh();

 private:
  void ConnectChoices(const Menu& menu, QMenu& built);

  ProgramEvents& program_;
  QObject queue_;  // the context of the queued calls
  std::unique_ptr<QMenu> exported_;
  std::unique_ptr<QMenu> settings_;
};

}  // namespace koropon
