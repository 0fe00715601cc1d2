#include "platform/qt/qt_startup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_xdg.h"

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
  const QString user_dir = config.isEmpty() ? QString() : config + QStringLiteral("/koropon-navi");
  const SettingsPlace place = ChooseSettingsPlace(program, ToU16(user_dir));
  if (!user_dir.isEmpty() && place.dir == ToU16(user_dir)) QDir().mkpath(user_dir);
  return place;
}

}  // namespace koropon
