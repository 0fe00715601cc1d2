// The pause: an event wait for the whole time, across the clock's wrap, never spinning.
#include "folders/pause.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fakes/event_log.h"
#include "fakes/fake_system.h"

namespace koropon {
namespace {

using testing::EventLog;
using testing::FakeEventPump;

TEST(WaitMilliseconds, NothingAtAllForNoTime) {
  for (std::int32_t ms : {0, -1, -1000, std::numeric_limits<std::int32_t>::min()}) {
    EventLog log;
    FakeEventPump pump(log);
    pump.events = {[] { FAIL() << "an event was processed"; }};
    WaitMilliseconds(pump, ms);
    EXPECT_TRUE(log.All().empty()) << ms;
    EXPECT_EQ(pump.now, 0u) << ms;
  }
}

TEST(WaitMilliseconds, LastsTheFullTimeWhereverTheClockStands) {
  struct Row {
    std::uint32_t start;
    std::int32_t ms;
    int events;  // events arriving during the pause, 10 ms apart
  };
  const Row rows[] = {
      {0, 1000, 0},
      {0, 1000, 3},
      {0xFFFFFF00u, 1000, 0},  // the clock wraps during the pause
      {0xFFFFFF00u, 1000, 30},
      {0xFFFFFFFFu, 1000, 0},
      {0xFFFFFC18u, 1000, 0},  // the pause ends exactly at the wrap
      {0x7FFFFF00u, 1000, 0},  // start + ms passes the largest signed value
      {0x7FFFFF00u, 1000, 30},
      {0, 1, 0},
      {5, std::numeric_limits<std::int32_t>::max(), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(&row - rows));
    EventLog log;
    FakeEventPump pump(log);
    pump.now = row.start;
    for (int i = 0; i < row.events; ++i) pump.events.push_back(nullptr);
    WaitMilliseconds(pump, row.ms);
    EXPECT_EQ(static_cast<std::uint32_t>(pump.now - row.start), static_cast<std::uint32_t>(row.ms));
    // Every wait asks for exactly the time that is left: no busy passes, no oversleeping.
    ASSERT_EQ(pump.waits.size(), static_cast<std::size_t>(row.events + 1));
    for (std::size_t i = 0; i < pump.waits.size(); ++i)
      EXPECT_EQ(pump.waits[i], static_cast<std::uint32_t>(row.ms) - 10u * i) << "wait " << i;
    EXPECT_TRUE(pump.events.empty());
  }
}

TEST(WaitMilliseconds, AnInnerPauseCountsTowardsTheOuterOne) {
  EventLog log;
  FakeEventPump pump(log);
  pump.now = 0xFFFFFFF0u;
  pump.events = {[&] { WaitMilliseconds(pump, 1000); }};
  WaitMilliseconds(pump, 1000);
  // 10 ms until the event, 1000 ms inside it: the outer pause is over when it returns.
  EXPECT_EQ(pump.waits, (std::vector<std::uint32_t>{1000, 1000}));
  EXPECT_EQ(static_cast<std::uint32_t>(pump.now - 0xFFFFFFF0u), 1010u);
}

}  // namespace
}  // namespace koropon
