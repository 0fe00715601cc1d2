/*
 * Checks FitLabelText against made-up faces whose measurements grow in proportion to the pixel
 * size. The callback plays the text measurer, and the result must be the largest size from 13 down
 * at which the lines fit the box and keep clear of each other, or the smallest size when none
 * fits.
 */
#include "about/label_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace koropon {
namespace {

// A line whose ink scales with the size: per pixel of em, its advance and the ink above
// and below its baseline.
struct Line {
  double width, above, below;
};

TEST(FitLabelText, LargestSizeWhoseLinesStayApartAndInside) {
  struct Row {
    const char* row;
    PixelRect box;
    std::vector<Line> lines;
    LabelTextFit expected;
  };
  const PixelRect release{9, 63, 397, 42};  // three lines, a baseline every 14 pixels
  const PixelRect count{88, 42, 315, 19};
  const Line design{20, 0.86, 0.14};
  // Touching lines: at 12 pixels, 0.25 × 12 below plus 0.9 × 12 above takes 13.8 of the 14-pixel
  // pitch, leaving less than one free row; at 11 it takes 12.65, which fits. Too wide: 32 × 13 =
  // 416 exceeds 397, while 32 × 12 = 384 does not. Low ink: 19 − 13 × 0.9 = 7.3 puts the baseline
  // above the usual 13 × 0.86 = 11.18.
  const std::vector<Row> rows = {
      {"the design face: as designed", release, {design, design, design}, {13, 13 * 0.86, 14}},
      {"a fallback reaching higher: the first baseline moved down",
       release,
       {{20, 0.9, 0.1}, design, design},
       {13, 13 * 0.9, 14}},
      {"lines that would touch: shrunk until a row lies between them",
       release,
       {{20, 0.9, 0.25}, {20, 0.9, 0.25}, design},
       {11, 11 * 0.9, 14}},
      {"lines one row apart at the design size: kept",
       release,
       {{20, 0.85, 2.0 / 13}, {20, 11.0 / 13, 0}, design},
       {13, 13 * 0.86, 14}},
      {"a low last line: shrunk until it stays inside",
       release,
       {design, design, {20, 0.86, 0.5}},
       {10, 10 * 0.86, 14}},
      {"a taller face: shrunk until three lines fit",
       release,
       {{20, 1.0, 0.3}, {20, 1.0, 0.3}, {20, 1.0, 0.3}},
       {10, 10.0, 14}},
      {"too wide: shrunk until the widest line fits",
       release,
       {design, {32, 0.86, 0.14}, design},
       {12, 12 * 0.86, 14}},
      {"one line in a taller label", count, {{10, 0.9, 0.1}}, {13, 13 * 0.9, 19}},
      {"ink low in one line: its baseline moved up",
       count,
       {{10, 0.5, 0.9}},
       {13, 19 - 13 * 0.9, 19}},
      {"fits at no size: the smallest, its ink top inside",
       release,
       {{200, 1, 1}},
       {kSmallestLabelPixels, kSmallestLabelPixels * 1.0, 42}},
      {"no ink at all: the design size", release, {{0, 0, 0}}, {13, 13 * 0.86, 42}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    std::vector<std::int32_t> asked;
    const LabelTextFit fit = FitLabelText(row.box, 13, [&](std::int32_t size) {
      asked.push_back(size);
      std::vector<LineInk> inks;
      for (const Line& line : row.lines)
        inks.push_back({line.width * size, line.above * size, line.below * size});
      return inks;
    });
    EXPECT_EQ(fit.pixel_size, row.expected.pixel_size);
    EXPECT_NEAR(fit.first_baseline, row.expected.first_baseline, 1e-9);
    // The pitch is the box height divided by the number of lines: 42 / 3 = 14, or the full 42 for
    // one line.
    EXPECT_DOUBLE_EQ(fit.line_pitch, row.expected.line_pitch);
    // Measured from the design size down, each size once.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), 13);
    // A fit at 10 takes four calls: 13, 12, 11 and 10.
    EXPECT_EQ(static_cast<std::int32_t>(asked.size()), 13 - fit.pixel_size + 1);
  }
}

}  // namespace
}  // namespace koropon
