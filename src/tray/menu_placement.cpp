#include "tray/menu_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace koropon {

namespace {

// How far `p` lies from `rect`, squared (0 inside).
std::int64_t DistanceSquared(const ScreenRect& rect, ScreenPoint p) {
  auto gap = [](std::int64_t v, std::int64_t low, std::int64_t high) -> std::int64_t {
    if (v < low) return low - v;
    if (v >= high) return v - high + 1;
    return 0;
  };
  const std::int64_t dx = gap(p.x, rect.left, rect.Right());
  const std::int64_t dy = gap(p.y, rect.top, rect.Bottom());
  return dx * dx + dy * dy;
}

const ScreenArea* ScreenUnder(const std::vector<ScreenArea>& screens, ScreenPoint pointer) {
  const ScreenArea* best = nullptr;
  std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
  for (const ScreenArea& screen : screens) {
    const std::int64_t d = DistanceSquared(screen.bounds, pointer);
    if (d < best_distance) {
      best = &screen;
      best_distance = d;
    }
  }
  return best;
}

}  // namespace

ScreenRect PlaceMenu(const std::vector<ScreenArea>& screens, ScreenPoint pointer, MenuSize menu) {
  const std::int32_t width = std::max<std::int32_t>(menu.width, 0);
  const std::int32_t height = std::max<std::int32_t>(menu.height, 0);
  const std::int32_t centred = pointer.x - width / 2;
  const ScreenArea* screen = ScreenUnder(screens, pointer);
  if (screen == nullptr) return {centred, pointer.y + 1, width, height};
  // A screen that reports an empty work area still has its bounds.
  const ScreenRect area = screen->work_area.width > 0 && screen->work_area.height > 0
                              ? screen->work_area
                              : screen->bounds;

  const std::int32_t left =
      width >= area.width ? area.left : std::clamp(centred, area.left, area.Right() - width);

  // Below: the first row under the pointer; above: the menu ends on the pointer's row, which
  // stays outside it.
  const std::int32_t below_top = std::max(pointer.y + 1, area.top);
  const std::int32_t above_bottom = std::min(pointer.y, area.Bottom());
  const std::int32_t room_below = area.Bottom() - below_top;
  const std::int32_t room_above = above_bottom - area.top;
  if (height <= room_below) return {left, below_top, width, height};
  if (height <= room_above) return {left, above_bottom - height, width, height};
  // Too tall for either side: beside the pointer, right of it where there is room, else left
  // of it, as high as the area lets it be and as centred on the pointer's row.
  if (height <= area.height) {
    const std::int32_t top = std::clamp(pointer.y - height / 2, area.top, area.Bottom() - height);
    const std::int32_t right_left = std::max(pointer.x + 1, area.left);
    if (right_left + width <= area.Right()) return {right_left, top, width, height};
    const std::int32_t left_right = std::min(pointer.x, area.Right());
    if (left_right - width >= area.left) return {left_right - width, top, width, height};
  }
  // Fits nowhere whole: cut to the larger room above or below (the menu scrolls).
  if (room_below >= room_above) return {left, below_top, width, std::max(room_below, 0)};
  return {left, area.top, width, room_above};
}

}  // namespace koropon
