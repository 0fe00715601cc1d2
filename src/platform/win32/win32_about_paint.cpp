#include "platform/win32/win32_about_paint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "about/about_texts.h"
#include "platform/win32/win32_text.h"

namespace koropon {
namespace {

using namespace about_layout;

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Zero ends the enumeration: one match is enough to know that the face exists.
  return 0;
}

// Asks GDI to enumerate this face in whatever character sets it has; the callback runs at least
// once if the face is installed, and found stays false otherwise.
bool FontExists(const wchar_t* face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// System colours are looked up at each call, so a paint after a colour change picks up the new
// ones.
COLORREF ResolveColor(const Color& color) {
  if (!color.is_system) return RGB(color.rgb.red, color.rgb.green, color.rgb.blue);
  switch (color.system) {
    case SystemColor::ButtonFace:
      return GetSysColor(COLOR_BTNFACE);
    case SystemColor::ButtonShadow:
      return GetSysColor(COLOR_BTNSHADOW);
    case SystemColor::Window:
      return GetSysColor(COLOR_WINDOW);
    case SystemColor::InfoText:
      return GetSysColor(COLOR_INFOTEXT);
    case SystemColor::ButtonText:
      break;
  }
  // ButtonText leaves the switch to end here, and so would a value outside the enumeration, so
  // there is always a colour to return.
  return GetSysColor(COLOR_BTNTEXT);
}

// A negative height asks GDI for the em height rather than the cell height. For example, 9 points
// at 96 DPI give 9 * 96 / 72 = 12, so lfHeight is -12; at 144 DPI it is -18.
HFONT MakeFont(const std::wstring& face, double points, bool underline, BYTE charset, UINT dpi) {
  LOGFONTW font{};
  font.lfHeight = -static_cast<LONG>(std::lround(points * dpi / 72.0));  // em height
  font.lfWeight = FW_NORMAL;
  font.lfUnderline = underline ? TRUE : FALSE;
  font.lfCharSet = charset;
  lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

// Rounds to the nearest pixel: 10 units at 120 DPI are 12.5 and become 13.
int Device(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * static_cast<double>(dpi) / 96.0));
}

// Scales the edges, not the width and height, so rectangles that touch in the layout still touch
// on screen. At 144 DPI, left 1 and width 1 give edges 2 and 3, one pixel wide, where scaling the
// width alone would give 2.
RECT Device(const PixelRect& rect, UINT dpi) {
  return {Device(rect.left, dpi), Device(rect.top, dpi), Device(rect.left + rect.width, dpi),
          Device(rect.top + rect.height, dpi)};
}

// The em in 96 DPI units: 9 points are 12. A label without a face of its own uses the default
// size, matching the font that AboutFonts::For picks for it.
double EmOf(const LabelSpec& label) {
  return (label.font.face == nullptr ? kDefaultPoints : label.font.points) * 96.0 / 72.0;
}

// Splits at CR LF. Empty text gives one empty line, and a trailing CR LF adds an empty last line,
// which counts towards a measured height.
std::vector<std::wstring> Lines(const std::u16string& text) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(u"\r\n", start);
    // On the last piece end is npos, so the count exceeds what is left and substr stops at the end
    // of the text.
    lines.emplace_back(Wide(text.substr(start, end - start)));
    if (end == std::u16string::npos) break;
    start = end + 2;
  }
  return lines;
}

