#pragma once
// The facts main() settles before the main window loads: where the program and its settings
// live.
#include <QString>

#include "settings/settings_location.h"

namespace koropon {

// The directory of the real executable, symbolic links resolved, without a trailing "/".
QString ProgramDirectory();

// Where the settings live for a program in `program_dir`: beside it for a portable copy,
// else in $XDG_CONFIG_HOME/koropon-navi (default ~/.config/koropon-navi), created when
// missing, with `program_dir` to read an existing file from (ChooseSettingsPlace).
SettingsPlace SettingsPlaceFor(const QString& program_dir);

}  // namespace koropon
