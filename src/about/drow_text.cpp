#include "about/drow_text.h"

#include <algorithm>
#include <limits>

namespace koropon {
namespace {

std::uint8_t RandomComponent(RandomGenerator& generator) {
  const std::int16_t upper = 255;
  const std::int16_t lower = 1;
  return static_cast<std::uint8_t>(RandomBetween(generator, upper, lower));
}

}  // namespace

void DrowTextL(Surface& surface, RandomGenerator& generator, const std::u16string& Text,
               std::int32_t& setposX, const std::int32_t& setposY, const FixedPoint4& Size) {
  const std::int64_t n = static_cast<std::int64_t>(Text.size());
  // The drawing uses the lowered value in full; only the caller's variable has to stop at
  // the end of its range.
  const std::int64_t base = static_cast<std::int64_t>(setposX) - kTitlePitch;
  setposX = static_cast<std::int32_t>(
      std::max<std::int64_t>(base, std::numeric_limits<std::int32_t>::min()));
  for (std::int64_t i = 1; i <= n; ++i) {
    surface.SetPosition(static_cast<double>(base + kTitlePitch * i), static_cast<double>(setposY));
    // Red, green, blue: three draws in a row, well inside one tick of the clock.
    const std::uint8_t red = RandomComponent(generator);
    const std::uint8_t green = RandomComponent(generator);
    const std::uint8_t blue = RandomComponent(generator);
    surface.SetForeColor({red, green, blue});
    surface.SetFontSize(Size.ToDouble());
    surface.DrawCharacter(Text[static_cast<std::size_t>(i - 1)], kTitlePitch);
  }

  generator.Reseed();
  // Nop would leave no line at all; draw again until the mode is one that shows.
  std::int16_t mode = 0;
  do {
    const std::int16_t upper = kLastDrawMode;
    const std::int16_t lower = kFirstDrawMode;
    mode = static_cast<std::int16_t>(RandomBetween(generator, upper, lower));
  } while (mode == static_cast<std::int16_t>(DrawMode::Nop));
  surface.SetDrawMode(static_cast<DrawMode>(mode));

  // The sum is taken in the fixed-point type, then turned into a coordinate.
  const FixedPoint4 line_y{FixedPoint4::Whole(static_cast<std::int64_t>(setposY) + 8).scaled +
                           Size.scaled};
  const double y = line_y.ToDouble();
  surface.DrawLine(static_cast<double>(base + kTitlePitch), y,
                   static_cast<double>((n + 1) * kTitlePitch + base), y);
}

}  // namespace koropon
