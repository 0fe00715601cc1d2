#include "about/label_fit.h"

#include <algorithm>

namespace koropon {

namespace {

// Lines whose ink meets read as one: one clear row between them at the least.
constexpr double kLineGap = 1;
// Measured ink is whole pixels at 96 DPI or a fraction of them at another: what is left
// over from the arithmetic is no overlap.
constexpr double kSlack = 1e-9;

// The room the first baseline has: from the first line's ink top to where the last line's
// ink would leave the box. Empty, from the first line's ink top, when a line is too wide or
// runs into the next.
struct Room {
  double lowest = 0;
  double highest = -1;
  bool Empty() const { return highest < lowest; }
};

Room BaselineRoom(const std::vector<LineInk>& lines, const PixelRect& box, double pitch) {
  if (lines.empty()) return {0, static_cast<double>(box.height)};
  const Room none{lines.front().above, lines.front().above - 1};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].width > box.width + kSlack) return none;
    if (i + 1 < lines.size() && lines[i].below + kLineGap + lines[i + 1].above > pitch + kSlack)
      return none;
  }
  const double span = pitch * static_cast<double>(lines.size() - 1);
  const double highest = box.height - span - lines.back().below;
  if (highest + kSlack < lines.front().above) return none;
  return {lines.front().above, std::max(highest, lines.front().above)};
}

}  // namespace

LabelTextFit FitLabelText(const PixelRect& box, std::int32_t design_size,
                          const std::function<std::vector<LineInk>(std::int32_t size)>& measure) {
  std::int32_t size = std::max(design_size, kSmallestLabelPixels);
  std::vector<LineInk> lines = measure(size);
  const double pitch =
      static_cast<double>(box.height) / static_cast<double>(std::max<std::size_t>(lines.size(), 1));
  Room room = BaselineRoom(lines, box, pitch);
  while (size > kSmallestLabelPixels && room.Empty()) {
    --size;
    lines = measure(size);
    room = BaselineRoom(lines, box, pitch);
  }
  // Where the design face puts it, then down as far as the first line's ink needs and up
  // as far as the last line's; at the smallest size, ink that does not fit is cut below.
  double baseline = size * about_layout::kCellAscent;
  if (baseline > room.highest) baseline = room.highest;
  if (baseline < room.lowest) baseline = room.lowest;
  return {size, baseline, pitch};
}

}  // namespace koropon
