#pragma once
// The rainbow title: a text drawn character by character in random colours on a fixed
// pitch, underlined in a random draw mode.
#include <cstdint>
#include <string>

#include "about/random_generator.h"
#include "ports/surface.h"

namespace koropon {

// A decimal with four fractional digits, held as a 64-bit integer scaled by 10 000.
struct FixedPoint4 {
  std::int64_t scaled = 0;

  static constexpr FixedPoint4 Whole(std::int64_t value) { return {value * 10000}; }
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
};

// Every character takes a cell this wide, whatever its own width.
inline constexpr std::int32_t kTitlePitch = 30;

// Draws `text` from `x` (the first cell's left edge) and `y` (the top of the characters) in
// `size`-point type, each character in its own random colour (components 1..255), then one
// line under the cells, `size` + 8 pixels below `y`, in a random draw mode other than Nop.
// Returns `x` lowered by exactly one pitch, held at the lowest 32-bit value: the next title
// on the same line starts there. Positions are computed in 64 bits, so a text of any length
// keeps its pitch.
std::int32_t DrawRainbowTitle(Surface& surface, RandomGenerator& generator,
                              const std::u16string& text, std::int32_t x, std::int32_t y,
                              FixedPoint4 size);

}  // namespace koropon
