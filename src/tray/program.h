#pragma once
// The program as one object: the about window and the main window, wired to each other, the
// order in which they start and end, and the answers to every event the builds deliver
// (ports/program_events.h). Each build's entry makes the adapters, hands them over here
// and runs its event loop.
#include <functional>

#include "about/about_window.h"
#include "ports/about_view.h"
#include "ports/program_events.h"
#include "settings/settings_store.h"
#include "tray/application.h"
#include "tray/front_door.h"
#include "tray/main_window.h"

namespace koropon {

// Every adapter the program runs on: the services, and where the main window's ports have
// the about window, its view and the shell it uses once the main window is gone.
struct ProgramPorts : ServicePorts {
  AboutView& about_view;
  Shell& detached_shell;  // opens with no owner window
};

class Program final : public ProgramEvents {
 public:
  // Opens `door` to this program until it goes.
  Program(const AppContext& context, const ProgramPorts& ports, FrontDoor& door);
  ~Program() override;
  // The windows hold references into each other and into this object.
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and runs `loop` (the build's event loop) until the program ends;
  // the launch is counted once the build tells IconShown(), not within the load step, so
  // that rewriting a large settings file does not hold the icon back (any command or exit
  // before that counts it first, a popup once its menu has closed, and the loop's end);
  // returns the loop's status, or 0 at once when another instance runs (the refusal was
  // shown). `started` runs once the main window is resident, before the loop. When the loop
  // returns the main window is gone: the about window no longer reaches it. Runs once.
  int Run(const std::function<int()>& loop, const std::function<void()>& started = {});

  // The events, while the main window is there (from Run's load step to the loop's end);
  // before and after they do nothing. A menu asked for pops up only while resident, one at
  // a time. EndRequest::Session also ends the loop, the about window's included, and a
  // start still in its load step (the refusal of a second instance).
  void MenuAsked(TrayMenu menu) override;
  void EntryChosen(const MenuChoice& choice) override;
  const Menu& MenuNow(TrayMenu menu) override;
  void IconShown() override;
  void EndAsked(EndRequest request) override;

 private:
  // The about window's view of the main window: resident, and told when the about window
  // closes; neither once the main window has gone.
  bool MainWindowLoaded() const;
  void AboutClosed();

  FrontDoor& door_;
  Lifetime& lifetime_;
  SettingsStore about_store_;
  AboutWindow about_;
  MainWindow window_;
  bool window_gone_ = false;
  bool ran_ = false;
};

}  // namespace koropon
