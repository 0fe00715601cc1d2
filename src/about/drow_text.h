#pragma once
// The rainbow title: a text drawn character by character in random colours on a fixed
// pitch, underlined in a random draw mode.
#include <cstdint>
#include <string>

#include "about/random_between.h"
#include "platform/surface.h"

namespace koropon {

// A decimal with four fractional digits, held as a 64-bit integer scaled by 10 000.
struct FixedPoint4 {
  std::int64_t scaled = 0;

  static constexpr FixedPoint4 Whole(std::int64_t value) { return {value * 10000}; }
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
};

// Every character takes a cell this wide, whatever its own width.
inline constexpr std::int32_t kTitlePitch = 30;

// Draws `Text` from x = `setposX` (the first cell's left edge) and y = `setposY` (the top of
// the characters) in `Size`-point type, each character in its own random colour
// (components 1..255), then one line under the cells, `Size` + 8 pixels below `setposY`, in
// a random draw mode other than Nop. Lowers the caller's `setposX` by exactly 30.
// Positions are computed in 64 bits, so a text of any length keeps its pitch.
void DrowTextL(Surface& surface, RandomGenerator& generator, const std::u16string& Text,
               std::int32_t& setposX, const std::int32_t& setposY, const FixedPoint4& Size);

}  // namespace koropon
