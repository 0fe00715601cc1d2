// The pause's event wait: events are handled while it waits, a command started inside it
// runs to its end there, and it returns once its time is up, not before.
#include "platform/qt/qt_event_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "folders/pause.h"
#include "platform/qt/qt_lifetime.h"

namespace koropon {
namespace {

// The clock is read only as a sanity bound: the wait must not end before its deadline.
TEST(QtEventPump, WaitHandlesAPostedEventAndLastsItsTime) {
  QtEventPump pump;
  bool handled = false;
  QTimer::singleShot(0, [&handled] { handled = true; });
  const std::uint32_t start = pump.NowMilliseconds();
  pump.WaitForEvents(50);
  EXPECT_TRUE(handled);
  EXPECT_GE(pump.NowMilliseconds() - start, 50u);
}

TEST(QtEventPump, CommandStartedInsideTheWaitRunsToItsEnd) {
  QtEventPump pump;
  std::vector<std::string> log;
  QTimer::singleShot(0, [&] {
    log.push_back("inner start");
    pump.WaitForEvents(40);
    log.push_back("inner end");
  });
  pump.WaitForEvents(10);
  log.push_back("outer end");
  EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer end"}));
}

// A worker's answer ends the waits at once: the innermost, and the one it is nested in as
// soon as control is back there.
TEST(QtEventPump, WakeFromAnotherThreadEndsTheWaitsInProgress) {
  QtEventPump pump;
  std::vector<std::string> log;
  std::thread worker;
  QTimer::singleShot(0, [&] {
    log.push_back("inner start");
    worker = std::thread([&pump] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      pump.Wake();
    });
    pump.WaitForEvents(60000);
    log.push_back("inner end");
  });
  const std::uint32_t start = pump.NowMilliseconds();
  pump.WaitForEvents(60000);
  log.push_back("outer end");
  worker.join();
  EXPECT_EQ(log, (std::vector<std::string>{"inner start", "inner end", "outer end"}));
  EXPECT_LT(pump.NowMilliseconds() - start, 30000u);
}

TEST(QtEventPump, ProcessPendingHandlesWhatIsQueued) {
  QtEventPump pump;
  bool handled = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&handled] { handled = true; }, Qt::QueuedConnection);
  pump.ProcessPending();
  EXPECT_TRUE(handled);
}

TEST(QtEventPump, PauseOverThePumpHandlesEventsUntilItsDeadline) {
  QtEventPump pump;
  int handled = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&handled] { ++handled; });
  ticker.start(5);
  const std::uint32_t start = pump.NowMilliseconds();
  WaitMilliseconds(pump, 60);
  EXPECT_GE(pump.NowMilliseconds() - start, 60u);
  EXPECT_GT(handled, 0);
}

// Counts the waits it passes on, to tell a pause that sleeps from one that spins.
class CountingPump final : public EventPump {
 public:
  explicit CountingPump(EventPump& pump) : pump_(pump) {}
  std::uint32_t NowMilliseconds() override { return pump_.NowMilliseconds(); }
  void WaitForEvents(std::uint32_t timeout_ms) override {
    ++waits;
    pump_.WaitForEvents(timeout_ms);
  }
  void ProcessPending() override { pump_.ProcessPending(); }
  void Wake() override { pump_.Wake(); }
  bool Ending() const override { return pump_.Ending(); }
  int waits = 0;

 private:
  EventPump& pump_;
};

// The exit command chosen during a folder command's pause: Qt ends its loops and starts no
// further one. The pause ends then too, without spinning on loops that end at once, so that
// nothing holds up the end; the program's loop then ends.
TEST(QtEventPump, ExitDuringAPauseEndsThePauseAndTheProgram) {
  QtEventPump qt_pump;
  CountingPump pump(qt_pump);
  QtLifetime lifetime;
  std::uint32_t paused = 0;
  // Long enough that the exit, however late a loaded machine runs it, comes inside.
  constexpr std::int32_t kPauseMs = 30000;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(10, [&lifetime] { lifetime.Quit(); });
    const std::uint32_t start = pump.NowMilliseconds();
    WaitMilliseconds(pump, kPauseMs);
    paused = pump.NowMilliseconds() - start;
  });
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(pump.Ending());
  EXPECT_LT(paused, static_cast<std::uint32_t>(kPauseMs));
  // The wait the exit ended, and the one Qt refused: a spinning pause makes thousands.
  EXPECT_LE(pump.waits, 3);
}

}  // namespace
}  // namespace koropon
