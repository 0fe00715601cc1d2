#pragma once
// The facts main() settles before the main window loads: where the program and its settings
// live, and whether the desktop has a notification area at all.
#include <QString>

#include "platform/event_pump.h"

namespace koropon {

// The directory of the real executable, symbolic links resolved, without a trailing "/".
QString ProgramDirectory();

// `program_dir` when it is writable (a copy unpacked into the user's own folder keeps its
// settings beside it); otherwise $XDG_CONFIG_HOME/koropon-navi (default
// ~/.config/koropon-navi), created when missing.
QString SettingsDirectory(const QString& program_dir);

// Waits up to `timeout_ms` for a notification area to appear, handling events meanwhile
// (at login the panel may start after the program). True once one is there.
bool WaitForSystemTray(EventPump& pump, std::uint32_t timeout_ms);

}  // namespace koropon
