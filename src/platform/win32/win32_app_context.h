#pragma once
// The application object of the Windows build.
#include <string>

#include "tray/application.h"

namespace koropon {

// The directory of the running executable, without a trailing `\` except for a root.
std::u16string ProgramDirectory();

// The program directory holds the settings file; `\` separates paths.
AppContext MakeAppContext();

}  // namespace koropon
