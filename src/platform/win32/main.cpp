// The Windows build's entry point: builds the application object and the adapters, hands
// them to the program and runs the message loop. The hidden window delivers the program's
// events through the front door.
#include "platform/win32/win32_about_window.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_app_context.h"
#include "platform/win32/win32_clipboard.h"
#include "platform/win32/win32_com_apartment.h"
#include "platform/win32/win32_event_pump.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_folder_picker.h"
#include "platform/win32/win32_hidden_window.h"
#include "platform/win32/win32_instance_lock.h"
#include "platform/win32/win32_lifetime.h"
#include "platform/win32/win32_log.h"
#include "platform/win32/win32_menu_host.h"
#include "platform/win32/win32_menu_request.h"
#include "platform/win32/win32_message_box.h"
#include "platform/win32/win32_profile.h"
#include "platform/win32/win32_resources.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_shell_watch.h"
#include "platform/win32/win32_system_folders.h"
#include "platform/win32/win32_tray_icon.h"
#include "tray/command_line.h"
#include "tray/front_door.h"
#include "tray/menu_request.h"
#include "tray/program.h"

namespace {

// The shell draws the icon in its own process some milliseconds after it took it, and tells
// no one; the launch count's rewrite of the settings file waits a moment longer than that,
// so the file system and Wine's server are not busy with it meanwhile. A command, a menu or
// the exit before then counts the launch itself.
constexpr UINT kCountLaunchDelayMs = 150;

// Said at the icon when the settings file holds bytes that no form of it can hold; the
// file's path follows on a line of its own.
constexpr char16_t kSettingsLeftAloneMessage[] =
    u"設定ファイルを読み取れないため、変更せずにそのままにしました。";

// The image of the size the system asks for at the current DPI (the .ico files hold 16 to
// 256 pixels), so neither the tray nor the window shows a scaled picture.
HICON LoadIconSized(HINSTANCE instance, int id, int width_metric, int height_metric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                       GetSystemMetrics(width_metric),
                                       GetSystemMetrics(height_metric), LR_DEFAULTCOLOR));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace koropon;
  SetLogSink(&Win32LogSink);
  const CommandLine command = ParseCommandLine(CommandArguments(), true);
  // A program without a console answers --help, /? and --version in a message box.
  if (const std::optional<CommandReply> reply = ReplyTo(command, true)) {
    Win32MessageBox().Show(reply->text, kAppTitle);
    return reply->status;
  }
  FrontDoor door;  // before every adapter that delivers an event: it outlives them
  Win32EventPump pump;
  Win32InstanceLock instance_lock;
  Win32MenuChannel channel;
  if (command.request && HandOverMenuRequest(*command.request, channel, instance_lock, pump))
    return 0;  // the running instance pops the menu
  const ComApartment com;

  // Only the tray's normal image is needed for the icon to show; the busy one, the window's
  // large icon and the about window's copy of it load later.
  const HICON normal = LoadIconSized(instance, KOROPON_ICON_TRAY_NORMAL, SM_CXSMICON, SM_CYSMICON);
  Win32HiddenWindow window(instance, nullptr, normal);
  window.SetEvents(door);
  const HWND owner = window.Handle();

  const AppContext app = MakeAppContext();
  const std::u16string settings_name = app.title + u".ini";
  const std::u16string app_data = UserAppDataPath();
  Win32Profile profile(
      app.settings_dir + u"\\" + settings_name,
      app_data.empty() ? std::u16string() : app_data + u"\\koropon-navi\\" + settings_name);
  Win32TrayIcon tray(owner, normal, [instance] {
    return LoadIconSized(instance, KOROPON_ICON_TRAY_BUSY, SM_CXSMICON, SM_CYSMICON);
  });
  Win32MenuHost menus(owner);
  Win32Clipboard clipboard(owner);
  const auto notify_at_icon = [&tray](const std::u16string& message) {
    tray.Notify(kAppTitle, message);
  };
  Win32Shell shell(owner);
  shell.OnRefused(notify_at_icon);
  profile.OnLeftAlone([&notify_at_icon](const std::u16string& file) {
    notify_at_icon(kSettingsLeftAloneMessage + (u"\n" + file));
  });
  Win32SystemFolders folders(owner);
  Win32FileSystem files;
  Win32FolderPicker picker(owner);
  Win32MessageBox message_box;
  Win32Lifetime lifetime(pump);
  // The about window lives without owner: it keeps working after exit, and its link then
  // opens with no owner window either.
  Win32Shell detached_shell(nullptr);
  detached_shell.OnRefused(notify_at_icon);
  Win32AboutWindow about_view(instance, nullptr);
  menus.SetKeyboardLender([&about_view] { return about_view.KeyboardLent(); });
  Win32ShellWatch shell_watch;
  // The shell's process ended. On Windows the windows stay and the next shell's
  // TaskbarCreated brings the icon back; under Wine the desktop went with it, and every
  // window of the program too: the main window is made anew on the desktop as it is now,
  // and everything that names it is told.
  const auto shell_ended = [&] {
    about_view.DropIfLost();
    if (window.Rebuild()) {
      const HWND rebuilt = window.Handle();
      tray.SetWindow(rebuilt);
      menus.SetOwner(rebuilt);
      clipboard.SetOwner(rebuilt);
      shell.SetOwner(rebuilt);
      folders.SetOwner(rebuilt);
      picker.SetOwner(rebuilt);
      tray.ReAdd();
    }
    shell_watch.WatchCurrentShell();
  };
  pump.SetMessageFilter([&about_view, &shell_ended](MSG& message) {
    if (message.hwnd == nullptr && message.message == Win32ShellWatch::kEndedMessage) {
      shell_ended();
      return true;
    }
    return about_view.PreTranslate(message);
  });
  // A new taskbar: the icon is added again and the new shell watched.
  window.OnTaskbarCreated([&tray, &shell_watch] {
    tray.ReAdd();
    shell_watch.WatchCurrentShell();
  });
  Program program(app,
                  {{profile, tray, menus, clipboard, shell, folders, files, pump, picker,
                    message_box, instance_lock, lifetime},
                   about_view,
                   detached_shell},
                  door);
  return program.Run([&pump] { return pump.Run(); },
                     [&] {
                       if (!window.RunLater(kCountLaunchDelayMs, [&door] { door.IconShown(); }))
                         door.IconShown();
                       // The icon is in the tray: what no one sees before the message loop runs
                       // comes now.
                       const HICON window_icon =
                           LoadIconSized(instance, KOROPON_ICON_TRAY_NORMAL, SM_CXICON, SM_CYICON);
                       window.SetIcon(window_icon);
                       about_view.SetMainIcon(window_icon);
                       shell_watch.WatchCurrentShell();
                       if (command.request) PostMenuRequest(owner, *command.request);
                     });
}
