/*
 * Checks the arithmetic that keeps a title character inside its cell. One function finds which
 * pixel columns of a glyph image hold ink; the other takes a cell and an ink extent and returns
 * where to put the glyph's origin and how far to narrow it. Both are pure calculations, so no font
 * or surface is needed.
 */
#include "about/glyph_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace koropon {
namespace {

TEST(FitGlyph, KeepsTheInkInsideItsCell) {
  struct Row {
    const char* name;
    double cell_left, cell_width, ink_left, ink_width;
    GlyphPlacement expected;
  };
  // Ink that fits is only moved: with bearing 15 and width 20 it would span 60 to 80 in a cell
  // ending at 75, so the origin drops from 45 to 40. Wider ink is scaled to one unit less than the
  // cell: 58 becomes 29, a scale of 0.5, and the origin 45 - 0.5 * 5 = 42.5 puts its left edge on
  // the cell's.
  const Row rows[] = {
      {"fits from the left edge", 45, 30, 2, 20, {45, 1}},
      {"blank glyph: at the left edge", 45, 30, 0, 0, {45, 1}},
      {"reaches past the right edge: moved left just so far", 45, 30, 15, 20, {40, 1}},
      {"starts before the cell: moved right", 45, 30, -3, 10, {48, 1}},
      {"as wide as the cell, bearing to the right", 0, 30, 4, 30, {-4, 1}},
      {"as wide as the cell, bearing to the left", 0, 30, -2, 30, {2, 1}},
      {"fractional cell in logical pixels", 45.5, 30, 1.25, 30, {44.25, 1}},
      {"wider than the cell: narrowed from the left edge", 45, 30, 5, 58, {42.5, 0.5}},
      {"wider, left bearing", 0, 30, -4, 31, {4 * 29 / 31.0, 29 / 31.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const GlyphPlacement placed =
        FitGlyph(row.cell_left, row.cell_width, row.ink_left, row.ink_width);
    EXPECT_DOUBLE_EQ(placed.origin_x, row.expected.origin_x);
    EXPECT_DOUBLE_EQ(placed.scale, row.expected.scale);
    // The scale applies to the bearing as well as the width. The small margin absorbs rounding in
    // fractions such as 29/31.
    const double left = placed.origin_x + placed.scale * row.ink_left;
    const double right = left + placed.scale * row.ink_width;
    EXPECT_GE(left, row.cell_left - 1e-9);
    EXPECT_LE(right, row.cell_left + row.cell_width + 1e-9);
  }
}

TEST(FindInkColumns, ColumnsThatAreNotWhite) {
  constexpr std::uint32_t W = 0xFFFFFFFF, k = 0xFF000000;
  struct Row {
    const char* name;
    std::vector<std::uint32_t> pixels;  // 4 columns a row, of which 3 are the image
    std::int32_t height;
    InkColumns expected;
  };
  // The fourth column is padding and mostly black, so reading it as image would break the blank
  // row. A gap between inked columns is counted in, and the top byte is ignored: 0x00FFFFFF is
  // white, 0xFFFFFFFE is not.
  const Row rows[] = {
      {"blank", {W, W, W, k, W, W, W, k}, 2, {0, 0}},
      {"one pixel", {W, W, W, k, W, k, W, k}, 2, {1, 1}},
      {"spread over the rows", {k, W, W, k, W, W, 0xFF808080, k}, 2, {0, 3}},
      {"white in the alpha byte only", {0x00FFFFFF, W, 0xFFFFFFFE, W}, 1, {2, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const InkColumns ink = FindInkColumns(row.pixels.data(), 3, row.height, 4);
    EXPECT_EQ(ink.first, row.expected.first);
    EXPECT_EQ(ink.count, row.expected.count);
  }
}

}  // namespace
}  // namespace koropon
