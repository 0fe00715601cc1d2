#pragma once
// The program's command line: nothing (an ordinary start), the one menu that the running
// instance is to pop up at the pointer, the mark of a start at login, or a question about
// the program (its usage, its version) answered without starting it.
#include <optional>
#include <string>
#include <vector>

#include "ports/menu_model.h"

namespace koropon {

struct CommandLine {
  enum class Ask { Nothing, Help, Version };
  bool valid = true;                               // false: the usage is shown and the start ends
  std::optional<TrayMenu> request = std::nullopt;  // nothing: an ordinary start
  // Started by the session at login (an autostart entry): a notification area that comes
  // late is waited for without a word.
  bool autostart = false;
  Ask ask = Ask::Nothing;  // answered instead of a start
};

// The status of a start ended by a command line it does not understand.
inline constexpr int kUsageExitStatus = 2;

// `args` without the program's own name. `--folders`, `--settings`, `--autostart`, `--help`
// (or `-h`) and `--version`; with `windows_forms` also `/folders`, `/settings`,
// `/autostart`, `/help`, `/?` and `/version`, any of them in any letter case, as switches go
// there. At most one argument: two requests at once are no request.
CommandLine ParseCommandLine(const std::vector<std::u16string>& args, bool windows_forms);

// One line that says how the program is called.
std::u16string UsageText(bool windows_forms);

// What a start that ends at once says, and how it ends.
struct CommandReply {
  std::u16string text;  // without a final line break
  int status = 0;
  bool error = false;  // a complaint (standard error) rather than the answer asked for
};

// The reply to a command line that asks a question or is not understood; nothing when the
// start goes on.
std::optional<CommandReply> ReplyTo(const CommandLine& command, bool windows_forms);

}  // namespace koropon
