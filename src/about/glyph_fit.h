#pragma once
// How a title glyph is kept inside its cell: the surfaces measure where its ink lies and
// draw it where this rule says, so both builds place every glyph alike.
#include <cstdint>

namespace koropon {

// Columns of a scratch image that hold ink: `count` columns from `first`; `count` 0 when
// the image is blank.
struct InkColumns {
  std::int32_t first = 0;
  std::int32_t count = 0;
};

// The inked columns of a `width` × `height` image of 32-bit pixels, `stride` pixels a row:
// every pixel that is not white (the low 24 bits) is ink.
InkColumns FindInkColumns(const std::uint32_t* pixels, std::int32_t width, std::int32_t height,
                          std::int32_t stride);

// Where a glyph is drawn: its drawing origin goes to `origin_x`, and it is narrowed across
// by `scale` about that origin (1: drawn as it is).
struct GlyphPlacement {
  double origin_x = 0;
  double scale = 1;

  bool Narrowed() const { return scale != 1; }
  friend bool operator==(const GlyphPlacement&, const GlyphPlacement&) = default;
};

// A glyph whose ink starts `ink_left` from its drawing origin and is `ink_width` wide, in a
// cell from `cell_left`, `cell_width` wide. It starts at the cell's left edge; moved left
// only as far as the right edge needs, right when its ink would start before the cell, and
// narrowed only if it is still wider than the cell (one unit spare for smoothed edges).
GlyphPlacement FitGlyph(double cell_left, double cell_width, double ink_left, double ink_width);

}  // namespace koropon
