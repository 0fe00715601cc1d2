#include "platform/qt/qt_instance_lock.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_xdg.h"

namespace koropon {

namespace {

constexpr char16_t kNoLockMessage[] =
    u"ころぽんナビは、ほかに起動していないかを確かめるためのファイルを作れないため、"
    u"終了します。次のフォルダのどれかに書き込めるようにしてください:\n";

}  // namespace

QStringList DefaultInstanceLockPaths() {
  QStringList paths;
  // Read here rather than through QStandardPaths, which makes a folder of its own in the
  // temporary folder when this one is unusable, and with a bad TMPDIR at the root of the
  // file system.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QFileInfo runtime_info(runtime);
  if (!runtime.isEmpty() && runtime_info.isAbsolute() && runtime_info.isDir() &&
      runtime_info.ownerId() == getuid())
    paths << runtime + QStringLiteral("/koropon-navi.lock");
  // The temporary folder is shared between users: the name says whose lock it is.
  const QString user_lock = QStringLiteral("/koropon-navi-%1.lock").arg(getuid());
  const QString temp = QDir::tempPath();
  if (QFileInfo(temp).isDir()) paths << temp + user_lock;
  paths << QStringLiteral("/tmp") + user_lock;
  const QString cache_env = qEnvironmentVariable("XDG_CACHE_HOME");
  const QString home = HomeDirectory();
  const QString cache = QDir::isAbsolutePath(cache_env) ? cache_env
                        : home.isEmpty()                ? QString()
                                                        : home + QStringLiteral("/.cache");
  if (!cache.isEmpty() && QDir().mkpath(cache))
    paths << cache + QStringLiteral("/koropon-navi.lock");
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
