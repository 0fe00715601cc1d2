#pragma once
// The application object: built once in main()/wWinMain() and handed down.
#include <string>

#include "ports/about_host.h"
#include "ports/clipboard.h"
#include "ports/event_pump.h"
#include "ports/file_system.h"
#include "ports/folder_picker.h"
#include "ports/instance_lock.h"
#include "ports/lifetime.h"
#include "ports/menu_host.h"
#include "ports/message_box.h"
#include "ports/profile.h"
#include "ports/shell.h"
#include "ports/system_folders.h"
#include "ports/tray_icon.h"

namespace koropon {

inline constexpr char16_t kAppTitle[] = u"ころぽんナビ";
inline constexpr char16_t kTrayTip[] = u"ころぽん";

struct AppContext {
  std::u16string program_dir;  // directory of the running executable, no trailing separator
                               // except for a root
  std::u16string settings_dir;  // where ころぽんナビ.ini lives (the program directory on Windows)
  std::u16string title = kAppTitle;
  char16_t separator = u'\\';  // `\` in the Windows build, `/` in the Linux build
};

// Every platform service the core calls but the about window. The references outlive the
// core objects.
struct ServicePorts {
  Profile& profile;
  TrayIcon& tray;
  MenuHost& menus;
  Clipboard& clipboard;
  Shell& shell;
  SystemFolders& folders;
  FileSystem& files;
  EventPump& pump;
  FolderPicker& picker;
  MessageBox& message_box;
  InstanceLock& instance;
  Lifetime& lifetime;
};

// What the main window's logic calls: the services and the about window.
struct Ports : ServicePorts {
  AboutHost& about;
};

}  // namespace koropon
