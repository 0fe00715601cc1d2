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
    std::int16_t upper, lower;
    std::int16_t low, high;  // the range the results must cover
  };
  const Row rows[] = {
      {255, 1, 1, 255},
      {16, 1, 1, 16},
      {1, 1, 1, 1},
      {0, -5, -5, 0},
      {3, 0, 0, 3},
      {-1, -3, -3, -1},
      // Given the wrong way round: the same range.
      {1, 16, 1, 16},
      // Ranges wider than 16 bits can count are still ranges.
      {32767, -32768, -32768, 32767},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "RandomBetween(" << row.upper << ", " << row.lower << ")");
    RandomGenerator generator(FixedAt(7));
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
      const float value = RandomBetween(generator, row.upper, row.lower);
      ASSERT_EQ(value, static_cast<float>(static_cast<int>(value))) << "a whole number";
      ASSERT_GE(value, row.low);
      ASSERT_LE(value, row.high);
      seen.insert(static_cast<int>(value));
    }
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
  for (int i = 0; i < draws; ++i) counts[static_cast<int>(RandomBetween(generator, 16, 1))]++;
  ASSERT_EQ(counts.size(), 16u);
  for (const auto& [value, count] : counts) {
    EXPECT_NEAR(count, draws / 16, draws / 16 / 10) << "value " << value;
  }
}

TEST(RandomGenerator, ReseedingInOneClockTickCarriesTheSequenceOn) {
  // A reseed that replaced the state by the clock would give the same value every time.
  RandomGenerator generator(FixedAt(1000));
  std::set<float> seen;
  const int draws = 2000;
  float previous = -1;
  for (int i = 0; i < draws; ++i) {
    generator.Reseed();
    const float value = generator.Next();
    ASSERT_NE(value, previous) << "draw " << i;
    previous = value;
    seen.insert(value);
  }
  EXPECT_GT(seen.size(), static_cast<std::size_t>(draws) * 99 / 100);
}

TEST(RandomGenerator, ReseedMixesTheClockIntoTheState) {
  struct Row {
    const char* name;
    std::uint64_t reading_a, reading_b;
    int draws_before_b;  // draws of the second generator before its reseed
    bool same;
  };
  const Row rows[] = {
      {"same history, same reading", 5, 5, 0, true},
      {"same history, other reading: the clock counts", 5, 6, 0, false},
      {"other history, same reading: the state counts", 5, 5, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RandomGenerator a(FixedAt(row.reading_a));
    RandomGenerator b(FixedAt(row.reading_b));
    for (int i = 0; i < row.draws_before_b; ++i) b.Next();
    a.Reseed();
    b.Reseed();
    const float first_a = a.Next(), second_a = a.Next();
    const float first_b = b.Next(), second_b = b.Next();
    EXPECT_EQ(first_a == first_b && second_a == second_b, row.same);
  }
}

TEST(RandomGenerator, NextLiesInTheHalfOpenUnitInterval) {
  RandomGenerator generator(FixedAt(0));
  for (int i = 0; i < 100000; ++i) {
    const float r = generator.Next();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

}  // namespace
}  // namespace koropon
