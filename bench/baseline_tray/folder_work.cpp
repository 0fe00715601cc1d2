#include "baseline_tray/folder_work.h"

#include <QSystemTrayIcon>
#include <optional>

#include "fakes/fake_ports.h"
#include "folders/folder_commands.h"
#include "platform/qt/posix_disk.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_startup.h"
#include "platform/qt/qt_system_folders.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_images.h"
#include "settings/file_profile.h"
#include "settings/settings_location.h"
#include "settings/settings_store.h"

namespace koropon {

// The program's settings file where the program finds it, its folder lookups and its
// clipboard, as its Linux start assembles them; fakes stand in for the ports the folder
// table never calls.
struct FolderWork::Parts {
  Parts() {
    const QString program_dir = ProgramDirectory();
    context.program_dir = ToU16(program_dir);
    const SettingsPlace place = SettingsPlaceFor(program_dir);
    context.settings_dir = place.dir;
    context.title = kAppTitle;
    context.separator = u'/';
    if (!place.read_dir.empty()) {
      const auto file_in = [this](const std::u16string& dir) {
        return SettingsFile{dir, context.title, context.separator}.Path();
      };
      carried.emplace(file_profile, disk, file_in(place.dir), file_in(place.read_dir));
    }
    Profile& profile = carried ? static_cast<Profile&>(*carried) : file_profile;
    store.emplace(profile, SettingsFile{context.settings_dir, context.title, context.separator});
    commands.emplace(
        context, *store,
        Ports{{profile, unused.tray, unused.menus, clipboard, unused.shell, folders, unused.files,
               unused.pump, unused.picker, unused.message_box, unused.instance, unused.lifetime},
              unused.about});
  }

  AppContext context;
  PosixDisk disk;
  FileProfile file_profile{disk};
  std::optional<CarryOverProfile> carried;
  QtSystemFolders folders;
  QtClipboard clipboard;
  testing::FakePorts unused{u'/'};
  std::optional<SettingsStore> store;
  std::optional<FolderCommands> commands;
};

FolderWork::FolderWork(QSystemTrayIcon& tray, bool exported)
    : tray_(tray),
      normal_(exported ? QIcon::fromTheme(QStringLiteral("koropon-navi"),
                                          TrayImageIcon(TrayImage::Normal))
                       : TrayImageIcon(TrayImage::Normal)),
      parts_(std::make_unique<Parts>()) {}

FolderWork::~FolderWork() = default;

QString FolderWork::Begin(std::int16_t index) {
  if (busy_.isNull()) busy_ = TrayImageIcon(TrayImage::Busy);
  tray_.setIcon(busy_);
  const FolderPaths paths = parts_->commands->BuildFolderPaths(index);
  return ToQString(paths[static_cast<std::size_t>(index)]);
}

void FolderWork::End() { tray_.setIcon(normal_); }

}  // namespace koropon
