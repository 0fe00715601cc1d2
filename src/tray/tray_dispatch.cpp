// Tray notifications: which mouse message pops up which menu, one popup at a time.
#include "tray/main_window.h"

namespace koropon {

void MainWindow::OnTrayMessage(std::int32_t mouse_message) {
  if (mouse_message == kRightButtonDown) PopupMenu(TrayMenu::Folder);
  if (mouse_message == kLeftButtonDown) PopupMenu(TrayMenu::Settings);
}

void MainWindow::PopupMenu(TrayMenu which) {
  if (state_ != MainState::Resident || popup_open_) return;
  // The popup gets a copy: a command run from it may change the menus (captions, marks).
  const Menu shown = which == TrayMenu::Folder ? RefreshFolderMenu() : settings_menu_;
  popup_open_ = true;
  const std::optional<MenuChoice> choice = ports_.menus.Popup(shown);
  // Cleared before the command runs: the folder command's pause lets the menus open again.
  popup_open_ = false;
  if (choice) Route(*choice);
}

}  // namespace koropon
