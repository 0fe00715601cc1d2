#include "platform/qt/qt_startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/qt/qt_xdg.h"

namespace koropon {

QString ProgramDirectory() {
  return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
}

QString SettingsDirectory(const QString& program_dir) {
  const QFileInfo program(program_dir);
  if (program.isDir() && program.isWritable()) return program.absoluteFilePath();
  const QString config = XdgConfigHome();
  // Without a home the settings stay beside the program, read but not written.
  if (config.isEmpty()) return program.absoluteFilePath();
  const QString dir = config + QStringLiteral("/koropon-navi");
  QDir().mkpath(dir);
  return dir;
}

}  // namespace koropon
