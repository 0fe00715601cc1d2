#pragma once
// Recognises a running instance of the program in the user's session.
namespace koropon {

class InstanceLock {
 public:
  virtual ~InstanceLock() = default;
  // Takes the lock atomically; false when another instance holds it. Held until destroyed.
  virtual bool Acquire() = 0;
};

}  // namespace koropon
