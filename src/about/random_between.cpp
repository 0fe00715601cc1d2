#include "about/random_between.h"

#include <cmath>
#include <utility>

namespace koropon {

float RandomBetween(RandomGenerator& generator, std::int16_t lower, std::int16_t upper) {
  std::int32_t low = lower;
  std::int32_t high = upper;
  if (high < low) std::swap(high, low);
  generator.Reseed();
  const double r = generator.Next();
  // At most 16 bits of width times 24 bits of r: exact in a double, so the floor can
  // never reach upper + 1.
  const double value = std::floor(static_cast<double>(high - low + 1) * r + low);
  return static_cast<float>(value);
}

}  // namespace koropon
