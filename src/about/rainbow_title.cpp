#include "about/rainbow_title.h"

#include <algorithm>
#include <limits>

#include "about/random_between.h"

namespace koropon {
namespace {

std::uint8_t RandomComponent(RandomGenerator& generator) {
  return static_cast<std::uint8_t>(RandomBetween(generator, 1, 255));
}

}  // namespace

std::int32_t DrawRainbowTitle(Surface& surface, RandomGenerator& generator,
                              const std::u16string& text, std::int32_t x, std::int32_t y,
                              FixedPoint4 size) {
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  // The drawing uses the lowered value in full; only the returned one has to stop at the end
  // of its range.
  const std::int64_t base = static_cast<std::int64_t>(x) - kTitlePitch;
  for (std::int64_t i = 1; i <= n; ++i) {
    surface.SetPosition(static_cast<double>(base + kTitlePitch * i), static_cast<double>(y));
    // Red, green, blue: three draws in a row, well inside one tick of the clock.
    const std::uint8_t red = RandomComponent(generator);
    const std::uint8_t green = RandomComponent(generator);
    const std::uint8_t blue = RandomComponent(generator);
    surface.SetForeColor({red, green, blue});
    surface.SetFontSize(size.ToDouble());
    surface.DrawCharacter(text[static_cast<std::size_t>(i - 1)], kTitlePitch);
  }

  generator.Reseed();
  // Nop would leave no line at all; draw again until the mode is one that shows.
  std::int16_t mode = 0;
  do {
    mode = static_cast<std::int16_t>(RandomBetween(generator, kFirstDrawMode, kLastDrawMode));
  } while (mode == static_cast<std::int16_t>(DrawMode::Nop));
  surface.SetDrawMode(static_cast<DrawMode>(mode));

  // The sum is taken in the fixed-point type, then turned into a coordinate.
  const FixedPoint4 line_y{FixedPoint4::Whole(static_cast<std::int64_t>(y) + 8).scaled +
                           size.scaled};
  const double line = line_y.ToDouble();
  surface.DrawLine(static_cast<double>(base + kTitlePitch), line,
                   static_cast<double>((n + 1) * kTitlePitch + base), line);
  return static_cast<std::int32_t>(
      std::max<std::int64_t>(base, std::numeric_limits<std::int32_t>::min()));
}

}  // namespace koropon