// A label's text, clipped to the label as a label clips: its lines where `fit` puts them,
// or without one, one em per line and each baseline where the design face has it. `back`
// null: a transparent label.
void DrawLabel(HDC dc, UINT dpi, const LabelSpec& label, const PixelRect& rect, HFONT font,
               COLORREF text_color, const COLORREF* back, const std::u16string& text,
               const LabelTextFit* fit = nullptr) {
  const RECT area = Device(rect, dpi);
  if (back != nullptr) {
    HBRUSH brush = CreateSolidBrush(*back);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
  }
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text_color);
  SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
  const double em = EmOf(label);
  const double first_baseline = fit != nullptr ? fit->first_baseline : em * kCellAscent;
  const double pitch = fit != nullptr ? fit->line_pitch : em;
  const std::vector<std::wstring> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::wstring& line = lines[i];
    const int length = static_cast<int>(line.size());
    int x = area.left;
    if (label.align == TextAlign::Right) {
      SIZE size{};
      GetTextExtentPoint32W(dc, line.c_str(), length, &size);
      x = area.right - size.cx;
    }
    const int y = Device(rect.top + first_baseline + pitch * static_cast<double>(i), dpi);
    // A label of fixed size clips its text; one sized to its text keeps the underline that
    // hangs just below its last line.
    ExtTextOutW(dc, x, y, label.auto_size ? 0 : ETO_CLIPPED, &area, line.c_str(),
                static_cast<UINT>(length), nullptr);
  }
  SelectObject(dc, old);
}

// Ink this faint (a quarter of a pixel covered) is the smoothing of an edge, not a stroke.
constexpr int kInkLevel = 192;

