#pragma once
// The command line of the Linux build, as main() receives it.
#include <optional>
#include <string>
#include <vector>

#include "tray/command_line.h"

namespace koropon {

// argv without the program's own name, decoded as the system's text (UTF-8).
std::vector<std::u16string> CommandArguments(int argc, char** argv);

// What a start does with a command line it answers or cannot serve: the help or the version
// on stdout (status 0), the usage on stderr for one it does not understand (status 2).
// Nothing when the start goes on (a request on Wayland too: the menu comes in the program's
// own menu window there). Nothing else is touched before this.
std::optional<int> RefuseCommandLine(const CommandLine& command);

}  // namespace koropon
