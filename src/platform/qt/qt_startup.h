#pragma once
// The facts main() settles before the main window loads: where the program and its settings
// live.
#include <QString>
#include <optional>

#include "platform/qt/posix_disk.h"
#include "settings/file_profile.h"
#include "settings/settings_location.h"
#include "tray/application.h"

namespace koropon {

// The directory of the real executable, symbolic links resolved, without a trailing "/".
QString ProgramDirectory();

// Where the settings live for a program in `program_dir`: beside it for a portable copy,
// else in $XDG_CONFIG_HOME/koropon-navi (default ~/.config/koropon-navi), created when
// missing, with `program_dir` to read an existing file from (ChooseSettingsPlace).
SettingsPlace SettingsPlaceFor(const QString& program_dir);

// The program's context for a program in `program_dir` whose settings live at `place`.
AppContext ProgramContext(const QString& program_dir, const SettingsPlace& place);

// The settings file's profile as the program reads and writes it. A settings file beside an
// installed program is read until its first write moves it into the user's own folder.
class ProgramProfile {
 public:
  ProgramProfile(const AppContext& context, const SettingsPlace& place);
  ProgramProfile(const ProgramProfile&) = delete;
  ProgramProfile& operator=(const ProgramProfile&) = delete;

  Profile& Get() { return carried_ ? static_cast<Profile&>(*carried_) : file_; }

 private:
  PosixDisk disk_;
  FileProfile file_{disk_};
  std::optional<CarryOverProfile> carried_;
};

}  // namespace koropon