// One line's ink as GDI really draws it with `font`, whatever face the system substitutes:
// the rows of a scratch picture that the line covers, in pixels at 96 DPI.
LineInk InkOf(HFONT font, const std::wstring& line, UINT dpi) {
  const double scale = static_cast<double>(dpi) / 96.0;
  LineInk ink;
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return ink;
  HGDIOBJ old_font = SelectObject(dc, font);
  const int length = static_cast<int>(line.size());
  SIZE size{};
  GetTextExtentPoint32W(dc, line.c_str(), length, &size);
  ink.width = size.cx / scale;
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int em = std::max<int>(metrics.tmHeight, 1);
  const int width = size.cx + 2 * em;
  const int height = 4 * em;
  const int baseline = 2 * em;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP picture =
      length == 0 ? nullptr : CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (picture != nullptr && bits != nullptr) {
    HGDIOBJ old_picture = SelectObject(dc, picture);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    ExtTextOutW(dc, em, baseline, 0, nullptr, line.c_str(), static_cast<UINT>(length), nullptr);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
        const int darkest = std::min({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
        if (darkest < kInkLevel) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    if (top >= 0) {
      ink.above = (baseline - top) / scale;
      ink.below = (bottom + 1 - baseline) / scale;
    }
    SelectObject(dc, old_picture);
  }
  if (picture != nullptr) DeleteObject(picture);
  SelectObject(dc, old_font);
  DeleteDC(dc);
  return ink;
}

void DrawDivider(HDC dc, UINT dpi) {
  for (const PixelLine& line : kDivider) {
    HPEN pen =
        CreatePen(PS_SOLID, Device(line.width, dpi), ResolveColor(Color::System(line.color)));
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, R2_COPYPEN);
    MoveToEx(dc, Device(line.x1, dpi), Device(line.y1, dpi), nullptr);
    LineTo(dc, Device(line.x2, dpi), Device(line.y2, dpi));
    // The pen has to leave the DC before it is deleted, as GDI does not delete a pen that is still
    // selected.
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

// Stretches the whole bitmap, whatever its size, to the scaled rectangle. A null picture draws
// nothing.
void DrawPicture(HDC dc, UINT dpi, HBITMAP picture, const PixelRect& rect) {
  if (picture == nullptr) return;
  BITMAP info{};
  GetObjectW(picture, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, picture);
  const RECT area = Device(rect, dpi);
  SetStretchBltMode(dc, HALFTONE);
  // Windows requires the brush origin to be set again after HALFTONE is chosen, or the brush
  // pattern can be misaligned.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, source, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

// Declared ahead because PaintAbout, which guards it with SaveDC and RestoreDC, stands before its
// definition.
void PaintParts(HDC dc, const Win32Surface& surface, const AboutPaint& paint);

}  // namespace

std::wstring AboutDefaultFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
      metrics.lfMessageFont.lfFaceName[0] != L'\0')
    return metrics.lfMessageFont.lfFaceName;
  // Used when the system query fails or names no face.
  return L"MS Shell Dlg 2";
}

std::wstring AboutLabelFace() {
  const wchar_t* faces[] = {Wide(kLabelFace), L"Yu Gothic UI", L"Meiryo UI", L"MS UI Gothic"};
  // The order is the preference: the first installed face wins, and the message font's face is the
  // last resort.
  for (const wchar_t* face : faces)
    if (FontExists(face)) return face;
  return AboutDefaultFace();
}

AboutFonts::AboutFonts(UINT dpi)
    : dpi_(dpi), label_face_(AboutLabelFace()), default_face_(AboutDefaultFace()) {
  count_ = MakeFont(label_face_, kCountLabel.font.points, false, SHIFTJIS_CHARSET, dpi);
  notice_ = MakeFont(label_face_, kNoticeLabel.font.points, false, SHIFTJIS_CHARSET, dpi);
  link_ = MakeFont(label_face_, kLinkLabel.font.points, true, SHIFTJIS_CHARSET, dpi);
  standard_ = MakeFont(default_face_, kDefaultPoints, false, DEFAULT_CHARSET, dpi);
}

AboutFonts::~AboutFonts() {
  for (HFONT font : {count_, notice_, link_, standard_})
    if (font != nullptr) DeleteObject(font);
  for (FittedText* text : {&count_text_, &release_text_, &credit_text_}) Release(*text);
}

void AboutFonts::Release(FittedText& text) {
  if (text.font != nullptr) DeleteObject(text.font);
  text = {};
}

FittedText AboutFonts::Fit(const LabelSpec& label, const std::u16string& text) const {
  const bool own_face = label.font.face != nullptr;
  const std::wstring& face = own_face ? label_face_ : default_face_;
  const BYTE charset = own_face ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
  // A size in pixels at 96 DPI, as points at 72 per inch.
  auto font_at = [&](std::int32_t size) {
    return MakeFont(face, size * 72.0 / 96.0, label.font.underline, charset, dpi_);
  };
  const std::vector<std::wstring> lines = Lines(text);
  FittedText fitted;
  fitted.fit = FitLabelText(label.rect, static_cast<std::int32_t>(std::lround(EmOf(label))),
                            [&](std::int32_t size) {
                              HFONT font = font_at(size);
                              std::vector<LineInk> inks;
                              for (const std::wstring& line : lines)
                                inks.push_back(InkOf(font, line, dpi_));
                              if (font != nullptr) DeleteObject(font);
                              return inks;
                            });
  fitted.font = font_at(fitted.fit.pixel_size);
  return fitted;
}

void AboutFonts::FitTexts(const AboutContent& content) {
  for (FittedText* text : {&count_text_, &release_text_, &credit_text_}) Release(*text);
  count_text_ = Fit(kCountLabel, content.count_text);
  release_text_ = Fit(kReleaseLabel, content.release_text);
  credit_text_ = Fit(kCreditLabel, kCreditNotice);
}

const FittedText* AboutFonts::Fitted(const LabelSpec& label) const {
  const FittedText* text = &label == &kCountLabel     ? &count_text_
                           : &label == &kReleaseLabel ? &release_text_
                           : &label == &kCreditLabel  ? &credit_text_
                                                      : nullptr;
  return text != nullptr && text->font != nullptr ? text : nullptr;
}

// The choice goes by properties, not by label: no face means the standard font, then underlining
// means the link font, then the size separates count from notice. A label with a new size would
// get the notice font.
HFONT AboutFonts::For(const LabelSpec& label) const {
  if (label.font.face == nullptr) return standard_;
  if (label.font.underline) return link_;
  return label.font.points == kCountLabel.font.points ? count_ : notice_;
}

MeasuredLabels MeasureAboutLabels(HDC dc, UINT dpi, const AboutFonts& fonts,
                                  const AboutContent& content) {
  auto measure = [&](const LabelSpec& label, const std::u16string& text) {
    HGDIOBJ old = SelectObject(dc, fonts.For(label));
    LONG widest = 0;
    const std::vector<std::wstring> lines = Lines(text);
    for (const std::wstring& line : lines) {
      SIZE size{};
      GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
      widest = std::max(widest, size.cx);
    }
    SelectObject(dc, old);
    // Rounded up so that the label is not narrower than its text: 101 pixels at 120 DPI are 80.8
    // units and become 81.
    const int width = static_cast<int>(std::ceil(widest * 96.0 / static_cast<double>(dpi)));
    // The height comes from the em and the line count, not from the font's metrics: three lines at
    // 9 points make 3 * 12 = 36.
    const int height = static_cast<int>(std::lround(EmOf(label))) * static_cast<int>(lines.size());
    return AutoSized(label, width, height);
  };
  return {measure(kNoticeLabel, kFeedbackNotice), measure(kLinkLabel, content.link_text),
          measure(kCaptionLabel, content.contact_caption)};
}

void PaintAbout(HDC dc, const Win32Surface& surface, const AboutPaint& paint) {
  // The DC may be a control's own: themed buttons ask for their parent's background with
  // WM_PRINTCLIENT on their DC, and then draw their caption with what is left in it.
  const int saved = SaveDC(dc);
  PaintParts(dc, surface, paint);
  RestoreDC(dc, saved);
}

namespace {

void PaintParts(HDC dc, const Win32Surface& surface, const AboutPaint& paint) {
  const UINT dpi = paint.dpi;
  BitBlt(dc, 0, 0, surface.PixelWidth(), surface.PixelHeight(), surface.Dc(), 0, 0, SRCCOPY);
  if (paint.fonts == nullptr || paint.content == nullptr || paint.measured == nullptr) return;
  const AboutFonts& fonts = *paint.fonts;
  const AboutContent& content = *paint.content;
  const MeasuredLabels& measured = *paint.measured;
  const COLORREF face = ResolveColor(kBackground);
  const COLORREF text = ResolveColor(kLabelColor);

  // Back to front, as the controls lie over each other.
  const struct {
    const LabelSpec& label;
    std::u16string text;
  } fixed[] = {{kCountLabel, content.count_text},
               {kReleaseLabel, content.release_text},
               {kCreditLabel, kCreditNotice}};
  for (const auto& [label, label_text] : fixed) {
    const FittedText* fitted = fonts.Fitted(label);
    DrawLabel(dc, dpi, label, label.rect, fitted != nullptr ? fitted->font : fonts.For(label), text,
              &face, label_text, fitted != nullptr ? &fitted->fit : nullptr);
  }
  DrawPicture(dc, dpi, paint.banner, kBanner);
  DrawLabel(dc, dpi, kNoticeLabel, measured.notice, fonts.For(kNoticeLabel),
            ResolveColor(kNoticeColor), nullptr, kFeedbackNotice);
  DrawDivider(dc, dpi);
  const LinkColors link = LinkColorsOf(content.link_look);
  const COLORREF link_back = ResolveColor(link.background);
  DrawLabel(dc, dpi, kLinkLabel, measured.link, fonts.For(kLinkLabel), ResolveColor(link.text),
            &link_back, content.link_text);
  DrawLabel(dc, dpi, kCaptionLabel, measured.caption, fonts.For(kCaptionLabel), text, &face,
            content.contact_caption);
  if (paint.icon != nullptr) {
    const RECT area = Device(kIcon, dpi);
    DrawIconEx(dc, area.left, area.top, paint.icon, area.right - area.left, area.bottom - area.top,
               0, nullptr, DI_NORMAL);
  }
}

}  // namespace

}  // namespace koropon
