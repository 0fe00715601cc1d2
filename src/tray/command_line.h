#pragma once
// The program's command line: nothing (an ordinary start), or the one menu that the running
// instance is to pop up at the pointer.
#include <optional>
#include <string>
#include <vector>

#include "tray/menu_model.h"

namespace koropon {

struct CommandLine {
  bool valid = true;                // false: the usage is shown and the start ends
  std::optional<TrayMenu> request;  // nothing: an ordinary start
};

// The status of a start ended by a command line it does not understand.
inline constexpr int kUsageExitStatus = 2;

// `args` without the program's own name. `--folders` and `--settings`; with `windows_forms`
// also `/folders` and `/settings`, any of them in any letter case, as switches go there.
// At most one argument: two requests at once are no request.
CommandLine ParseCommandLine(const std::vector<std::u16string>& args, bool windows_forms);

// One line that says how the program is called.
std::u16string UsageText(bool windows_forms);

}  // namespace koropon
