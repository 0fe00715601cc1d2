#pragma once
// The user's XDG base directories, read from the environment on every call.
#include <QString>

namespace koropon {

// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative (the XDG rules say a
// relative value is to be ignored).
QString XdgConfigHome();
// $XDG_DATA_HOME, or ~/.local/share, by the same rules.
QString XdgDataHome();

}  // namespace koropon
