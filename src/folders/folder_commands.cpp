#include "folders/folder_commands.h"

#include "folders/clipboard_rule.h"
#include "folders/open_target.h"
#include "folders/pause.h"
#include "ports/log.h"
#include "text/path_text.h"
#include "tray/menus.h"

namespace koropon {

namespace {

constexpr char16_t kReadmeName[] = u"お読み.txt";
constexpr std::int32_t kBusyMilliseconds = 1000;

// Why nothing opened, said at the tray icon; the path follows on a line of its own.
constexpr char16_t kNoFolderMessage[] = u"開くフォルダがありません。";
constexpr char16_t kNotFoundMessage[] = u"次のフォルダが見つかりません。";
constexpr char16_t kNoAnswerMessage[] = u"次のフォルダが応答しません。";
// A notification names the path, but a megabyte from the clipboard is no message.
constexpr std::size_t kNotifiedPathLimit = 120;

// The refusal as the log says it; the balloon is gone after exit, the log line is not.
void LogRefusal(const std::u16string& path, FolderAnswer answer) {
  if (path.empty()) {
    LogFailure(LogArea::Folders, u"not opened: no folder");
    return;
  }
  const char16_t* why = answer == FolderAnswer::NoAnswer ? u"not opened, no answer in time: "
                                                         : u"not opened, no such folder: ";
  LogFailure(LogArea::Folders, why + Shortened(path, kNotifiedPathLimit));
}

}  // namespace

bool FolderCommands::IsPathToCopy(std::int16_t index, const std::u16string& path) const {
  if (path.empty()) return false;
  // The clipboard entry is a folder made from whatever text was copied (a web address, a
  // sentence): unless that made an absolute path, the text copied stays.
  if (index == kClipboardFolderIndex)
    return IsAbsolutePath(FolderToOpen(path, app_.separator), app_.separator);
  return true;
}

std::u16string RefusalMessage(const std::u16string& path, FolderAnswer answer) {
  if (path.empty()) return kNoFolderMessage;
  return std::u16string(answer == FolderAnswer::NoAnswer ? kNoAnswerMessage : kNotFoundMessage) +
         u"\n" + Shortened(path, kNotifiedPathLimit);
}

// The folder table: the paths of the folder menu's entries, built afresh for every click.
FolderPaths FolderCommands::BuildFolderPaths(
    std::int16_t chosen, const std::function<void(const std::u16string&)>& on_chosen) {
  FolderPaths paths;
  for (const FolderEntry& entry : kFolderEntries) {
    std::u16string& path = paths[static_cast<std::size_t>(entry.index)];
    switch (entry.source) {
      case FolderSource::Windows:
        path = ports_.folders.WindowsFolder();
        break;
      case FolderSource::System:
        path = ports_.folders.SystemFolder();
        break;
      case FolderSource::Temp:
        path = ports_.folders.TempFolder();
        break;
      case FolderSource::Special:
        path = ports_.folders.SpecialFolder(entry.special);
        break;
      case FolderSource::Custom:
        path = store_.ReadIniString(kSectionFolders, CustomFolderKey(entry.custom), u"");
        break;
      case FolderSource::Program:
        path = app_.program_dir;
        break;
      case FolderSource::Clipboard:
        if (chosen == entry.index)
          path = ClipboardFolder(ports_.clipboard.GetText(), app_.separator);
        break;
    }
    if (entry.index == chosen && on_chosen) on_chosen(path);
  }
  return paths;
}

FolderCommands::FolderCommands(const AppContext& app, SettingsStore& store, Ports ports)
    : app_(app), store_(store), ports_(ports) {}

void FolderCommands::OpenFolder(std::int16_t index, const OptionMarks& marks) {
  if (index < 0 || index >= kFolderCount) return;
  if (!tray_released_) ports_.tray.Modify(TrayImage::Busy);
  const bool open = !marks.copy_path || marks.always_open;
  // Only an absolute path naming an existing folder reaches the shell; the check runs off
  // this thread, and a folder that does not answer in time counts as not found. Its
  // question goes out as soon as the chosen entry's path is known, and is answered while
  // the rest of the table is made.
  std::u16string target;
  std::unique_ptr<FileSystem::Question> question;
  // The table reads the clipboard before the copy step below can replace it.
  const FolderPaths paths = BuildFolderPaths(index, [&](const std::u16string& chosen) {
    target = FolderToOpen(chosen, app_.separator);
    if (open && IsAbsolutePath(target, app_.separator))
      question = ports_.files.SendQuestion(target);
  });
  const std::u16string& path = paths[static_cast<std::size_t>(index)];
  // The user's clipboard is replaced only by a path: an entry with no folder leaves it as it
  // was.
  if (marks.copy_path && IsPathToCopy(index, path)) ports_.clipboard.SetText(path);
  if (open) {
    const FolderAnswer answer = IsAbsolutePath(target, app_.separator)
                                    ? CheckFolder(ports_.files, ports_.pump, target,
                                                  kFolderCheckBudgetMs, std::move(question))
                                    : FolderAnswer::NotFolder;
    if (answer == FolderAnswer::Folder) {
      ports_.shell.Execute(marks.explorer ? ShellVerb::Explore : ShellVerb::Default, target);
    } else {
      LogRefusal(target, answer);
      if (!tray_released_) ports_.tray.Notify(app_.title, RefusalMessage(target, answer));
    }
  }
  WaitMilliseconds(ports_.pump, kBusyMilliseconds);
  // Exit may have come during the pause; the icon is then gone and stays gone.
  if (!tray_released_) ports_.tray.Modify(TrayImage::Normal);
}

void FolderCommands::OpenShellFolder(std::int16_t index) {
  if (index == kShellFolderControlPanel) ports_.shell.OpenShellFolder(ShellFolder::ControlPanel);
  if (index == kShellFolderRecycleBin) ports_.shell.OpenShellFolder(ShellFolder::RecycleBin);
}

void FolderCommands::OpenHelp() {
  ports_.shell.Execute(ShellVerb::Default, app_.program_dir + app_.separator + kReadmeName);
}

}  // namespace koropon
