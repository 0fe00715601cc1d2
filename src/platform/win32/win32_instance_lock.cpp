#include "platform/win32/win32_instance_lock.h"

namespace koropon {

Win32InstanceLock::~Win32InstanceLock() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32InstanceLock::Acquire() {
  if (mutex_ != nullptr) return true;
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name_.c_str());
  const DWORD error = GetLastError();
  // No handle at all (the name is taken by an instance of another user or integrity level,
  // or by another kind of object): this start cannot be sure it is alone, so it refuses.
  if (mutex == nullptr) return false;
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  mutex_ = mutex;
  return true;
}

}  // namespace koropon
