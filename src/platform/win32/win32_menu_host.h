#pragma once
// The core's menus as native popup menus.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/win32_api.h"
#include "ports/menu_host.h"
#include "ports/menu_model.h"

namespace koropon {

// A caption as a menu item's text: "&" marks an access key there and a tab aligns, and a
// folder named "R&D" must show as itself.
std::u16string MenuItemText(const std::u16string& caption);

// A popup menu built from one of the core's menus, destroyed with this object. An entry's
// command id is its position plus one, so that 0 stays "nothing chosen".
class NativeMenu {
 public:
  explicit NativeMenu(const Menu& menu);
  ~NativeMenu();
  NativeMenu(const NativeMenu&) = delete;
  NativeMenu& operator=(const NativeMenu&) = delete;

  HMENU Handle() const { return handle_; }
  // The entry behind a command id; nothing for 0, a separator or an unknown id.
  std::optional<MenuChoice> ChoiceFor(UINT command) const;

 private:
  HMENU handle_;
  std::vector<std::optional<MenuChoice>> choices_;  // by position
};

class Win32MenuHost : public MenuHost {
 public:
  // `owner` is the hidden main window.
  explicit Win32MenuHost(HWND owner) : owner_(owner) {}
  // The main window made anew (the shell took the old one with it).
  void SetOwner(HWND owner) { owner_ = owner; }
  // The program's window that lent the keyboard to the shell for a click on the icon, if
  // any: it gets it back when the menu closes.
  void SetKeyboardLender(std::function<HWND()> lender) { lender_ = std::move(lender); }
  std::optional<MenuChoice> Popup(const Menu& menu) override;

 private:
  HWND owner_;
  std::function<HWND()> lender_;
};

}  // namespace koropon
