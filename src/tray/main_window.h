#pragma once
// The hidden main window's logic: start-up, the tray notifications, the two menus and the
// routing of their clicks, exit.
#include <cstdint>

#include "folders/folder_commands.h"
#include "settings/settings_store.h"
#include "tray/application.h"
#include "tray/menu_model.h"

namespace koropon {

enum class MainState { Starting, Resident, AboutOnly, Ended };

// The mouse message number carried by a tray notification that arrives as a mouse-move
// event: x in twips divided by the twips per pixel, each rounded half to even.
std::int32_t TrayMessageFromTwips(double x_twips, double twips_per_pixel);

inline constexpr std::int32_t kRightButtonDown = 516;  // pops up the folder menu
inline constexpr std::int32_t kLeftButtonDown = 513;   // pops up the settings menu

class MainWindow {
 public:
  MainWindow(AppContext app, Ports ports);

  // The start-up sequence. False when another instance runs: the refusal was shown and the
  // caller ends the process at once.
  bool Load();
  // A tray notification with its mouse message number (the low word of the message's second
  // parameter on Windows; 516/513 for the Qt activation reasons).
  void OnTrayMessage(std::int32_t mouse_message);
  // Runs the command of a menu entry.
  void Route(const MenuChoice& choice);
  // The exit command: removes the icon; the program ends once no other window is open.
  void Unload();
  // The about window was closed.
  void OnAboutClosed();

  MainState State() const { return state_; }
  const Menu& FolderMenu() const { return folder_menu_; }
  const Menu& SettingsMenu() const { return settings_menu_; }
  SettingsStore& Store() { return store_; }

 private:
  AppContext app_;
  Ports ports_;
  SettingsStore store_;
  FolderCommands folders_;
  Menu folder_menu_;
  Menu settings_menu_;
  MainState state_ = MainState::Starting;
};

}  // namespace koropon
