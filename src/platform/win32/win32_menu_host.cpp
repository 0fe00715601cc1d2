#include "platform/win32/win32_menu_host.h"

#include <vector>

#include "platform/win32/win32_shell_watch.h"
#include "platform/win32/win32_text.h"
#include "tray/menu_placement.h"
#include "tray/menus.h"

namespace koropon {

namespace {

ScreenRect ToScreenRect(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM screens) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info))
    reinterpret_cast<std::vector<ScreenArea>*>(screens)->push_back(
        {ToScreenRect(info.rcMonitor), ToScreenRect(info.rcWork)});
  return TRUE;
}

// Puts the popup's own window where the placement rule says, once its size is known: the
// system would shift a menu that does not fit below up over the pointer (Wine ignores the
// excluded rectangle). The menu window is caught as it is made, on this thread, while one
// popup runs; a hook procedure has no other way to reach its popup's state.
class MenuWindowPlacer {
 public:
  explicit MenuWindowPlacer(POINT pointer) : pointer_{pointer.x, pointer.y} {
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screens_));
    active_ = this;
    hook_ = SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId());
  }
  ~MenuWindowPlacer() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (menu_ != nullptr && IsWindow(menu_) &&
        GetWindowLongPtrW(menu_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(Procedure))
      SetWindowLongPtrW(menu_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    active_ = nullptr;
  }
  MenuWindowPlacer(const MenuWindowPlacer&) = delete;
  MenuWindowPlacer& operator=(const MenuWindowPlacer&) = delete;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    MenuWindowPlacer* self = active_;
    if (code == HCBT_CREATEWND && self != nullptr && self->menu_ == nullptr) {
      const HWND window = reinterpret_cast<HWND>(wparam);
      wchar_t name[16] = {};
      if (GetClassNameW(window, name, 16) > 0 && lstrcmpW(name, L"#32768") == 0) {
        self->menu_ = window;
        self->original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Procedure)));
      }
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    MenuWindowPlacer* self = active_;
    if (self == nullptr || window != self->menu_)
      return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_WINDOWPOSCHANGING) {
      auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
      if ((position->flags & SWP_NOMOVE) == 0) {
        MenuSize size{position->cx, position->cy};
        if ((position->flags & SWP_NOSIZE) != 0) {
          RECT now{};
          GetWindowRect(window, &now);
          size = {now.right - now.left, now.bottom - now.top};
        }
        if (size.width > 0 && size.height > 0) {
          const ScreenRect place = PlaceMenu(self->screens_, self->pointer_, size);
          position->x = place.left;
          position->y = place.top;
        }
      }
    }
    const WNDPROC original = self->original_;
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      self->menu_ = nullptr;
    }
    return CallWindowProcW(original, window, message, wparam, lparam);
  }

  static inline thread_local MenuWindowPlacer* active_ = nullptr;
  ScreenPoint pointer_;
  std::vector<ScreenArea> screens_;
  HHOOK hook_ = nullptr;
  HWND menu_ = nullptr;
  WNDPROC original_ = nullptr;
};

}  // namespace

std::u16string MenuItemText(const std::u16string& caption) {
  return NativeMenuText(caption, MenuTextForm::Win32Item);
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
  const MenuWindowPlacer placer(pointer);
  // The command comes back as the result rather than as WM_COMMAND, so the click is routed
  // by the caller, after the menu has closed.
  // Centred across on the pointer and just below it; the placer moves it above where it
  // does not fit. Should the menu window escape the placer, the system still keeps it clear
  // of the excluded rectangle, the pointer's pixel (TPM_VERTICAL). A second click on the
  // icon then lands outside the menu and closes it instead of choosing an entry.
  TPMPARAMS params{};
  params.cbSize = sizeof(params);
  params.rcExclude = {pointer.x, pointer.y, pointer.x + 1, pointer.y + 1};
  const BOOL command = TrackPopupMenuEx(
      native.Handle(),
      TPM_CENTERALIGN | TPM_TOPALIGN | TPM_VERTICAL | TPM_LEFTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
      pointer.x, pointer.y + 1, owner_, &params);
  // Lets the taskbar see the menu end, so that the next click on the icon opens a menu again.
  PostMessageW(owner_, WM_NULL, 0, 0);
  // The hidden window took the keyboard for the menu: a window of this program that had it
  // (the about window) gets it back, or its Esc and Enter would reach no one. The click on
  // the icon has mostly given it to the shell already, which then stands as `before`.
  const bool ours = before != nullptr && before != owner_ &&
                    GetWindowThreadProcessId(before, nullptr) == GetCurrentThreadId();
  // On a slow machine the shell may take the foreground only after the popup began, or
  // keep it past the menu's end: the keyboard goes back unless another program has it.
  const bool from_tray = before == nullptr || OfTrayHost(before);
  const HWND back = ours ? before : lender_ && from_tray ? lender_() : nullptr;
  const HWND now = GetForegroundWindow();
  if (back != nullptr && IsWindowVisible(back) &&
      (now == owner_ || now == nullptr || OfTrayHost(now)))
    SetForegroundWindow(back);
  return native.ChoiceFor(static_cast<UINT>(command));
}

}  // namespace koropon
