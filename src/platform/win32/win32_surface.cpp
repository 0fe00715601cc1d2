/*
 * Draws characters and lines into a memory bitmap that outlives each repaint. Callers give
 * positions and sizes in units of 1/96 inch, and Device turns them into pixels at the current DPI.
 * The bitmap and the font stay selected in one device context, so replacing either means selecting
 * the new one before deleting the old. Position, colour, font size and draw mode are only stored
 * by their setters and take effect at the next drawing call. Drawing, clearing and a DPI change
 * end in Changed, which notifies the window.
 */
#include "platform/win32/win32_surface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "about/about_layout.h"
#include "about/glyph_fit.h"

namespace koropon {

// At 32 bits per pixel the rows have no padding, so a row is exactly `width` values long, which
// MeasureInk relies on. The pixels belong to the bitmap and go with it.
HBITMAP MakeTopDownBitmap(HDC dc, int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

Win32Surface::Win32Surface(int width, int height, UINT dpi, std::wstring face, int pen_width,
                           COLORREF background)
    : width_(width),
      height_(height),
      dpi_(dpi == 0 ? 96 : dpi),
      face_(std::move(face)),
      pen_width_(pen_width),
      background_(background) {
  // The context comes first, as MakeImage selects the bitmap into it.
  dc_ = CreateCompatibleDC(nullptr);
  MakeImage();
  Clear();
}

Win32Surface::~Win32Surface() {
  // GDI does not delete a bitmap that is still selected, so the context's first objects go back in
  // before ours are deleted.
  if (old_font_ != nullptr) SelectObject(dc_, old_font_);
  if (font_ != nullptr) DeleteObject(font_);
  if (old_bitmap_ != nullptr) SelectObject(dc_, old_bitmap_);
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  if (dc_ != nullptr) DeleteDC(dc_);
}

int Win32Surface::Device(double logical) const {
  // Rounds to the nearest pixel, halves away from zero: at 120 DPI, 9 gives 11.25 and so 11, while
  // 18 gives 22.5 and so 23.
  return static_cast<int>(std::lround(logical * dpi_ / 96.0));
}

void Win32Surface::MakeImage() {
  pixel_width_ = Device(width_);
  pixel_height_ = Device(height_);
  void* bits = nullptr;
  HBITMAP bitmap = MakeTopDownBitmap(dc_, pixel_width_, pixel_height_, &bits);
  if (bitmap == nullptr) return;  // keeps the old image; drawing goes on there
  HGDIOBJ previous = SelectObject(dc_, bitmap);
  // The first bitmap displaced is the context's own, kept for the destructor; later ones are our
  // former images and are deleted.
  if (old_bitmap_ == nullptr) {
    old_bitmap_ = previous;
  } else {
    DeleteObject(previous);
  }
  bitmap_ = bitmap;
}

void Win32Surface::SetDpi(UINT dpi) {
  // Rescaling loses detail, so an unchanged DPI leaves the image alone.
  if (dpi == 0 || dpi == dpi_) return;
  // Keep a copy of the old image to scale into the new one.
  const int old_width = pixel_width_, old_height = pixel_height_;
  HDC copy_dc = CreateCompatibleDC(dc_);
  HBITMAP copy = CreateCompatibleBitmap(dc_, old_width, old_height);
  HGDIOBJ copy_old = SelectObject(copy_dc, copy);
  BitBlt(copy_dc, 0, 0, old_width, old_height, dc_, 0, 0, SRCCOPY);
  dpi_ = dpi;
  // Deletes the old bitmap, so the copy above must already be complete.
  MakeImage();
  SetStretchBltMode(dc_, HALFTONE);
  // HALFTONE stretching requires the brush origin to be set again after the mode.
  SetBrushOrgEx(dc_, 0, 0, nullptr);
  StretchBlt(dc_, 0, 0, pixel_width_, pixel_height_, copy_dc, 0, 0, old_width, old_height, SRCCOPY);
  SelectObject(copy_dc, copy_old);
  DeleteObject(copy);
  DeleteDC(copy_dc);
  // The font's pixel height depends on the DPI; the next DrawCharacter makes a new font.
  font_stale_ = true;
  Changed();
}

void Win32Surface::SetPosition(double x, double y) {
  x_ = x;
  y_ = y;
}

void Win32Surface::SetForeColor(Rgb color) { fore_ = RGB(color.red, color.green, color.blue); }

void Win32Surface::SetFontSize(double points) {
  if (points != font_points_) font_stale_ = true;
  font_points_ = points;
}

void Win32Surface::SelectFont() {
  if (!font_stale_ && font_ != nullptr) return;
  LOGFONTW font{};
  // Negative asks for the em height rather than the cell height: 9 points give -12 at 96 DPI and
  // -18 at 144.
  font.lfHeight = -static_cast<LONG>(std::lround(font_points_ * dpi_ / 72.0));  // em height
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(font.lfFaceName, face_.c_str(), LF_FACESIZE);
  HFONT made = CreateFontIndirectW(&font);
  // The old font stays selected and the stale flag set, so the next character tries again.
  if (made == nullptr) return;
  HGDIOBJ previous = SelectObject(dc_, made);
  if (old_font_ == nullptr) old_font_ = previous;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = made;
  font_stale_ = false;
}

Win32Surface::Ink Win32Surface::MeasureInk(wchar_t character, int baseline_offset) const {
  // Drawn once, black on white, into a scratch image wide enough for any glyph of the font;
  // the inked columns are what the glyph really covers, fallback fonts and smoothing
  // included.
  const int em = std::max(1, Device(font_points_ * 96.0 / 72.0));
  // Starting one em in leaves room for ink that reaches left of the drawing origin.
  const int width = 4 * em, height = 2 * em + baseline_offset, origin = em;
  Ink ink;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(dc_);
  HBITMAP bitmap = MakeTopDownBitmap(dc, width, height, &bits);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return ink;
  }
  HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  HGDIOBJ old_font = SelectObject(dc, font_);
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  TextOutW(dc, origin, baseline_offset, &character, 1);
  // GDI may batch its drawing; the pixels can be read directly only after a flush.
  GdiFlush();
  const InkColumns columns =
      FindInkColumns(static_cast<const std::uint32_t*>(bits), width, height, width);
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  // Relative to the origin: with an em of 12, ink starting in column 13 gives a left of 1. A blank
  // glyph keeps width 0.
  if (columns.count > 0) ink = {columns.first - origin, columns.count};
  return ink;
}

void Win32Surface::DrawCharacter(char16_t character, double cell_width) {
  SelectFont();
  // Glyphs only, and always plainly: the draw mode is for lines.
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, fore_);
  SetTextAlign(dc_, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  const double em = font_points_ * 96.0 / 72.0;
  const wchar_t text = static_cast<wchar_t>(character);
  const int left = Device(x_);
  // The difference of two rounded edges, not a rounded width, so neighbouring cells meet without
  // gap or overlap: at 120 DPI, a cell from 9 to 18 covers pixels 11 to 23.
  const int cell = Device(x_ + cell_width) - left;
  const int top = Device(y_);
  const int baseline = Device(y_ + em * about_layout::kCellAscent) - top;
  const Ink ink = MeasureInk(text, baseline);

  const GlyphPlacement placed = FitGlyph(left, cell, ink.left, ink.width);
  if (!placed.Narrowed()) {
    TextOutW(dc_, static_cast<int>(placed.origin_x), top + baseline, &text, 1);
  } else {
    const int old_mode = SetGraphicsMode(dc_, GM_ADVANCED);
    const auto scale = static_cast<float>(placed.scale);
    // Scales x only, then shifts by origin_x; the text is therefore drawn at x = 0.
    const XFORM narrow{scale, 0, 0, 1, static_cast<float>(placed.origin_x), 0};
    SetWorldTransform(dc_, &narrow);
    TextOutW(dc_, 0, top + baseline, &text, 1);
    // The transform must be the identity again before the context can leave GM_ADVANCED.
    ModifyWorldTransform(dc_, nullptr, MWT_IDENTITY);
    SetGraphicsMode(dc_, old_mode);
  }
  Changed();
}

void Win32Surface::DrawLine(double x1, double y1, double x2, double y2) {
  HPEN pen = CreatePen(PS_SOLID, Device(pen_width_), fore_);
  if (pen == nullptr) return;
  HGDIOBJ old_pen = SelectObject(dc_, pen);
  SetROP2(dc_, static_cast<int>(mode_));  // the modes are numbered as R2_BLACK..R2_WHITE
  MoveToEx(dc_, Device(x1), Device(y1), nullptr);
  LineTo(dc_, Device(x2), Device(y2));
  // Back to the default, so the mode does not linger in the context that Dc() hands out.
  SetROP2(dc_, R2_COPYPEN);
  SelectObject(dc_, old_pen);
  DeleteObject(pen);
  Changed();
}

void Win32Surface::SetDrawMode(DrawMode mode) {
  const int value = static_cast<int>(mode);
  // A number outside the range is ignored and the earlier mode stays, as DrawLine passes it
  // straight to SetROP2.
  if (value >= kFirstDrawMode && value <= kLastDrawMode) mode_ = mode;
}

void Win32Surface::Clear() {
  HBRUSH brush = CreateSolidBrush(background_);
  const RECT all{0, 0, pixel_width_, pixel_height_};
  FillRect(dc_, &all, brush);
  DeleteObject(brush);
  Changed();
}

void Win32Surface::Changed() {
  // Empty until OnChanged is called, as during the constructor's Clear.
  if (changed_) changed_();
}

}  // namespace koropon
