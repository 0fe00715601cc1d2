#pragma once
// Recognises a running instance of the program in the user's session.
#include <string>

namespace koropon {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock atomically; false when another instance holds it. Held until destroyed.
  virtual bool Acquire() = 0;
  // After a false Acquire: why no lock could be made when that is not another instance
  // (in the platform's words), else empty.
  virtual std::u16string Failure() const { return {}; }
};

}  // namespace koropon
