#pragma once
// A window's persistent drawing: a 32-bit DIB section that the window's WM_PAINT copies to
// the screen, so what is drawn survives repaints and can be drawn before the window shows.
#include <functional>
#include <string>

#include "platform/win32/win32_api.h"
#include "ports/surface.h"

namespace koropon {

// A 32-bit top-down DIB section of `width` × `height` pixels for `dc`; `bits` receives its
// pixels. Null when it cannot be made.
HBITMAP MakeTopDownBitmap(HDC dc, int width, int height, void** bits);

class Win32Surface final : public Surface {
 public:
  // `width` × `height` pixels at 96 DPI, held at `dpi`. Characters are drawn in `face`;
  // lines are `pen_width` pixels (at 96 DPI) wide; Clear fills with `background`.
  Win32Surface(int width, int height, UINT dpi, std::wstring face, int pen_width,
               COLORREF background);
  ~Win32Surface() override;
  Win32Surface(const Win32Surface&) = delete;
  Win32Surface& operator=(const Win32Surface&) = delete;

  void SetPosition(double x, double y) override;
  void SetForeColor(Rgb color) override;
  void SetFontSize(double points) override;
  void DrawCharacter(char16_t character, double cell_width) override;
  void DrawLine(double x1, double y1, double x2, double y2) override;
  void SetDrawMode(DrawMode mode) override;
  void Clear() override;

  // Runs after every change of the image (the window invalidates itself there).
  void OnChanged(std::function<void()> changed) { changed_ = std::move(changed); }
  // Holds the image at another DPI; what was drawn is scaled along.
  void SetDpi(UINT dpi);
  void SetBackground(COLORREF background) { background_ = background; }

  HDC Dc() const { return dc_; }
  int PixelWidth() const { return pixel_width_; }
  int PixelHeight() const { return pixel_height_; }

 private:
  int Device(double logical) const;
  void MakeImage();
  void SelectFont();
  // Where the glyph's ink lies across, from the drawing origin: first column and width, in
  // device pixels.
  struct Ink {
    int left = 0;
    int width = 0;
  };
  Ink MeasureInk(wchar_t character, int baseline_offset) const;
  void Changed();

  int width_, height_;
  UINT dpi_;
  std::wstring face_;
  int pen_width_;
  COLORREF background_;
  int pixel_width_ = 0, pixel_height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_font_ = nullptr;
  double font_points_ = 9;
  bool font_stale_ = true;
  double x_ = 0, y_ = 0;
  COLORREF fore_ = RGB(0, 0, 0);
  DrawMode mode_ = DrawMode::CopyPen;
  std::function<void()> changed_;
};

}  // namespace koropon
