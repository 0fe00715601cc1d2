#pragma once
// The two tray menus as data. Adapters build their native menus from this and report a
// click back as a MenuChoice (entry name, index).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace koropon {

struct MenuEntry {
  std::u16string name;                // the entry's name; members of a menu array share it
  std::optional<std::int16_t> index;  // the member's index in its menu array
  std::u16string caption;             // "-" is a separator line
  bool checkable = false;
  bool checked = false;
  bool enabled = true;

  bool IsSeparator() const { return caption == u"-"; }
};

struct Menu {
  std::u16string name;  // めいん or めにゅー
  std::vector<MenuEntry> entries;
};

// Which of the two menus: the folder menu or the settings menu.
enum class TrayMenu { Folder, Settings };

struct MenuChoice {
  std::u16string name;
  std::optional<std::int16_t> index;

  friend bool operator==(const MenuChoice&, const MenuChoice&) = default;
};

}  // namespace koropon
