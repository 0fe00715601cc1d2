#pragma once
// A random whole number in a range, as the about window's title draws its colours and its
// underline's draw mode.
#include <cstdint>

#include "about/random_generator.h"

namespace koropon {

// A whole number from `lower` to `upper` inclusive, as a single-precision value: reseeds,
// draws r and returns floor((upper - lower + 1) * r + lower), the product and sum taken
// exactly. Bounds given the wrong way round are taken as the same range; the width of the
// range is formed in 32 bits, so every pair of 16-bit bounds is a valid range.
float RandomBetween(RandomGenerator& generator, std::int16_t lower, std::int16_t upper);

}  // namespace koropon
