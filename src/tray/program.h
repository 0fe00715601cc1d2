#pragma once
// The program as one object: the about window and the main window, wired to each other, and
// the order in which they start and end. Each build's entry makes the adapters, hands them
// over here and runs its event loop.
#include <functional>

#include "ports/about_view.h"
#include "about/about_window.h"
#include "settings/settings_store.h"
#include "tray/application.h"
#include "tray/main_window.h"

namespace koropon {

// Every adapter the program runs on: the services, and where the main window's ports have
// the about window, its view and the shell it uses once the main window is gone.
struct ProgramPorts : ServicePorts {
  AboutView& about_view;
  Shell& detached_shell;  // opens with no owner window
};

class Program {
 public:
  Program(const AppContext& context, const ProgramPorts& ports);
  // The windows hold references into each other and into this object.
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program and runs `loop` (the build's event loop) until the program ends;
  // returns the loop's status, or 0 at once when another instance runs (the refusal was
  // shown). `started` runs once the main window is resident, before the loop. When the loop
  // returns the main window is gone: the about window no longer reaches it. Runs once.
  int Run(const std::function<int()>& loop, const std::function<void()>& started = {});

  // Before Run: the launch is counted once the build calls IconShown(), instead of within
  // the load step, so that rewriting a large settings file does not hold the icon back.
  // Any command or exit before that counts it first, a popup once its menu has closed, and
  // the loop's end.
  void CountLaunchWhenShown() { launch_count_ = LaunchCount::Later; }
  // The build's icon has been shown (or cannot be yet: no tray is there).
  void IconShown();

  MainWindow& Window() { return window_; }

 private:
  // The about window's view of the main window: resident, and told when the about window
  // closes; neither once the main window has gone.
  bool MainWindowLoaded() const;
  void AboutClosed();

  SettingsStore about_store_;
  AboutWindow about_;
  MainWindow window_;
  LaunchCount launch_count_ = LaunchCount::AtLoad;
  bool window_gone_ = false;
  bool ran_ = false;
};

}  // namespace koropon
