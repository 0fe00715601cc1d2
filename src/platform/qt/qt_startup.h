#pragma once
// The facts main() settles before the main window loads: where the program and its settings
// live.
#include <QString>

namespace koropon {

// The directory of the real executable, symbolic links resolved, without a trailing "/".
QString ProgramDirectory();

// `program_dir` when it is writable (a copy unpacked into the user's own folder keeps its
// settings beside it); otherwise $XDG_CONFIG_HOME/koropon-navi (default
// ~/.config/koropon-navi), created when missing.
QString SettingsDirectory(const QString& program_dir);

}  // namespace koropon
