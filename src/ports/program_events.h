#pragma once
// The program's front door: everything a build tells the program, in the program's own
// words. Each build's adapters translate their system's numbers and signals (a mouse
// message on the icon, a tray host's call, a menu request of a second start, a close
// request, a signal) into these calls, and both builds enter the program through them
// alone.
#include "ports/menu_model.h"

namespace koropon {

// How the end was asked for.
enum class EndRequest {
  Exit,     // as the exit command: the icon goes, an open about window stays until closed
  Session,  // the system ends the program (the session ends, a signal): everything goes
};

class ProgramEvents {
 public:
  virtual ~ProgramEvents() = default;
  // One of the two menus was asked for (a click on the icon, a request handed over by a
  // second start): it pops up at the pointer and the chosen entry's command runs.
  virtual void MenuAsked(TrayMenu menu) = 0;
  // An entry was chosen in a menu the tray host showed by itself.
  virtual void EntryChosen(const MenuChoice& choice) = 0;
  // A menu the tray host shows by itself is about to show: the menu as it is now (the
  // folder menu's greyed entries decided afresh).
  virtual const Menu& MenuNow(TrayMenu menu) = 0;
  // The icon has been shown, or cannot be yet (no tray is there).
  virtual void IconShown() = 0;
  virtual void EndAsked(EndRequest request) = 0;
};

}  // namespace koropon
