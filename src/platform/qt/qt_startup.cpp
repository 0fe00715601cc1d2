#include "platform/qt/qt_startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSystemTrayIcon>

#include "platform/qt/qt_xdg.h"

namespace koropon {

namespace {

constexpr std::uint32_t kTrayPollMs = 100;

}  // namespace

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

bool WaitForSystemTray(EventPump& pump, std::uint32_t timeout_ms) {
  const std::uint32_t start = pump.NowMilliseconds();
  while (!QSystemTrayIcon::isSystemTrayAvailable()) {
    const std::uint32_t waited = pump.NowMilliseconds() - start;
    if (waited >= timeout_ms) return false;
    const std::uint32_t left = timeout_ms - waited;
    pump.WaitForEvents(left < kTrayPollMs ? left : kTrayPollMs);
  }
  return true;
}

}  // namespace koropon
