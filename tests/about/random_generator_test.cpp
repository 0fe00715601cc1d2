/*
 * Checks the generator through its public calls alone, on a clock frozen at a chosen reading, so
 * each result depends on the reading and on the draws made before, not on real time. The tests
 * cover repeated reseeding at one reading, the share of clock and history in a reseed, and the
 * range of the drawn values.
 */
#include "about/random_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace koropon {
namespace {

SeedClock FixedAt(std::uint64_t reading) {
  return [reading] { return reading; };
}

TEST(RandomGenerator, ReseedingInOneClockTickCarriesTheSequenceOn) {
  // A reseed that replaced the state by the clock would give the same value every time.
  RandomGenerator generator(FixedAt(1000));
  std::set<float> seen;
  const int draws = 2000;
  // Lies below the range of Next(), so the first draw cannot match it.
  float previous = -1;
  for (int i = 0; i < draws; ++i) {
    generator.Reseed();
    const float value = generator.Next();
    ASSERT_NE(value, previous) << "draw " << i;
    previous = value;
    seen.insert(value);
  }
  // Two distant draws may give the same float by chance, so the bound is more than 1980 of 2000,
  // not all.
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
    // Two draws are compared, so a single chance match does not make two sequences count as the
    // same.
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
