#include "tray/program.h"

namespace koropon {

Program::Program(const AppContext& context, const ProgramPorts& ports, FrontDoor& door)
    : door_(door),
      lifetime_(ports.lifetime),
      about_store_(ports.profile, {context.settings_dir, context.title, context.separator}),
      about_(ProgramAboutSetup(context.title), about_store_,
             {ports.about_view, ports.pump, ports.shell, ports.detached_shell},
             {[this] { return MainWindowLoaded(); }, [this] { AboutClosed(); }}),
      window_(context, Ports{ports, about_}) {
  door_.Open(this);
}

Program::~Program() { door_.Open(nullptr); }

int Program::Run(const std::function<int()>& loop, const std::function<void()>& started) {
  if (ran_) return 0;
  ran_ = true;
  if (!window_.Load(LaunchCount::Later)) {
    window_gone_ = true;
    return 0;
  }
  if (started) started();
  const int status = loop();
  window_.CountPendingLaunch();
  window_gone_ = true;
  return status;
}

void Program::MenuAsked(TrayMenu menu) {
  if (!window_gone_) window_.PopupMenu(menu);
}

void Program::EntryChosen(const MenuChoice& choice) {
  if (!window_gone_) window_.Route(choice);
}

const Menu& Program::MenuNow(TrayMenu menu) {
  if (menu == TrayMenu::Settings) return window_.SettingsMenu();
  return window_gone_ ? window_.FolderMenu() : window_.RefreshFolderMenu();
}

void Program::IconShown() {
  if (!window_gone_) window_.CountPendingLaunch();
}

void Program::EndAsked(EndRequest request) {
  if (window_gone_) return;
  window_.Unload();
  if (request == EndRequest::Session) lifetime_.Quit();
}

bool Program::MainWindowLoaded() const {
  return !window_gone_ && window_.State() == MainState::Resident;
}

void Program::AboutClosed() {
  if (!window_gone_) window_.OnAboutClosed();
}

}  // namespace koropon
