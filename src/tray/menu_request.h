#pragma once
// A request for one of the two menus, sent to the running instance by a second start with
// `--folders` or `--settings`. The choice of menu is all a request carries: no path, text or
// command ever comes with it. The instance pops the menu as a click on the icon does
// (MainWindow::PopupMenu): only while resident, and not while another popup is open.
#include <cstdint>
#include <optional>

#include "ports/menu_model.h"

namespace koropon {

class EventPump;
class InstanceLock;
class MenuChannel;

// The request as a number on the wire (the Windows build's message parameter); 0 is none,
// so a stray empty message asks for nothing.
std::uintptr_t MenuRequestCode(TrayMenu request);
std::optional<TrayMenu> MenuRequestFromCode(std::uintptr_t code);

// A running instance that holds the lock but has not opened its channel yet is still
// starting; it gets this long to open it. Several starts at once on a loaded machine (a
// shortcut pressed again while the program comes up) can take seconds each.
inline constexpr std::uint32_t kHandOverBudgetMs = 10000;

// What a start with a request does before anything else: hands the request to the running
// instance (true: this process ends, having counted and written nothing), or claims the
// instance lock so that this start becomes the instance and pops the menu itself (false),
// also when the instance that held it ends before it answers. False too when an instance
// holds the lock but never answers: the start then goes on as a plain second start, which
// is refused as usual.
bool HandOverMenuRequest(TrayMenu request, MenuChannel& channel, InstanceLock& lock,
                         EventPump& pump, std::uint32_t budget_ms = kHandOverBudgetMs);

}  // namespace koropon
