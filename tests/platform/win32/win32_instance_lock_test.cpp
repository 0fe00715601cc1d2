// The single-instance mutex.
#include "platform/win32/win32_instance_lock.h"

#include <gtest/gtest.h>

#include <memory>

namespace koropon {
namespace {

// A Win32 mutex lets the thread that owns it wait on it again. All the locks here live on one
// thread, so the refusals cannot come from a wait alone.
TEST(InstanceLock, SecondLockFailsWhileTheFirstLives) {
  auto first = std::make_unique<Win32InstanceLock>();
  ASSERT_TRUE(first->Acquire());
  EXPECT_TRUE(first->Acquire()) << "asking again keeps the lock";
  {
    Win32InstanceLock second;
    EXPECT_FALSE(second.Acquire());
  }
  // The temporary's destructor has run by the next statement, so a refused holder is destroyed
  // once more before the first lock is given up.
  EXPECT_FALSE(Win32InstanceLock().Acquire()) << "a refused lock must not release the first";
  first.reset();
  EXPECT_TRUE(Win32InstanceLock().Acquire()) << "the lock ends with its holder";
}

TEST(InstanceLock, NameTakenByAnotherKindOfObjectRefuses) {
  // Events and mutexes share one namespace of kernel object names, so no mutex can be created
  // under this name while the event is open.
  const wchar_t name[] = L"Local\\koropon-navi.test-taken-by-event";
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(Win32InstanceLock(name).Acquire());
  CloseHandle(event);
}

}  // namespace
}  // namespace koropon
