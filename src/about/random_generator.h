#pragma once
// The random numbers of the about window's title: a generator that is reseeded from the
// clock before every draw.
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

}  // namespace koropon
