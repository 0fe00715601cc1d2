#include "platform/win32/win32_menu_host.h"

#include "platform/win32/win32_text.h"

namespace koropon {

std::u16string MenuItemText(const std::u16string& caption) {
  std::u16string text;
  text.reserve(caption.size());
  for (const char16_t c : caption) {
    text += c;
    if (c == u'&') text += u'&';
  }
  return text;
}

NativeMenu::NativeMenu(const Menu& menu) : handle_(CreatePopupMenu()) {
  choices_.reserve(menu.entries.size());
  for (const MenuEntry& entry : menu.entries) {
    if (entry.IsSeparator()) {
      AppendMenuW(handle_, MF_SEPARATOR, 0, nullptr);
      choices_.emplace_back();
      continue;
    }
    const UINT command = static_cast<UINT>(choices_.size() + 1);
    UINT flags = MF_STRING;
    if (entry.checked) flags |= MF_CHECKED;
    if (!entry.enabled) flags |= MF_GRAYED;
    AppendMenuW(handle_, flags, command, Wide(MenuItemText(entry.caption)));
    choices_.emplace_back(MenuChoice{entry.name, entry.index});
  }
}

NativeMenu::~NativeMenu() { DestroyMenu(handle_); }

std::optional<MenuChoice> NativeMenu::ChoiceFor(UINT command) const {
  if (command == 0 || command > choices_.size()) return std::nullopt;
  return choices_[command - 1];
}

std::optional<MenuChoice> Win32MenuHost::Popup(const Menu& menu) {
  const NativeMenu native(menu);
  POINT pointer{};
  GetCursorPos(&pointer);
  const HWND before = GetForegroundWindow();
  // A popup menu of a window that is not in the foreground stays open when the user clicks
  // elsewhere or presses Esc.
  SetForegroundWindow(owner_);
  // The command comes back as the result rather than as WM_COMMAND, so the click is routed
  // by the caller, after the menu has closed.
  const BOOL command = TrackPopupMenu(
      native.Handle(), TPM_CENTERALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pointer.x,
      pointer.y, 0, owner_, nullptr);
  // Lets the taskbar see the menu end, so that the next click on the icon opens a menu again.
  PostMessageW(owner_, WM_NULL, 0, 0);
  // The hidden window took the keyboard for the menu: a window of this program that had it
  // (the about window) gets it back, or its Esc and Enter would reach no one.
  if (before != nullptr && before != owner_ && GetForegroundWindow() == owner_ &&
      IsWindowVisible(before) && GetWindowThreadProcessId(before, nullptr) == GetCurrentThreadId())
    SetForegroundWindow(before);
  return native.ChoiceFor(static_cast<UINT>(command));
}

}  // namespace koropon
