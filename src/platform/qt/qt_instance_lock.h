#pragma once
// One instance per user: a lock file in the user's runtime directory, or where that cannot
// be made, in the next private place.
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "ports/instance_lock.h"

namespace koropon {

// The lock file's places, in order: $XDG_RUNTIME_DIR when it is the user's folder, the
// temporary folder (a name of the user's own there), the user's cache folder.
QStringList DefaultInstanceLockPaths();
QString DefaultInstanceLockPath();  // the first of them

class QtInstanceLock final : public InstanceLock {
 public:
  explicit QtInstanceLock(QStringList paths = DefaultInstanceLockPaths());
  explicit QtInstanceLock(const QString& path) : QtInstanceLock(QStringList{path}) {}

  // A lock file that cannot be made in one place (no folder, no permission) is tried in
  // the next; only a lock another live process holds is a refusal.
  bool Acquire() override;
  std::u16string Failure() const override { return failure_; }

 private:
  QStringList paths_;
  std::unique_ptr<QLockFile> lock_;
  std::u16string failure_;
};

}  // namespace koropon
