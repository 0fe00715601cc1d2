/*
 * Checks the drawing of the rainbow title against a fake surface that records each call. For every
 * character the drawing sets position, colour and size and then draws it in a 30-wide cell; after
 * the last one it picks a random draw mode and draws a line beneath. Places depend only on the
 * arguments, while colours and mode come from the random generator, so the tests compare places
 * exactly and random values by range and coverage.
 */
#include "about/rainbow_title.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "about/about_fakes.h"
#include "text/utf.h"

namespace koropon {
namespace {

using testing::FakeSurface;
using Kind = FakeSurface::Kind;

// A clock that gives the same reading each time, so differences between drawings cannot come from
// the time.
SeedClock FrozenClock() {
  return [] { return std::uint64_t{1234}; };
}

TEST(RainbowTitle, PlacesEveryCharacterInItsCellAndTheLineUnderThem) {
  struct Row {
    const char* name;
    std::u16string text;
    std::int32_t x, y;
    FixedPoint4 size;
    double line_y;  // y + size + 8
  };
  // FixedPoint4 holds ten-thousandths, so 97500 is 9.75 and the line lies at 7 + 9.75 + 8 = 24.75.
  // For 12345 it is -3 + 1.2345 + 8 = 6.2345.
  const Row rows[] = {
      {"the about window's title", u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25), 33},
      {"empty text", u"", 45, 0, FixedPoint4::Whole(25), 33},
      {"one character", u"A", 45, 0, FixedPoint4::Whole(25), 33},
      {"negative start, fractional size", u"ab", -10, 7, FixedPoint4{97500}, 24.75},
      {"a size with four fractional digits", u"xyz", 0, -3, FixedPoint4{12345}, 6.2345},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSurface surface;
    RandomGenerator generator(FrozenClock());
    const std::int32_t x = DrawRainbowTitle(surface, generator, row.text, row.x, row.y, row.size);

    // The start is lowered once whatever the length of the text, even for an empty one: 45 gives
    // 15.
    EXPECT_EQ(x, row.x - 30) << "the returned x is lowered by exactly 30";
    const auto positions = surface.Of(Kind::Position);
    const auto characters = surface.Of(Kind::Character);
    const auto sizes = surface.Of(Kind::FontSize);
    ASSERT_EQ(positions.size(), row.text.size());
    ASSERT_EQ(characters.size(), row.text.size());
    ASSERT_EQ(sizes.size(), row.text.size());
    for (std::size_t i = 0; i < row.text.size(); ++i) {
      EXPECT_EQ(positions[i].x, row.x + 30.0 * static_cast<double>(i)) << "character " << i;
      EXPECT_EQ(positions[i].y, row.y) << "character " << i;
      EXPECT_EQ(characters[i].character, row.text[i]) << "character " << i;
      // For a character call the recorded x2 holds a width, not a right edge as it does for a
      // line.
      EXPECT_EQ(characters[i].x2, 30) << "the cell's width, character " << i;
      EXPECT_DOUBLE_EQ(sizes[i].points, row.size.ToDouble()) << "character " << i;
    }
    const auto lines = surface.Of(Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, row.x);
    // The line ends where the last cell ends. With empty text both ends meet at the start, yet the
    // line call is still made.
    EXPECT_EQ(lines[0].x2, row.x + 30.0 * static_cast<double>(row.text.size()));
    EXPECT_DOUBLE_EQ(lines[0].y, row.line_y);
    EXPECT_DOUBLE_EQ(lines[0].y2, row.line_y);
    // The draw mode is chosen (never Nop) even for an empty text, before the line.
    const auto modes = surface.Of(Kind::Mode);
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_NE(modes[0].mode, DrawMode::Nop);
    EXPECT_EQ(surface.calls.back().kind, Kind::Line);
    EXPECT_EQ(surface.calls[surface.calls.size() - 2].kind, Kind::Mode);
  }
}

TEST(RainbowTitle, SetsPositionColourAndSizeBeforeEachCharacter) {
  FakeSurface surface;
  RandomGenerator generator(FrozenClock());
  DrawRainbowTitle(surface, generator, u"ab", 45, 0, FixedPoint4::Whole(25));
  // The mode is set after the characters, so it affects only the line; the characters are drawn in
  // whatever mode the surface had before the call. Moving it to the front would change how the
  // title looks.
  const Kind expected[] = {Kind::Position, Kind::Color, Kind::FontSize, Kind::Character,
                           Kind::Position, Kind::Color, Kind::FontSize, Kind::Character,
                           Kind::Mode,     Kind::Line};
  ASSERT_EQ(surface.calls.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(surface.calls[i].kind, expected[i]) << "call " << i;
}

TEST(RainbowTitle, SameArgumentsGiveTheSamePlacesAndOnlyColoursVary) {
  FakeSurface first, second;
  // One generator serves both drawings. Its state moves on between them, and that is what changes
  // the colours.
  RandomGenerator generator(FrozenClock());
  DrawRainbowTitle(first, generator, u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25));
  DrawRainbowTitle(second, generator, u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25));
  ASSERT_EQ(first.calls.size(), second.calls.size());
  bool some_colour_differs = false;
  for (std::size_t i = 0; i < first.calls.size(); ++i) {
    const auto& a = first.calls[i];
    const auto& b = second.calls[i];
    ASSERT_EQ(a.kind, b.kind) << "call " << i;
    // Only calls that carry places are compared. The draw mode is random as well, so two drawings
    // may differ in it.
    if (a.kind == Kind::Position || a.kind == Kind::Line) {
      EXPECT_EQ(a.x, b.x) << "call " << i;
      EXPECT_EQ(a.y, b.y) << "call " << i;
      EXPECT_EQ(a.x2, b.x2) << "call " << i;
      EXPECT_EQ(a.y2, b.y2) << "call " << i;
    }
    if (a.kind == Kind::Color && !(a.color == b.color)) some_colour_differs = true;
  }
  // Even with the clock standing still the second title gets other colours.
  EXPECT_TRUE(some_colour_differs);
}

