// The Linux build's entry: settles where the program and its settings live, builds the Qt
// adapters, hands them to the program and runs Qt's event loop. The adapters deliver the
// program's events through the front door. The main window itself is never shown; the tray
// icon is the program's whole presence.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/qt/qt_about_window.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_command_line.h"
#include "platform/qt/qt_display_check.h"
#include "platform/qt/qt_end_signals.h"
#include "platform/qt/qt_event_pump.h"
#include "platform/qt/qt_file_system.h"
#include "platform/qt/qt_folder_picker.h"
#include "platform/qt/qt_instance_lock.h"
#include "platform/qt/qt_lifetime.h"
#include "platform/qt/qt_log.h"
#include "platform/qt/qt_menu_host.h"
#include "platform/qt/qt_menu_service.h"
#include "platform/qt/qt_menu_window.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_shell.h"
#include "platform/qt/qt_startup.h"
#include "platform/qt/qt_system_folders.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_host.h"
#include "platform/qt/qt_tray_icon.h"
#include "platform/qt/qt_tray_shell.h"
#include "settings/settings_location.h"
#include "settings/settings_store.h"
#include "tray/application.h"
#include "tray/front_door.h"
#include "tray/menu_request.h"
#include "tray/program.h"

namespace {

// Qt aborts with a long report when it finds no display; say it in one line instead.
bool HasDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// How long after the icon's first paint the start's remaining work waits: longer than a
// click the moment the icon appears takes to arrive, shorter than a person's reaction.
constexpr int kSettleAfterShownMs = 150;

}  // namespace

int main(int argc, char** argv) {
  using namespace koropon;
  const CommandLine command = ParseCommandLine(CommandArguments(argc, argv), false);
  if (const std::optional<int> status = RefuseCommandLine(command)) return *status;
  if (!HasDisplay()) {
    std::fputs(
        "koropon-navi: 画面がありません（DISPLAY も WAYLAND_DISPLAY も未設定です）。"
        "デスクトップのセッションから起動するか、トレイのある仮想画面で起動してください: "
        "xvfb-run -a sh -c 'trayer & koropon-navi'\n",
        stderr);
    return 1;
  }
  std::optional<DisplayFailureWatch> display_watch(std::in_place);
  QApplication app(argc, argv);
  display_watch.reset();
  SetLogSink(&QtLogSink);
  // How tray hosts and the desktop name the program: Qt gives a status-notifier item the
  // application's name as its title (the display name would also be added to every window
  // title); the desktop file's name is the Wayland app id.
  QGuiApplication::setApplicationName(ToQString(kAppTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("io.github.koropon_navi"));
  // Message boxes, the folder picker and the about window come and go; only the exit
  // command ends the program.
  QApplication::setQuitOnLastWindowClosed(false);
  SetWindowIconAtFirstWindow();
  // The tray's first look is asked now and answered while the start goes on.
  QtTrayHostProbe tray_host;
  tray_host.Begin();

  FrontDoor door;  // before every adapter that delivers an event: it outlives them
  QtEventPump pump;
  QtMessageBox message_box;
  QtInstanceLock instance;
  QtMenuChannel channel;
  if (command.request && HandOverMenuRequest(*command.request, channel, instance, pump)) return 0;

  const QString program_dir = ProgramDirectory();
  const SettingsPlace settings_place = SettingsPlaceFor(program_dir);
  const AppContext context = ProgramContext(program_dir, settings_place);
  ProgramProfile program_profile(context, settings_place);
  Profile& profile = program_profile.Get();
  // A start at login waits for a panel that comes late without a word.
  QtTrayIcon tray(tray_host, TrayWaitTiming{.ask = !command.autostart});
  QtMenuHost popup_menus;
  QtMenuWindow window_menus;
  // Where the program cannot pop a menu at the pointer (Wayland), its menus come in a
  // window of its own.
  MenuHost& menus = CanPopupAtPointer() ? static_cast<MenuHost&>(popup_menus) : window_menus;
  QtClipboard clipboard;
  QtShell shell;
  shell.OnRefused([&tray](const std::u16string& message) { tray.Notify(kAppTitle, message); });
  QtSystemFolders folders;
  QtFileSystem files;
  QtFolderPicker picker;
  QtLifetime lifetime;
  // The about window has no parent and no owner: it keeps working after exit. Links need
  // no owner window here, so the one shell serves before and after exit.
  QtAboutWindow about_view(ProgramWindowIcon(), TrayImageIcon(TrayImage::Normal));
  QtTrayShell tray_shell(door);
  tray.SetExportedMenu([&tray_shell] { return &tray_shell.ExportedMenu(); });
  tray.SetClickHandler([&tray_shell](TrayMenu menu) { tray_shell.RequestMenu(menu); });
  tray.SetEndHandler([&door] { door.EndAsked(EndRequest::Exit); });
  Program program(context,
                  {{profile, tray, menus, clipboard, shell, folders, files, pump, picker,
                    message_box, instance, lifetime},
                   about_view,
                   shell},
                  door);
  // A request to end from the system is the exit command, and the about window goes too.
  const QtEndSignals end_signals([&door] { door.EndAsked(EndRequest::Session); });
  // Made once the load step holds the instance lock (the bus name is the instance's), and
  // once the icon is on the screen: a start's own request needs it at once, while another
  // start's request is tried again until the name is there.
  std::optional<QtMenuService> menu_service;
  auto serve = [&] {
    if (!menu_service)
      menu_service.emplace([&tray_shell](TrayMenu menu) { tray_shell.RequestMenu(menu); });
  };
  // The launch count rewrites the settings file, and the menu service is a round trip to the
  // bus; both wait until the icon has been on the screen for a moment, so that a click the
  // moment it appears gets its menu first. (A menu or a command before then counts the launch
  // itself, and another start's request is tried again until the service is there.)
  tray.SetShownHandler([&] {
    QTimer::singleShot(kSettleAfterShownMs, &app, [&] {
      door.IconShown();
      serve();
    });
  });
  return program.Run([&lifetime] { return lifetime.Run(); },
                     [&] {
                       // Without a tray there is no icon to wait for.
                       if (tray.Host() == TrayHostKind::None) {
                         door.IconShown();
                         serve();
                       }
                       if (command.request) {
                         serve();
                         menu_service->PopWhenDocked(*command.request, [&tray] {
                           return tray.Host() != TrayHostKind::None;
                         });
                       }
                     });
}
