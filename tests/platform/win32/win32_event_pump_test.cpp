// The message loop and the pause's event wait.
#include "platform/win32/win32_event_pump.h"

#include <gtest/gtest.h>

#include <thread>

#include "win32_test_support.h"

namespace koropon {
namespace {

constexpr UINT kPing = WM_APP + 1;

class EventPumpTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  test::CountingWindow window_;
  Win32EventPump pump_;
};

TEST_F(EventPumpTest, ProcessPendingDispatchesWhatIsQueued) {
  for (int i = 0; i < 3; ++i) PostMessageW(window_.Handle(), kPing, 0, 0);
  pump_.ProcessPending();
  EXPECT_EQ(window_.Count(kPing), 3);
}

TEST_F(EventPumpTest, WaitWakesForAMessagePostedDuringTheWait) {
  std::thread poster([hwnd = window_.Handle()] {
    Sleep(50);
    PostMessageW(hwnd, kPing, 0, 0);
  });
  constexpr std::uint32_t kLongWait = 60000;
  const std::uint32_t start = pump_.NowMilliseconds();
  while (window_.Count(kPing) == 0 && pump_.NowMilliseconds() - start < kLongWait)
    pump_.WaitForEvents(kLongWait);
  poster.join();
  EXPECT_EQ(window_.Count(kPing), 1);
  EXPECT_LT(pump_.NowMilliseconds() - start, kLongWait) << "the wait did not wake";
}

TEST_F(EventPumpTest, WakeFromAnotherThreadEndsTheWait) {
  std::thread worker([this] {
    Sleep(50);
    pump_.Wake();
  });
  const std::uint32_t start = pump_.NowMilliseconds();
  pump_.WaitForEvents(60000);
  worker.join();
  EXPECT_LT(pump_.NowMilliseconds() - start, 30000u) << "the wake did not end the wait";
}

TEST_F(EventPumpTest, WaitWakesForInputAlreadySeenByAPeek) {
  PostMessageW(window_.Handle(), kPing, 0, 0);
  MSG message{};
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // seen, not removed
  const std::uint32_t start = pump_.NowMilliseconds();
  pump_.WaitForEvents(60000);
  EXPECT_EQ(window_.Count(kPing), 1);
  EXPECT_LT(pump_.NowMilliseconds() - start, 60000u);
}

TEST_F(EventPumpTest, QuitTakenDuringAPauseEndsTheLoopWithItsCode) {
  PostQuitMessage(7);
  pump_.ProcessPending();
  EXPECT_TRUE(pump_.QuitRequested());
  EXPECT_EQ(pump_.Run(), 7);
}

TEST_F(EventPumpTest, RunDispatchesUntilQuit) {
  window_.OnMessage(kPing, [] { PostQuitMessage(3); });
  PostMessageW(window_.Handle(), kPing, 0, 0);
  EXPECT_EQ(pump_.Run(), 3);
  EXPECT_EQ(window_.Count(kPing), 1);
}

TEST_F(EventPumpTest, FilterIsTriedFirstAndKeepsWhatItHandles) {
  constexpr UINT kForFilter = WM_APP + 2;
  int filtered = 0;
  pump_.SetMessageFilter([&](MSG& message) {
    if (message.message != kForFilter) return false;
    ++filtered;
    return true;
  });
  PostMessageW(window_.Handle(), kForFilter, 0, 0);
  PostMessageW(window_.Handle(), kPing, 0, 0);
  pump_.ProcessPending();
  EXPECT_EQ(filtered, 1);
  EXPECT_EQ(window_.Count(kForFilter), 0);
  EXPECT_EQ(window_.Count(kPing), 1);
}

}  // namespace
}  // namespace koropon
