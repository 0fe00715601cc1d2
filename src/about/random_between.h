#pragma once
// The random numbers of the about window's title: a generator that is reseeded from the
// clock before every draw, and RandomBetween on top of it.
#include <cstdint>
#include <functional>

namespace koropon {

// A clock reading for the reseed; any unit, it only has to change now and then.
using SeedClock = std::function<std::uint64_t()>;

// The program's own clock for the reseed: the system clock in its finest unit.
SeedClock SystemSeedClock();

class RandomGenerator {
 public:
  explicit RandomGenerator(SeedClock clock);

  // Mixes the clock reading into the current state. The state is never replaced by a value
  // made from the clock alone, so reseeding within one tick of the clock carries the
  // sequence on instead of taking it back to an earlier point.
  void Reseed();
  // The next value, uniform in [0, 1), in steps of 2^-24 (exact in single precision).
  float Next();

 private:
  SeedClock clock_;
  std::uint64_t state_;
};

// A whole number from `lower` to `upper` inclusive, as a single-precision value: reseeds,
// draws r and returns floor((upper - lower + 1) * r + lower), the product and sum taken
// exactly. Bounds given the wrong way round are taken as the same range; the width of the
// range is formed in 32 bits, so every pair of 16-bit bounds is a valid range.
float RandomBetween(RandomGenerator& generator, const std::int16_t& upper,
                    const std::int16_t& lower);

}  // namespace koropon
