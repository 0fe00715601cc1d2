#pragma once
// How large a label of fixed size draws its text: the face the system substitutes for the
// design face may be taller or wider, and its lines must then neither run into each other
// or past the label's edges (into the next label) nor be cut.
#include <cstdint>
#include <functional>
#include <vector>

#include "about/about_layout.h"

namespace koropon {

// How one line of a label's text is inked at one font size, as the adapter measured it
// with the faces the system really draws it with: its advance, and how far its ink reaches
// above and below its baseline.
struct LineInk {
  double width = 0;
  double above = 0;
  double below = 0;
};

struct LabelTextFit {
  std::int32_t pixel_size = 0;  // the font's em
  double first_baseline = 0;    // below the label's top
  double line_pitch = 0;        // from one baseline to the next
  friend bool operator==(const LabelTextFit&, const LabelTextFit&) = default;
};

// Below this the text is cut rather than shrunk further.
inline constexpr std::int32_t kSmallestLabelPixels = 6;

// The lines of a label's text in `box` (pixels at 96 dots per inch), one baseline every
// box height / lines pixels. The size is the largest from `design_size` down at which every
// line fits the box's width, a clear row lies between one line's ink and the next's, and the first
// line's ink top and the last line's ink bottom stay inside the box; `measure` gives the
// lines' ink at a size. The first baseline lies where the design face has it
// (about_layout::kCellAscent of the em below the top), moved only as far as the ink needs.
LabelTextFit FitLabelText(const PixelRect& box, std::int32_t design_size,
                          const std::function<std::vector<LineInk>(std::int32_t size)>& measure);

}  // namespace koropon
