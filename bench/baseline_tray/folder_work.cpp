/*
 * Shows the busy image on a borrowed tray icon, builds the folder table and returns one entry's
 * path; the caller must call End later to restore the normal image. The objects behind the table
 * are built once, in the constructor, and reused by each Begin.
 */
#include "baseline_tray/folder_work.h"

#include <QSystemTrayIcon>
#include <optional>

#include "fakes/fake_ports.h"
#include "folders/folder_commands.h"
#include "platform/qt/qt_clipboard.h"
#include "platform/qt/qt_startup.h"
#include "platform/qt/qt_system_folders.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_tray_images.h"
#include "settings/settings_store.h"

namespace koropon {

// The program's settings file where the program finds it, its folder lookups and its
// clipboard, as its Linux start assembles them; fakes stand in for the ports the folder
// table never calls.
struct FolderWork::Parts {
  Parts()
      : place(SettingsPlaceFor(ProgramDirectory())),
        context(ProgramContext(ProgramDirectory(), place)),
        profile(context, place) {
    store.emplace(profile.Get(),
                  SettingsFile{context.settings_dir, context.title, context.separator});
    commands.emplace(context, *store,
                     Ports{{profile.Get(), unused.tray, unused.menus, clipboard, unused.shell,
                            folders, unused.files, unused.pump, unused.picker, unused.message_box,
                            unused.instance, unused.lifetime},
                           unused.about});
  }

  // Declaration order matters: context is initialised from place, and profile from both.
  // Destruction runs in reverse, so commands goes before the store it was built with.
  SettingsPlace place;
  AppContext context;
  ProgramProfile profile;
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

// Defined here, where Parts is complete, because unique_ptr needs the full type to delete it.
FolderWork::~FolderWork() = default;

QString FolderWork::Begin(std::int16_t index) {
  if (busy_.isNull()) busy_ = TrayImageIcon(TrayImage::Busy);
  tray_.setIcon(busy_);
  const FolderPaths paths = parts_->commands->BuildFolderPaths(index);
  // The index is not checked: it must lie within the table, and a negative one would turn into a
  // huge subscript.
  return ToQString(paths[static_cast<std::size_t>(index)]);
}

void FolderWork::End() { tray_.setIcon(normal_); }

}  // namespace koropon
