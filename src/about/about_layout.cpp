#include "about/about_layout.h"

namespace koropon {

MouseTarget MouseTargetAt(std::int32_t x, std::int32_t y, const MeasuredLabels& labels) {
  // The link first: it is the one control with a pointer event of its own.
  if (labels.link.Contains(x, y)) return MouseTarget::Link;
  using namespace about_layout;
  const PixelRect others[] = {kIcon,
                              kBanner,
                              kCountLabel.rect,
                              kReleaseLabel.rect,
                              kCreditLabel.rect,
                              labels.notice,
                              labels.caption};
  for (const PixelRect& rect : others) {
    if (rect.Contains(x, y)) return MouseTarget::Control;
  }
  return MouseTarget::Surface;
}

PixelRect AutoSized(const LabelSpec& label, std::int32_t text_width, std::int32_t text_height) {
  return {label.rect.left, label.rect.top, text_width, text_height};
}

}  // namespace koropon
