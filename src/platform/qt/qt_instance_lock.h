#pragma once
// One instance per user: a lock file in the user's runtime directory.
#include <QLockFile>
#include <QString>

#include "platform/instance_lock.h"

namespace koropon {

// The lock file's place: $XDG_RUNTIME_DIR (or what Qt makes of its absence), else the
// temporary folder.
QString DefaultInstanceLockPath();

class QtInstanceLock final : public InstanceLock {
 public:
  explicit QtInstanceLock(const QString& path = DefaultInstanceLockPath());

  bool Acquire() override;

 private:
  QLockFile lock_;
};

}  // namespace koropon