TEST(RainbowTitle, ColoursAreNeverZeroAndEveryDrawModeButNopOccurs) {
  struct Row {
    const char* name;
    SeedClock clock;
  };
  std::uint64_t ticks = 0;
  // The three clocks cover no change between readings, a steady step and real time; the ranges
  // must hold however the generator is seeded.
  const Row rows[] = {
      {"clock standing still", FrozenClock()},
      {"clock ticking with every reading", [&ticks] { return ticks += 15625; }},
      {"the system clock", SystemSeedClock()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RandomGenerator generator(row.clock);
    // Collected anew for each clock, so every clock has to reach the full coverage by itself.
    std::set<DrawMode> modes;
    std::set<int> reds;
    // 600 titles of eight characters give 4800 colours, about 19 for each value from 1 to 255, and
    // 600 draw modes. That is enough to make a missing mode very unlikely.
    for (int call = 0; call < 600; ++call) {
      FakeSurface surface;
      DrawRainbowTitle(surface, generator, u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25));
      for (const auto& c : surface.Of(Kind::Color)) {
        ASSERT_GE(c.color.red, 1);
        ASSERT_GE(c.color.green, 1);
        ASSERT_GE(c.color.blue, 1);
        reds.insert(c.color.red);
      }
      // The surface never even sees Nop.
      for (const auto& m : surface.Of(Kind::Mode)) {
        ASSERT_NE(m.mode, DrawMode::Nop);
        modes.insert(m.mode);
      }
    }
    // Sixteen modes without Nop leave fifteen.
    EXPECT_EQ(modes.size(), 15u);
    // Slightly below the 255 possible values, so a few that chance leaves out do not fail the
    // test.
    EXPECT_GT(reds.size(), 240u) << "the colours cover the range";
    EXPECT_TRUE(reds.count(255)) << "255 is reachable";
  }
}

TEST(RainbowTitle, ReturnedXStopsAtTheEndOfItsRange) {
  FakeSurface surface;
  RandomGenerator generator(FrozenClock());
  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  // The start is 10 above the lowest value, so taking 30 away would overflow; the result is held
  // at the lowest value.
  const std::int32_t x =
      DrawRainbowTitle(surface, generator, u"a", lowest + 10, 0, FixedPoint4::Whole(25));
  EXPECT_EQ(x, lowest);
  // The drawing itself keeps the pitch.
  ASSERT_EQ(surface.Of(Kind::Position).size(), 1u);
  // Places are computed in double, which holds these values exactly, so they are not held back
  // like the returned integer. The line ends one cell on, at 10 + 30 = 40 above the lowest value.
  EXPECT_EQ(surface.Of(Kind::Position)[0].x, static_cast<double>(lowest) + 10);
  EXPECT_EQ(surface.Of(Kind::Line)[0].x2, static_cast<double>(lowest) + 40);
}

}  // namespace
}  // namespace koropon
