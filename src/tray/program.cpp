#include "tray/program.h"

namespace koropon {

Program::Program(const AppContext& context, const ProgramPorts& ports)
    : about_store_(ports.profile, {context.settings_dir, context.title, context.separator}),
      about_(ProgramAboutSetup(context.title), about_store_,
             {ports.about_view, ports.pump, ports.shell, ports.detached_shell},
             {[this] { return MainWindowLoaded(); }, [this] { AboutClosed(); }}),
      window_(context, Ports{ports, about_}) {}

int Program::Run(const std::function<int()>& loop, const std::function<void()>& started) {
  if (ran_) return 0;
  ran_ = true;
  if (!window_.Load(launch_count_)) {
    window_gone_ = true;
    return 0;
  }
  if (started) started();
  const int status = loop();
  window_.CountPendingLaunch();
  window_gone_ = true;
  return status;
}

void Program::IconShown() {
  if (!window_gone_) window_.CountPendingLaunch();
}

bool Program::MainWindowLoaded() const {
  return !window_gone_ && window_.State() == MainState::Resident;
}

void Program::AboutClosed() {
  if (!window_gone_) window_.OnAboutClosed();
}

}  // namespace koropon
