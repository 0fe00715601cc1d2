#pragma once
// Pops up one of the core's menus as a native popup menu at the pointer.
#include <optional>

#include "ports/menu_model.h"

namespace koropon {

class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Builds the native menu from `menu` (captions, check marks, separators, enabled state),
  // shows it at the pointer and returns the chosen entry, or nothing when it was dismissed.
  virtual std::optional<MenuChoice> Popup(const Menu& menu) = 0;
};

}  // namespace koropon
