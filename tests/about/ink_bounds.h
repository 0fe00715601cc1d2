#pragma once
// The box that a drawing covers in a surface's image: both builds' pixel tests check with it
// that each title character stays in its own cell.
#include <algorithm>
#include <limits>

namespace koropon::testing {

struct InkBounds {
  int left = std::numeric_limits<int>::max();
  int right = -1;  // below 0: nothing was drawn
  int top = std::numeric_limits<int>::max();
  int bottom = -1;
};

// The smallest box holding every pixel of a `width` × `height` image for which
// `is_ink(x, y)` is true.
template <typename IsInk>
InkBounds FindInk(int width, int height, IsInk is_ink) {
  InkBounds ink;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (is_ink(x, y)) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
  return ink;
}

}  // namespace koropon::testing
