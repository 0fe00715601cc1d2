#include "tray/main_window.h"

#include <string>
#include <utility>

#include "ports/log.h"
#include "tray/menus.h"

namespace koropon {

namespace {

constexpr char16_t kSecondInstanceMessage[] = u"は、二重起動できません";
constexpr std::int16_t kMaxLaunchCount = 32767;
// Said at the icon when a toggle's write gave up on a settings file that another program
// kept saving; the file's path follows on a line of its own.
constexpr char16_t kToggleNotStoredMessage[] =
    u"ほかのプログラムが設定ファイルを保存中のため、設定を変更できませんでした。";

}  // namespace

MainWindow::MainWindow(AppContext app, Ports ports)
    : app_(std::move(app)),
      ports_(ports),
      store_(ports_.profile, {app_.settings_dir, app_.title, app_.separator}),
      folders_(app_, store_, ports_),
      custom_folders_(store_, ports_.picker),
      folder_menu_(MakeFolderMenu()),
      settings_menu_(MakeSettingsMenu()) {}

bool MainWindow::Load(LaunchCount count) {
  if (state_ != MainState::Starting) return state_ == MainState::Resident;
  // The captions come first, so a refused second instance has read the file but changed
  // nothing in it.
  ApplyCustomCaptions();
  GreyAbsentFolders();
  if (!ports_.instance.Acquire()) {
    // A lock that could not be made is no second instance: say what went wrong instead.
    const std::u16string failure = ports_.instance.Failure();
    ports_.message_box.Show(failure.empty() ? app_.title + kSecondInstanceMessage : failure,
                            app_.title);
    state_ = MainState::Ended;
    return false;
  }
  if (count == LaunchCount::AtLoad) {
    CountLaunch();
  } else {
    launch_pending_ = true;
  }
  RestoreMarks();
  // Last, so that no tray notification can arrive before the menus are ready.
  ports_.tray.Add(TrayImage::Normal, kTrayTip);
  state_ = MainState::Resident;
  return true;
}

void MainWindow::ApplyCustomCaptions() {
  for (int n = 1; n <= kCustomFolderCount; ++n) {
    const std::u16string path = store_.ReadIniString(kSectionFolders, CustomFolderKey(n), u"");
    ApplyCaptionRule(folder_menu_, settings_menu_, n, path, app_.separator);
  }
}

const Menu& MainWindow::RefreshFolderMenu() {
  GreyAbsentFolders();
  return folder_menu_;
}

void MainWindow::GreyAbsentFolders() {
  for (const FolderEntry& folder : kFolderEntries) {
    if (!folder.greyable) continue;
    if (MenuEntry* entry = FindEntry(folder_menu_, kEntryFolder, folder.index))
      entry->enabled = ports_.folders.HasSpecialFolder(folder.special);
  }
}

void MainWindow::CountLaunch() {
  const std::int16_t count = store_.ReadIniInteger(kSectionData, kKeyLaunchCount, 0);
  // The counter is 16 bits wide: at its top it stays where it is rather than wrapping.
  if (count >= kMaxLaunchCount) return;
  store_.WriteIniInteger(kSectionData, kKeyLaunchCount, static_cast<std::int16_t>(count + 1));
}

void MainWindow::CountPendingLaunch() {
  if (!launch_pending_) return;
  launch_pending_ = false;
  CountLaunch();
}

void MainWindow::RestoreMarks() {
  for (const CommandRow& row : kCommandTable) {
    if (row.option_key == nullptr) continue;
    if (MenuEntry* entry = FindEntry(settings_menu_, row.name))
      entry->checked = store_.ReadIniBoolean(kSectionFolders, row.option_key, false);
  }
}

OptionMarks MainWindow::Marks() const {
  OptionMarks marks;
  for (const CommandRow& row : kCommandTable) {
    if (row.mark == nullptr) continue;
    const MenuEntry* entry = FindEntry(settings_menu_, row.name);
    marks.*row.mark = entry != nullptr && entry->checked;
  }
  return marks;
}

void MainWindow::Route(const MenuChoice& choice) {
  if (state_ != MainState::Resident) return;
  // Before the command: the about window shows the count, and a write of another value
  // must not put its section before the count's in a new file.
  CountPendingLaunch();
  MenuEntry* entry = FindEntry(folder_menu_, choice.name, choice.index);
  if (entry == nullptr) entry = FindEntry(settings_menu_, choice.name, choice.index);
  const CommandRow* row = FindCommand(choice.name);
  if (entry == nullptr || row == nullptr) {
    // The menus are built from the table, so an adapter reported a pair no menu has.
    const std::string index = choice.index ? std::to_string(*choice.index) : "none";
    LogFailure(LogArea::Menus, u"no menu entry " + choice.name + u" at index " +
                                   std::u16string(index.begin(), index.end()));
    return;
  }
  if (!entry->enabled) return;

  const std::int16_t index = choice.index.value_or(0);
  switch (row->command) {
    case Command::None:
      return;
    case Command::OpenFolder:
      folders_.OpenFolder(index, Marks());
      return;
    case Command::OpenShellFolder:
      folders_.OpenShellFolder(index);
      return;
    case Command::ChooseCustomFolder:
      ChooseCustomFolder(index);
      return;
    case Command::ToggleOption:
      entry->checked = ToggleOption(store_, entry->checked, row->option_key);
      // The mark stayed as the file has it: the user is told, or the click would seem lost.
      if (store_.LastWriteGaveUp())
        ports_.tray.Notify(app_.title, kToggleNotStoredMessage + (u"\n" + store_.FilePath()));
      return;
    case Command::OpenHelp:
      folders_.OpenHelp();
      return;
    case Command::ShowAbout:
      ports_.about.ShowAbout();
      return;
    case Command::Exit:
      Unload();
      return;
  }
}

void MainWindow::ChooseCustomFolder(std::int16_t index) {
  const int n = index + 1;
  if (const std::optional<std::u16string> stored = custom_folders_.Choose(n))
    ApplyCaptionRule(folder_menu_, settings_menu_, n, *stored, app_.separator);
}

void MainWindow::Unload() {
  if (state_ != MainState::Resident) return;
  // A program ended at once after its start has counted its launch.
  CountPendingLaunch();
  ports_.tray.Delete();
  // Commands still pausing after this must leave the tray alone.
  folders_.ReleaseTray();
  if (ports_.about.AboutOpen()) {
    state_ = MainState::AboutOnly;
    return;
  }
  state_ = MainState::Ended;
  ports_.lifetime.Quit();
}

void MainWindow::OnAboutClosed() {
  if (state_ != MainState::AboutOnly) return;
  state_ = MainState::Ended;
  ports_.lifetime.Quit();
}

void MainWindow::PopupMenu(TrayMenu which) {
  if (state_ != MainState::Resident || popup_open_) return;
  // The popup gets a copy: a command run from it may change the menus (captions, marks).
  const Menu shown = which == TrayMenu::Folder ? RefreshFolderMenu() : settings_menu_;
  popup_open_ = true;
  const std::optional<MenuChoice> choice = ports_.menus.Popup(shown);
  // Cleared before the command runs: the folder command's pause lets the menus open again.
  popup_open_ = false;
  // Once the menu has closed: a click the moment the icon appears opens its menu without
  // waiting for the settings file to be rewritten.
  CountPendingLaunch();
  if (choice) Route(*choice);
}

}  // namespace koropon
