// Tray notifications that arrive as a mouse-move event in twips.
#include <cmath>

#include "tray/main_window.h"

namespace koropon {

namespace {

// Nearest whole number, an exact half to the even neighbour, whatever the floating-point
// rounding mode is set to.
double RoundHalfEven(double value) {
  const double below = std::floor(value);
  const double fraction = value - below;
  if (fraction > 0.5) return below + 1;
  if (fraction < 0.5) return below;
  return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

}  // namespace

std::int32_t TrayMessageFromTwips(double x_twips, double twips_per_pixel) {
  if (!std::isfinite(x_twips) || !std::isfinite(twips_per_pixel)) return 0;
  const double x = RoundHalfEven(x_twips);
  const double factor = RoundHalfEven(twips_per_pixel);
  constexpr double kLimit = 2147483647.0;
  if (factor == 0 || std::fabs(x) > kLimit || std::fabs(factor) > kLimit) return 0;
  // Integer division drops the remainder (towards zero).
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x) /
                                   static_cast<std::int64_t>(factor));
}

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
