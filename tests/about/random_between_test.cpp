/*
 * Checks that random numbers drawn between two 16-bit bounds are whole, stay inside the bounds,
 * reach both ends and are evenly spread. Each case makes its own generator on a fixed clock, so
 * variety has to come from the generator's own progress.
 */
#include "about/random_between.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

namespace koropon {
namespace {

SeedClock FixedAt(std::uint64_t reading) {
  return [reading] { return reading; };
}

TEST(RandomBetween, StaysWithinTheBoundsAndReachesBothEnds) {
  struct Row {
    std::int16_t lower, upper;
    std::int16_t low, high;  // the range the results must cover
  };
  const Row rows[] = {
      {1, 255, 1, 255},
      {1, 16, 1, 16},
      {1, 1, 1, 1},
      {-5, 0, -5, 0},
      {0, 3, 0, 3},
      {-3, -1, -3, -1},
      // Given the wrong way round: the same range.
      {16, 1, 1, 16},
      // Ranges wider than 16 bits can count are still ranges.
      {-32768, 32767, -32768, 32767},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "RandomBetween(" << row.lower << ", " << row.upper << ")");
    RandomGenerator generator(FixedAt(7));
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
      const float value = RandomBetween(generator, row.lower, row.upper);
      // The result is a float, which holds every 16-bit whole number exactly, so the round trip
      // through int only changes a value that has a fraction.
      ASSERT_EQ(value, static_cast<float>(static_cast<int>(value))) << "a whole number";
      ASSERT_GE(value, row.low);
      ASSERT_LE(value, row.high);
      seen.insert(static_cast<int>(value));
    }
    // Wide ranges are excused: 4000 draws cannot be relied on to hit both ends of 65536 values.
    if (row.high - row.low < 100) {
      EXPECT_TRUE(seen.count(row.low));
      EXPECT_TRUE(seen.count(row.high));
    }
  }
}

TEST(RandomBetween, ValuesAreEquallyLikely) {
  RandomGenerator generator(FixedAt(99));
  std::map<int, int> counts;
  const int draws = 160000;
  for (int i = 0; i < draws; ++i) counts[static_cast<int>(RandomBetween(generator, 1, 16))]++;
  // Checked first because a value that never came up has no entry, and the loop below would not
  // miss it.
  ASSERT_EQ(counts.size(), 16u);
  for (const auto& [value, count] : counts) {
    // Each value is expected 10000 times, give or take 1000. The natural spread is about 97, so
    // chance alone will hardly fail this.
    EXPECT_NEAR(count, draws / 16, draws / 16 / 10) << "value " << value;
  }
}

}  // namespace
}  // namespace koropon
