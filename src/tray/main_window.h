#pragma once
// The hidden main window's logic: start-up, the tray notifications, the two menus and the
// routing of their clicks, exit.
#include <cstdint>

#include "folders/folder_commands.h"
#include "ports/menu_model.h"
#include "settings/custom_folders.h"
#include "settings/settings_store.h"
#include "tray/application.h"

namespace koropon {

enum class MainState { Starting, Resident, AboutOnly, Ended };

// When the load step counts the launch: within it, or once the build has shown its icon
// (a large settings file is rewritten whole, and that need not hold the icon back).
enum class LaunchCount { AtLoad, Later };

class MainWindow {
 public:
  MainWindow(AppContext app, Ports ports);
  // The folder and custom-folder commands hold references into this object.
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The start-up sequence. False when another instance runs: the refusal was shown and the
  // caller ends the process at once. Runs once; later calls change nothing. With
  // LaunchCount::Later the count is read and written by CountPendingLaunch(), which every
  // command and exit runs first, and a popup once its menu has closed.
  bool Load(LaunchCount count = LaunchCount::AtLoad);
  // Counts the launch that Load(LaunchCount::Later) left pending; nothing otherwise.
  void CountPendingLaunch();
  // Pops up one of the two menus at the pointer, as a click on the icon does, and runs the
  // chosen entry's command. Only while resident, and one popup at a time.
  void PopupMenu(TrayMenu which);
  // Runs the command of a menu entry (kCommandTable). Only while resident; separators and
  // greyed entries do nothing, and a (name, index) pair no menu has leaves a line in the
  // log.
  void Route(const MenuChoice& choice);
  // The exit command: removes the icon; the program ends once no other window is open.
  void Unload();
  // The about window was closed.
  void OnAboutClosed();
  // The folder menu about to be shown, its greyed entries decided afresh from what exists
  // now. Every popup of it goes through here (a host that shows the menu by itself too).
  const Menu& RefreshFolderMenu();

  MainState State() const { return state_; }
  const Menu& FolderMenu() const { return folder_menu_; }
  const Menu& SettingsMenu() const { return settings_menu_; }
  // The option marks as the settings menu shows them now.
  OptionMarks Marks() const;

 private:
  void ApplyCustomCaptions();
  void GreyAbsentFolders();
  void CountLaunch();
  void RestoreMarks();
  void ChooseCustomFolder(std::int16_t index);

  AppContext app_;
  Ports ports_;
  SettingsStore store_;
  FolderCommands folders_;
  CustomFolders custom_folders_;
  Menu folder_menu_;
  Menu settings_menu_;
  MainState state_ = MainState::Starting;
  bool popup_open_ = false;
  bool launch_pending_ = false;
};

}  // namespace koropon
