#include "platform/qt/qt_surface.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "about/about_layout.h"
#include "about/glyph_fit.h"

namespace koropon {
namespace {

// The raster operation of each draw mode, with the colour it draws in; `draws` is false for
// Nop, which leaves the image as it is.
struct QtLineMode {
  bool draws = true;
  QPainter::CompositionMode composition = QPainter::CompositionMode_Source;
  bool fixed_colour = false;  // Black and White draw their own colour, not the pen's
  QColor colour;
};

QtLineMode LineModeFor(DrawMode mode) {
  // D is the image, P (the source) the pen. QPainter's raster operations work on the whole
  // pixel; the image has no alpha channel of its own, so only the colour counts.
  using C = QPainter::CompositionMode;
  switch (mode) {
    case DrawMode::Black:  // 0: drawn in black, whatever the pen
      return {true, C::CompositionMode_Source, true, QColor(0, 0, 0)};
    case DrawMode::NotMergePen:  // ~(D | P)
      return {true, C::RasterOp_NotSourceAndNotDestination, false, {}};
    case DrawMode::MaskNotPen:  // D & ~P
      return {true, C::RasterOp_NotSourceAndDestination, false, {}};
    case DrawMode::NotCopyPen:  // ~P
      return {true, C::RasterOp_NotSource, false, {}};
    case DrawMode::MaskPenNot:  // P & ~D
      return {true, C::RasterOp_SourceAndNotDestination, false, {}};
    case DrawMode::Not:  // ~D
      return {true, C::RasterOp_NotDestination, false, {}};
    case DrawMode::XorPen:  // D ^ P
      return {true, C::RasterOp_SourceXorDestination, false, {}};
    case DrawMode::NotMaskPen:  // ~(D & P)
      return {true, C::RasterOp_NotSourceOrNotDestination, false, {}};
    case DrawMode::MaskPen:  // D & P
      return {true, C::RasterOp_SourceAndDestination, false, {}};
    case DrawMode::NotXorPen:  // ~(D ^ P)
      return {true, C::RasterOp_NotSourceXorDestination, false, {}};
    case DrawMode::Nop:  // D: nothing is drawn at all
      return {false, C::CompositionMode_Source, false, {}};
    case DrawMode::MergeNotPen:  // D | ~P
      return {true, C::RasterOp_NotSourceOrDestination, false, {}};
    case DrawMode::CopyPen:  // P: a plain copy of the pen
      return {true, C::CompositionMode_Source, false, {}};
    case DrawMode::MergePenNot:  // P | ~D
      return {true, C::RasterOp_SourceOrNotDestination, false, {}};
    case DrawMode::MergePen:  // D | P
      return {true, C::RasterOp_SourceOrDestination, false, {}};
    case DrawMode::White:  // 1: drawn in white, whatever the pen
      return {true, C::CompositionMode_Source, true, QColor(255, 255, 255)};
  }
  return {true, C::CompositionMode_Source, false, {}};
}

}  // namespace

QtSurface::QtSurface(int width, int height, qreal device_pixel_ratio, QFont font, int pen_width,
                     QColor background)
    : width_(width),
      height_(height),
      font_(std::move(font)),
      pen_width_(pen_width),
      background_(background) {
  SetDevicePixelRatio(device_pixel_ratio);
}

void QtSurface::SetDevicePixelRatio(qreal ratio) {
  if (ratio <= 0) ratio = 1;
  if (!image_.isNull() && ratio == image_.devicePixelRatio()) return;
  QImage image(static_cast<int>(std::lround(width_ * ratio)),
               static_cast<int>(std::lround(height_ * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(background_);
  if (!image_.isNull()) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width_, height_), image_);
  }
  image_ = std::move(image);
  Changed();
}

void QtSurface::SetPosition(double x, double y) {
  x_ = x;
  y_ = y;
}

void QtSurface::SetForeColor(Rgb color) { fore_ = QColor(color.red, color.green, color.blue); }

void QtSurface::SetFontSize(double points) { points_ = points; }

QFont QtSurface::CharacterFont() const {
  QFont font = font_;
  // Points at 96 dots per inch, as every other size of the window: a pixel size, so the
  // desktop's font DPI setting does not move the title off its pitch.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(points_ * 96.0 / 72.0))));
  return font;
}

void QtSurface::DrawCharacter(char16_t character, double cell_width) {
  const QFont font = CharacterFont();
  const QString text(QChar(static_cast<char16_t>(character)));
  const double em = points_ * 96.0 / 72.0;
  const QPointF origin(x_, y_ + em * about_layout::kCellAscent);

  // Where the ink really lies, fallback fonts included: drawn once on a scratch image.
  const qreal ratio = image_.devicePixelRatio();
  const int scratch_width = static_cast<int>(std::ceil(4 * em * ratio)) + 2;
  const int scratch_height = static_cast<int>(std::ceil(2 * em * ratio)) + 2;
  QImage scratch(scratch_width, scratch_height, QImage::Format_RGB32);
  scratch.setDevicePixelRatio(ratio);
  scratch.fill(Qt::white);
  {
    QPainter painter(&scratch);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(em, em * about_layout::kCellAscent), text);
  }
  const InkColumns ink =
      FindInkColumns(reinterpret_cast<const std::uint32_t*>(scratch.constBits()), scratch_width,
                     scratch_height, static_cast<int>(scratch.bytesPerLine() / 4));

  QPainter painter(&image_);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);  // plainly, any mode
  painter.setFont(font);
  painter.setPen(fore_);
  if (ink.count > 0) {
    const GlyphPlacement placed =
        FitGlyph(x_, cell_width, ink.first / ratio - em, ink.count / ratio);
    if (placed.Narrowed()) {
      painter.translate(placed.origin_x, 0);
      painter.scale(placed.scale, 1);
      painter.drawText(QPointF(0, origin.y()), text);
    } else {
      painter.drawText(QPointF(placed.origin_x, origin.y()), text);
    }
  }
  painter.end();
  Changed();
}

void QtSurface::DrawLine(double x1, double y1, double x2, double y2) {
  const QtLineMode line = LineModeFor(mode_);
  if (!line.draws) return;
  QPainter painter(&image_);
  // Raster operations need aliased drawing; smoothed edges would blend instead.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setCompositionMode(line.composition);
  painter.setPen(QPen(line.fixed_colour ? line.colour : fore_, pen_width_, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
  // An aliased pen of even width puts its extra row above the line; GDI puts it below.
  const double shift = pen_width_ % 2 == 0 ? 0.5 : 0.0;
  painter.drawLine(QPointF(x1, y1 + shift), QPointF(x2, y2 + shift));
  painter.end();
  Changed();
}

void QtSurface::SetDrawMode(DrawMode mode) {
  const int value = static_cast<int>(mode);
  if (value >= kFirstDrawMode && value <= kLastDrawMode) mode_ = mode;
}

void QtSurface::Clear() {
  image_.fill(background_);
  Changed();
}

void QtSurface::Changed() {
  if (changed_) changed_();
}

}  // namespace koropon
