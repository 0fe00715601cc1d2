/*
 * Finds the columns of a rendered glyph that hold ink, and turns an ink extent into the drawing
 * origin and horizontal scale that keep it inside its cell.
 */
#include "about/glyph_fit.h"

#include <algorithm>
#include <cstddef>

namespace koropon {

InkColumns FindInkColumns(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                          std::int32_t stride) {
  std::int32_t first = width, last = -1;
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::int32_t x = 0; x < width; ++x)
      if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  }
  if (last < first) return {};
  return {first, last - first + 1};
}

GlyphPlacement FitGlyph(double cell_left, double cell_width, double ink_left, double ink_width) {
  if (ink_width <= cell_width) {
    double x = cell_left;
    if (ink_left + ink_width > cell_width) x = cell_left + cell_width - ink_width - ink_left;
    if (x + ink_left < cell_left) x = cell_left - ink_left;
    return {x, 1};
  }
  // Ink 40 wide in a cell of 30 gives 29 / 40 = 0.725; subtracting the scaled ink offset puts the
  // ink's start on the cell's left edge.
  const double scale = (cell_width - 1) / ink_width;
  return {cell_left - scale * ink_left, scale};
}

}  // namespace koropon
