#pragma once
// The single-instance lock: a named mutex in the user's session.
#include <string>
#include <utility>

#include "platform/win32/win32_api.h"
#include "ports/instance_lock.h"

namespace koropon {

inline constexpr wchar_t kInstanceMutexName[] = L"Local\\koropon-navi.single-instance";

class Win32InstanceLock : public InstanceLock {
 public:
  explicit Win32InstanceLock(std::wstring name = kInstanceMutexName) : name_(std::move(name)) {}
  ~Win32InstanceLock() override;
  Win32InstanceLock(const Win32InstanceLock&) = delete;
  Win32InstanceLock& operator=(const Win32InstanceLock&) = delete;

  // Creating the mutex is the test and the claim in one step, so two starts at the same
  // moment cannot both pass. The handle is the lock; it is closed with this object.
  bool Acquire() override;

 private:
  std::wstring name_;
  HANDLE mutex_ = nullptr;
};

}  // namespace koropon
