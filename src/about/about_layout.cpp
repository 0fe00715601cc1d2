/*
 * Hit-tests points against the about window's labels and pictures, and supplies the link's colours
 * and the boxes of labels sized to their text.
 */
#include "about/about_layout.h"

namespace koropon {

MouseTarget MouseTargetAt(std::int32_t x, std::int32_t y, const MeasuredLabels& labels) {
  // The link first: it is the one control with a pointer event of its own.
  if (labels.link.Contains(x, y)) return MouseTarget::Link;
  using namespace about_layout;
  // Notice and caption come in as measured, since their drawn size follows their text; the order
  // is free, as every match gives Control.
  const PixelRect others[] = {
      kIcon,         kBanner,       kCountLabel.rect, kReleaseLabel.rect, kCreditLabel.rect,
      labels.notice, labels.caption};
  for (const PixelRect& rect : others) {
    if (rect.Contains(x, y)) return MouseTarget::Control;
  }
  return MouseTarget::Surface;
}

LinkColors LinkColorsOf(LinkLook look) {
  if (look == LinkLook::Hover) return {Color::Of(255, 0, 255), Color::Of(255, 248, 224)};
  return {Color::Of(0, 0, 255), Color::System(SystemColor::ButtonFace)};
}

PixelRect AutoSized(const LabelSpec& label, std::int32_t text_width, std::int32_t text_height) {
  // The design size is dropped: {-1, 121, 266, 15} with text measured 240 by 16 gives {-1, 121,
  // 240, 16}.
  return {label.rect.left, label.rect.top, text_width, text_height};
}

}  // namespace koropon
