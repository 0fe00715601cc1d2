#pragma once
// Where a menu the program pops itself opens: never under the pointer, so that a second
// click on the icon (or a double click) can only land outside it.
#include <cstdint>
#include <vector>

namespace koropon {

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// A rectangle in screen pixels: `left` and `top` inside it, `Right()` and `Bottom()` just
// outside.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  constexpr std::int32_t Right() const { return left + width; }
  constexpr std::int32_t Bottom() const { return top + height; }
  constexpr bool Contains(ScreenPoint p) const {
    return p.x >= left && p.x < Right() && p.y >= top && p.y < Bottom();
  }
  friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// One screen (monitor) of the desktop: all of it, and the part panels leave free.
struct ScreenArea {
  ScreenRect bounds;
  ScreenRect work_area;
};

struct MenuSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The menu's rectangle for a pointer at `pointer` on a desktop of `screens`: inside the
// work area of the screen under the pointer (the nearest screen when none is), centred
// across on the pointer as far as that area allows, and below the pointer where it fits,
// else above it with its bottom edge at the pointer. When the pointer lies outside the work
// area (on a panel), "at the pointer" becomes the work area's edge nearest to it. A menu
// taller than the room on either side opens beside the pointer (right of it, else left),
// and one that fits nowhere whole goes above or below where there is more room, its height
// cut to that room; the pointer stays outside it all the same. No screens: nothing is
// clamped.
ScreenRect PlaceMenu(const std::vector<ScreenArea>& screens, ScreenPoint pointer, MenuSize menu);

}  // namespace koropon
