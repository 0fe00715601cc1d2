#pragma once
// A menu in a small window of the program's own, where the program cannot pop a menu at the
// pointer: a Wayland session gives popups only to a parent surface, and a tray program has
// none. The window has no frame and a fixed size, so a tiling compositor (sway) floats it;
// the compositor places it. An entry chosen, Escape, a click elsewhere (the window loses the
// focus) or the window closed by the compositor ends it.
#include <optional>

#include "ports/menu_host.h"

namespace koropon {

class QtMenuWindow final : public MenuHost {
 public:
  // Like a popup menu, it returns once the window has gone: the chosen entry's command then
  // runs outside the window's own event loop.
  std::optional<MenuChoice> Popup(const Menu& menu) override;
};

}  // namespace koropon
