#include "platform/qt/qt_instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace koropon {

QString DefaultInstanceLockPath() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return dir + QStringLiteral("/koropon-navi.lock");
}

QtInstanceLock::QtInstanceLock(const QString& path) : lock_(path) {
  // The lock lasts as long as the program runs, so age says nothing: with 0 a lock is taken
  // over only when the process that wrote it is gone (a crashed instance).
  lock_.setStaleLockTime(0);
}

bool QtInstanceLock::Acquire() {
  if (lock_.isLocked()) return true;
  // Creating the file is atomic, so of several starts at the same moment exactly one wins.
  return lock_.tryLock(0);
}

}  // namespace koropon
