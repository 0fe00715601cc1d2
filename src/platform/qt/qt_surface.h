#pragma once
// A window's persistent drawing as a QImage that the window's paintEvent copies, so what is
// drawn survives repaints and can be drawn before the window shows.
#include <QColor>
#include <QFont>
#include <QImage>
#include <functional>

#include "ports/surface.h"

namespace koropon {

class QtSurface final : public Surface {
 public:
  // `width` × `height` logical pixels, held at `device_pixel_ratio`; characters in the
  // family of `font`, lines `pen_width` pixels wide, Clear fills with `background`.
  QtSurface(int width, int height, qreal device_pixel_ratio, QFont font, int pen_width,
            QColor background);

  void SetPosition(double x, double y) override;
  void SetForeColor(Rgb color) override;
  void SetFontSize(double points) override;
  void DrawCharacter(char16_t character, double cell_width) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void SetDrawMode(DrawMode mode) override;
  void Clear() override;

  // Runs after every change of the image (the window schedules a repaint there).
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  void SetBackground(QColor background) { background_ = background; }
  // Holds the image at another device pixel ratio; what was drawn is scaled along.
  void SetDevicePixelRatio(qreal ratio);

  const QImage& Image() const { return image_; }

 private:
  QFont CharacterFont() const;
  void Changed();

  int width_, height_;
  QFont font_;
  int pen_width_;
  QColor background_;
  QImage image_;
  double x_ = 0, y_ = 0;
  QColor fore_ = Qt::black;
  double points_ = 9;
  DrawMode mode_ = DrawMode::CopyPen;
  std::function<void()> changed_;
};

}  // namespace koropon
