#pragma once
// The command line of the Linux build, as main() receives it.
#include <optional>
#include <string>
#include <vector>

#include "tray/command_line.h"

namespace koropon {

// argv without the program's own name, decoded as the system's text (UTF-8).
std::vector<std::u16string> CommandArguments(int argc, char** argv);

// A Wayland session gives no program the pointer's position, so a menu cannot pop up there.
bool IsWaylandSession();

// What a start does with a command line it answers or cannot serve: the help or the version
// on stdout (status 0), the usage on stderr for one it does not understand (status 2), the
// Wayland refusal for a request there. Nothing when the start goes on. Nothing else is
// touched before this.
std::optional<int> RefuseCommandLine(const CommandLine& command);

}  // namespace koropon
