#pragma once
// The about window's fonts and the painting of its lightweight controls (labels, pictures,
// divider) over its persistent drawing.
#include <memory>
#include <string>
#include <vector>

#include "about/about_layout.h"
#include "about/label_fit.h"
#include "platform/win32/win32_api.h"
#include "platform/win32/win32_surface.h"
#include "ports/about_view.h"

namespace koropon {

// The face of the system's message font: the platform's default for windows.
std::wstring AboutDefaultFace();
// "ＭＳ Ｐゴシック" where the system has it, else its Japanese user-interface font.
std::wstring AboutLabelFace();

// A label of fixed size: its text's font at the size the text fits at, and where its lines
// go.
struct FittedText {
  HFONT font = nullptr;
  LabelTextFit fit;
};

// The labels' fonts at one DPI.
class AboutFonts {
 public:
  explicit AboutFonts(UINT dpi);
  ~AboutFonts();
  AboutFonts(const AboutFonts&) = delete;
  AboutFonts& operator=(const AboutFonts&) = delete;

  HFONT For(const LabelSpec& label) const;
  HFONT Standard() const { return standard_; }  // the window's default font (buttons too)

  // Sizes the texts of the labels of fixed size (the launch count, the release text, the
  // credit) to fit their labels with the faces the system really draws them with.
  void FitTexts(const AboutContent& content);
  // The fitted text of a label of fixed size; null for the others or before FitTexts.
  const FittedText* Fitted(const LabelSpec& label) const;

 private:
  FittedText Fit(const LabelSpec& label, const std::u16string& text) const;
  void Release(FittedText& text);

  UINT dpi_;
  std::wstring label_face_, default_face_;
  HFONT count_, notice_, link_, standard_;
  FittedText count_text_, release_text_, credit_text_;
};

// What one paint needs besides the surface.
struct AboutPaint {
  UINT dpi = 96;
  const AboutFonts* fonts = nullptr;
  const AboutContent* content = nullptr;
  const MeasuredLabels* measured = nullptr;
  HICON icon = nullptr;      // drawn stretched to the icon's rectangle
  HBITMAP banner = nullptr;  // the visible banner's picture
};

// The labels that size themselves, measured in `dc` (sizes at 96 DPI).
MeasuredLabels MeasureAboutLabels(HDC dc, UINT dpi, const AboutFonts& fonts,
                                  const AboutContent& content);

// The whole client area: the surface's image, then the controls over it.
void PaintAbout(HDC dc, const Win32Surface& surface, const AboutPaint& paint);

}  // namespace koropon
