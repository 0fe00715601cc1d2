// The message loop and the pause's event wait.
#include "platform/win32/win32_event_pump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "win32_test_support.h"

namespace koropon {
namespace {

// Runs a real Win32EventPump on the test's own thread, with a counting window as the receiver. A
// test queues messages, directly or from a helper thread, lets the pump process, wait or run, then
// reads the window's counts, the elapsed time or the exit code. The long timeouts are upper
// bounds, so a missed wake shows as elapsed time and not as a hang.
constexpr UINT kPing = WM_APP + 1;

class EventPumpTest : public ::testing::Test {
 protected:
  // The tests share one thread and so one message queue: a leftover message, a WM_QUIT above all,
  // would reach the next test's pump. Leftovers are removed without being dispatched.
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
  // Nothing else pumps here, so the count can only rise if the wait itself dispatches. The loop
  // allows for a wait that returns before the ping has arrived.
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
  // One wait without a loop, as Wake leaves no message to count. Running the full 60000 ms would
  // break the 30000 ms bound below.
  pump_.WaitForEvents(60000);
  worker.join();
  EXPECT_LT(pump_.NowMilliseconds() - start, 30000u) << "the wake did not end the wait";
}

TEST_F(EventPumpTest, WaitWakesForInputAlreadySeenByAPeek) {
  PostMessageW(window_.Handle(), kPing, 0, 0);
  MSG message{};
  // After this peek the message no longer counts as new input, and a plain
  // MsgWaitForMultipleObjects would sleep on although it is still queued.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // seen, not removed
  const std::uint32_t start = pump_.NowMilliseconds();
  pump_.WaitForEvents(60000);
  EXPECT_EQ(window_.Count(kPing), 1);
  EXPECT_LT(pump_.NowMilliseconds() - start, 60000u);
}

TEST_F(EventPumpTest, QuitTakenDuringAPauseEndsTheLoopWithItsCode) {
  PostQuitMessage(7);
  // This takes the WM_QUIT off the queue before Run starts, so the 7 has to be carried over to
  // Run.
  pump_.ProcessPending();
  EXPECT_EQ(pump_.Run(), 7);
}

TEST_F(EventPumpTest, QuitDuringAPauseOfASentMessageEndsTheLoop) {
  // The tray's callback is sent from another thread, so its command (and the pause in it)
  // runs inside Run's GetMessageW. A watchdog message ends a loop that would wait for ever.
  constexpr UINT kWatchdog = WM_APP + 3;
  window_.OnMessage(kPing, [this] {
    PostQuitMessage(5);
    pump_.WaitForEvents(50);
    pump_.WaitForEvents(50);  // after the quit: sleeps, handles nothing
  });
  const DWORD loop_thread = GetCurrentThreadId();
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> watchdog_fired{false};
  std::thread sender([hwnd = window_.Handle(), loop_thread, ended, &watchdog_fired] {
    // Returns only once the handler and both its waits are done, so the ten seconds below time the
    // loop's ending alone.
    SendMessageW(hwnd, kPing, 0, 0);
    if (WaitForSingleObject(ended, 10000) != WAIT_OBJECT_0) {
      watchdog_fired = true;
      PostThreadMessageW(loop_thread, kWatchdog, 0, 0);
    }
  });
  const int code = pump_.Run();
  // Set before the join, which would otherwise sit out the sender's ten seconds; the handle is
  // closed only after the join because the sender waits on it.
  SetEvent(ended);
  sender.join();
  CloseHandle(ended);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(window_.Count(kPing), 1);
  EXPECT_FALSE(watchdog_fired) << "the loop kept waiting after the pause had taken the WM_QUIT";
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
