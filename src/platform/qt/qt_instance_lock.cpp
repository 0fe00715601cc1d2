#include "platform/qt/qt_instance_lock.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/qt/qt_text.h"

namespace koropon {

namespace {

constexpr char16_t kNoLockMessage[] =
    u"ころぽんナビは、ほかに起動していないかを確かめるためのファイルを作れないため、"
    u"終了します。次のフォルダのどれかに書き込めるようにしてください:\n";

}  // namespace

QStringList DefaultInstanceLockPaths() {
  const QString name = QStringLiteral("/koropon-navi.lock");
  QStringList paths;
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) paths << runtime + name;
  paths << QDir::tempPath() + name;
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!cache.isEmpty() && cache != QDir::rootPath()) paths << cache + name;
  paths.removeDuplicates();
  return paths;
}

QString DefaultInstanceLockPath() { return DefaultInstanceLockPaths().first(); }

QtInstanceLock::QtInstanceLock(QStringList paths) : paths_(std::move(paths)) {}

bool QtInstanceLock::Acquire() {
  if (lock_ && lock_->isLocked()) return true;
  failure_.clear();
  for (const QString& path : paths_) {
    auto lock = std::make_unique<QLockFile>(path);
    // The lock lasts as long as the program runs, so age says nothing: with 0 a lock is
    // taken over only when the process that wrote it is gone (a crashed instance).
    lock->setStaleLockTime(0);
    // Creating the file is atomic, so of several starts at the same moment exactly one wins.
    if (lock->tryLock(0)) {
      lock_ = std::move(lock);
      return true;
    }
    if (lock->error() == QLockFile::LockFailedError) return false;  // another instance
  }
  failure_ = kNoLockMessage;
  for (const QString& path : paths_) failure_ += ToU16(QFileInfo(path).path()) + u'\n';
  return false;
}

}  // namespace koropon
