#pragma once
// The user's XDG base directories, read from the environment on every call.
#include <QString>

namespace koropon {

// $HOME when it is an absolute path other than /, else the home of the user's passwd
// entry by the same rule; empty when neither is one.
QString HomeDirectory();
// $XDG_CONFIG_HOME, or ~/.config when it is unset, empty or relative (the XDG rules say a
// relative value is to be ignored); empty when there is no home either.
QString XdgConfigHome();
// $XDG_DATA_HOME, or ~/.local/share, by the same rules.
QString XdgDataHome();

}  // namespace koropon
