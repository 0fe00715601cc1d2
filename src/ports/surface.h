#pragma once
// A window's drawing surface with a persistent backing image: what is drawn stays through
// repaints, and can be drawn while the window is still hidden. Coordinates are pixels at
// 96 dots per inch; the adapter scales them to the window's DPI.
#include <cstdint>

namespace koropon {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The sixteen mix modes of lines, numbered as the GDI binary raster operations (D is what
// the surface holds, P the pen colour).
enum class DrawMode : std::int16_t {
  Black = 1,         // 0
  NotMergePen = 2,   // ~(D | P)
  MaskNotPen = 3,    // D & ~P
  NotCopyPen = 4,    // ~P
  MaskPenNot = 5,    // P & ~D
  Not = 6,           // ~D
  XorPen = 7,        // D ^ P
  NotMaskPen = 8,    // ~(D & P)
  MaskPen = 9,       // D & P
  NotXorPen = 10,    // ~(D ^ P)
  Nop = 11,          // D: the surface stays as it is
  MergeNotPen = 12,  // D | ~P
  CopyPen = 13,      // P
  MergePenNot = 14,  // P | ~D
  MergePen = 15,     // D | P
  White = 16,        // 1
};

inline constexpr std::int16_t kFirstDrawMode = 1;
inline constexpr std::int16_t kLastDrawMode = 16;

class Surface {
 public:
  virtual ~Surface() = default;
  // The current position: the top-left corner of the next character's cell.
  virtual void SetPosition(double x, double y) = 0;
  // The colour of the next character and of lines.
  virtual void SetForeColor(Rgb color) = 0;
  // The size of the next character, in points, in the surface's own font face.
  virtual void SetFontSize(double points) = 0;
  // Draws one UTF-16 unit in the cell `cell_width` pixels wide that starts at the current
  // position: glyphs only (transparent background), whatever the draw mode. The glyph starts
  // at the cell's left edge; one whose ink would reach past the cell's right edge is moved
  // left, and if need be narrowed, until it fits, so that neighbouring cells never overlap.
  virtual void DrawCharacter(char16_t character, double cell_width) = 0;
  // A straight line in the foreground colour, the surface's draw width (3 pixels for the
  // about window) and the current draw mode.
  virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
  virtual void SetDrawMode(DrawMode mode) = 0;
  // Returns the backing image to the background colour.
  virtual void Clear() = 0;
};

}  // namespace koropon
