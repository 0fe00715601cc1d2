// The about window's drawing in GDI: the underline in each draw mode against what the mode
// gives on the background and the pen, and each title character inside its own cell.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "about/about_layout.h"
#include "about/draw_mode_table.h"
#include "about/ink_bounds.h"
#include "about/rainbow_title.h"
#include "platform/win32/win32_about_paint.h"
#include "platform/win32/win32_surface.h"

namespace koropon {
namespace {

using testing::Channel;
using testing::kModes;
using testing::ModeRow;

COLORREF Mixed(const ModeRow& row, COLORREF d, COLORREF p) {
  return RGB(row.mix(GetRValue(d), GetRValue(p)), row.mix(GetGValue(d), GetGValue(p)),
             row.mix(GetBValue(d), GetBValue(p)));
}

// One device pixel of the surface's image, as the window copies it to the screen.
COLORREF PixelOf(const Win32Surface& surface, int x, int y) {
  GdiFlush();  // GDI may batch drawing into a DIB section
  return GetPixel(surface.Dc(), x, y);
}

std::string Hex(COLORREF c) {
  char text[16];
  snprintf(text, sizeof(text), "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

TEST(Win32Surface, UnderlineInEachDrawMode) {
  struct Pair {
    COLORREF background;
    Rgb pen;
  };
  const Pair pairs[] = {{RGB(0xC0, 0x80, 0x40), {0x35, 0xA6, 0x0F}},
                        {RGB(0xF0, 0xF0, 0xF0), {0x12, 0x34, 0x56}}};
  for (const Pair& pair : pairs) {
    const COLORREF pen = RGB(pair.pen.red, pair.pen.green, pair.pen.blue);
    for (const ModeRow& row : kModes) {
      SCOPED_TRACE(std::string(row.name) + " on " + Hex(pair.background) + " with pen " + Hex(pen));
      Win32Surface surface(406, 203, 96, AboutDefaultFace(), 3, pair.background);
      surface.SetForeColor(pair.pen);
      surface.SetDrawMode(row.mode);
      surface.DrawLine(45, 33, 285, 33);
      const COLORREF expected = Mixed(row, pair.background, pen);
      // Three pixels thick, centred on y = 33, all along the line.
      for (int x : {50, 150, 280}) {
        for (int y : {32, 33, 34}) {
          EXPECT_EQ(Hex(PixelOf(surface, x, y)), Hex(expected)) << "at " << x << "," << y;
        }
        EXPECT_EQ(Hex(PixelOf(surface, x, 30)), Hex(pair.background)) << "above the line";
        EXPECT_EQ(Hex(PixelOf(surface, x, 36)), Hex(pair.background)) << "below the line";
      }
      EXPECT_EQ(Hex(PixelOf(surface, 40, 33)), Hex(pair.background)) << "before its start";
      EXPECT_EQ(Hex(PixelOf(surface, 290, 33)), Hex(pair.background)) << "after its end";
    }
  }
}

TEST(Win32Surface, CharactersAreDrawnPlainlyWhateverTheDrawMode) {
  const COLORREF background = RGB(0xF0, 0xF0, 0xF0);
  for (DrawMode mode : {DrawMode::Nop, DrawMode::Not, DrawMode::XorPen, DrawMode::White}) {
    Win32Surface surface(406, 203, 96, AboutDefaultFace(), 3, background);
    surface.SetDrawMode(mode);
    surface.SetForeColor({200, 0, 0});
    surface.SetFontSize(25);
    surface.SetPosition(45, 0);
    surface.DrawCharacter(u'■', 30);
    int pure = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 45; x < 75; ++x) pure += PixelOf(surface, x, y) == RGB(200, 0, 0) ? 1 : 0;
    EXPECT_GT(pure, 100) << "mode " << static_cast<int>(mode);
  }
}

TEST(Win32Surface, EachTitleCharacterStaysInItsCell) {
  // The title, and glyphs wider than a cell in any face.
  const std::u16string title = u"♪ころぽんナビ♪Ｗ＠巖";
  const COLORREF background = RGB(0xF0, 0xF0, 0xF0);
  for (std::size_t i = 0; i < title.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "character " << i);
    Win32Surface surface(406, 203, 96, AboutDefaultFace(), 3, background);
    surface.SetForeColor({0, 0, 0});
    surface.SetFontSize(about_layout::kTitleSize.ToDouble());
    const int cell = about_layout::kTitleX + 30 * static_cast<int>(i);
    surface.SetPosition(cell, about_layout::kTitleY);
    surface.DrawCharacter(title[i], 30);
    const testing::InkBounds ink =
        testing::FindInk(surface.PixelWidth(), surface.PixelHeight(),
                         [&](int x, int y) { return PixelOf(surface, x, y) != background; });
    ASSERT_GE(ink.right, 0) << "the character shows";
    EXPECT_GE(ink.left, cell);
    EXPECT_LT(ink.right, cell + 30);
    // Above the underline, which is 3 pixels thick around y = 33.
    EXPECT_GE(ink.top, 0);
    EXPECT_LT(ink.bottom, 32);
  }
}

TEST(Win32Surface, TitleDrawingThenClear) {
  const COLORREF background = RGB(0xF0, 0xF0, 0xF0);
  Win32Surface surface(406, 203, 96, AboutDefaultFace(), 3, background);
  RandomGenerator generator(SystemSeedClock());
  DrawRainbowTitle(surface, generator, u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25));
  int changed = 0;
  for (int y = 0; y < 40; ++y)
    for (int px = 0; px < 406; ++px) changed += PixelOf(surface, px, y) != background ? 1 : 0;
  EXPECT_GT(changed, 500);
  surface.Clear();
  for (int y = 0; y < 40; ++y)
    for (int px = 0; px < 406; ++px) ASSERT_EQ(PixelOf(surface, px, y), background);
}

TEST(Win32Surface, ScalesWithTheDpi) {
  const COLORREF background = RGB(0xF0, 0xF0, 0xF0);
  Win32Surface surface(406, 203, 144, AboutDefaultFace(), 3, background);
  EXPECT_EQ(surface.PixelWidth(), 609);
  EXPECT_EQ(surface.PixelHeight(), 305);
  surface.SetForeColor({0, 0, 0});
  surface.SetDrawMode(DrawMode::CopyPen);
  surface.DrawLine(45, 33, 285, 33);  // 4.5 pixels thick at 150 %: y 47.. 52
  EXPECT_EQ(PixelOf(surface, 300, 50), RGB(0, 0, 0));
  EXPECT_EQ(PixelOf(surface, 300, 44), background);
  // What was drawn is scaled along when the DPI changes.
  surface.SetDpi(96);
  EXPECT_EQ(surface.PixelWidth(), 406);
  EXPECT_EQ(PixelOf(surface, 150, 33), RGB(0, 0, 0));
}

}  // namespace
}  // namespace koropon
