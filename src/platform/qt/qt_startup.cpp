/*
 * Settles where the settings live. The program's folder goes into SettingsPlaceFor, which gathers
 * owner, access and root facts for ChooseSettingsPlace; the place it returns then helps fill the
 * AppContext, and both together give ProgramProfile its file paths.
 */
#include "platform/qt/qt_startup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_xdg.h"
#include "settings/settings_store.h"

namespace koropon {

QString ProgramDirectory() {
  return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
}

SettingsPlace SettingsPlaceFor(const QString& program_dir) {
  const QFileInfo info(program_dir);
  ProgramFolder program;
  program.path = ToU16(info.absoluteFilePath());
  program.owned_by_user = info.isDir() && info.ownerId() == geteuid();
  // access(2) with the effective ids: a read-only mount or a folder without write permission
  // keeps the settings out of it, root included.
  program.writable =
      info.isDir() && euidaccess(QFile::encodeName(program_dir).constData(), W_OK | X_OK) == 0;
  program.root = geteuid() == 0;
  const QString config = XdgConfigHome();
  // An empty config home must stay empty: with the suffix added it would name /koropon-navi at the
  // file system's root.
  const QString user_dir = config.isEmpty() ? QString() : config + QStringLiteral("/koropon-navi");
  const SettingsPlace place = ChooseSettingsPlace(program, ToU16(user_dir));
  // Made only when chosen, so settings kept elsewhere leave no empty folder here.
  if (!user_dir.isEmpty() && place.dir == ToU16(user_dir)) QDir().mkpath(user_dir);
  return place;
}

AppContext ProgramContext(const QString& program_dir, const SettingsPlace& place) {
  AppContext context;
  context.program_dir = ToU16(program_dir);
  context.settings_dir = place.dir;
  context.title = kAppTitle;
  context.separator = u'/';
  return context;
}

ProgramProfile::ProgramProfile(const AppContext& context, const SettingsPlace& place) {
  // No folder to read from means nothing to carry, and carried_ stays empty.
  if (place.read_dir.empty()) return;
  const auto file_in = [&](const std::u16string& dir) {
    return SettingsFile{dir, context.title, context.separator}.Path();
  };
  carried_.emplace(file_, disk_, file_in(place.dir), file_in(place.read_dir));
}

}  // namespace koropon
