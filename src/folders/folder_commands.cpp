#include "folders/folder_commands.h"

#include "folders/open_target.h"
#include "tray/menus.h"

namespace koropon {

namespace {

constexpr char16_t kReadmeName[] = u"お読み.txt";
constexpr std::int32_t kBusyMilliseconds = 1000;

}  // namespace

FolderCommands::FolderCommands(const AppContext& app, SettingsStore& store, Ports ports)
    : app_(app), store_(store), ports_(ports) {}

void FolderCommands::OpenFolder(std::int16_t index, const OptionMarks& marks) {
  if (index < 0 || index >= kFolderCount) return;
  if (!tray_released_) ports_.tray.Modify(TrayImage::Busy);
  // The table reads the clipboard before the copy step below can replace it.
  const FolderPaths paths = BuildFolderPaths();
  const std::u16string& path = paths[static_cast<std::size_t>(index)];
  bool open = true;
  if (marks.copy_path) {
    ports_.clipboard.SetText(path);
    open = marks.always_open;
  }
  const std::u16string target = FolderToOpen(path, app_.separator);
  if (open && MayOpenFolder(target, app_.separator, ports_.files))
    ports_.shell.Execute(marks.explorer ? ShellVerb::Explore : ShellVerb::Default, target);
  WaitMilliseconds(ports_.pump, kBusyMilliseconds);
  // Exit may have come during the pause; the icon is then gone and stays gone.
  if (!tray_released_) ports_.tray.Modify(TrayImage::Normal);
}

void FolderCommands::OpenShellFolder(std::int16_t index) {
  if (index == kShellFolderControlPanel || index == kShellFolderRecycleBin)
    ports_.shell.OpenShellFolder(index);
}

void FolderCommands::OpenHelp() {
  ports_.shell.Execute(ShellVerb::Default, app_.program_dir + app_.separator + kReadmeName);
}

}  // namespace koropon
