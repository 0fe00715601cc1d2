// The about window's drawing in Qt: the underline in each draw mode against what the mode
// gives on the background and the pen, and each title character inside its own cell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <cstdint>
#include <string>

#include "about/about_layout.h"
#include "about/draw_mode_table.h"
#include "about/ink_bounds.h"
#include "about/rainbow_title.h"
#include "platform/qt/qt_surface.h"

namespace koropon {
namespace {

using testing::Channel;
using testing::kModes;
using testing::ModeRow;

// Mixes red, green and blue separately, with the background as the first argument and the pen as
// the second. A mode that treats the two differently would give another colour with the arguments
// swapped.
QColor Mixed(const ModeRow& row, QColor d, QColor p) {
  return QColor(row.mix(static_cast<Channel>(d.red()), static_cast<Channel>(p.red())),
                row.mix(static_cast<Channel>(d.green()), static_cast<Channel>(p.green())),
                row.mix(static_cast<Channel>(d.blue()), static_cast<Channel>(p.blue())));
}

std::string Name(QColor c) { return c.name().toStdString(); }
// Reads the image in its own pixels, so x and y agree with drawing coordinates only at a pixel
// ratio of 1.
std::string At(const QtSurface& surface, int x, int y) {
  return Name(QColor(surface.Image().pixel(x, y)));
}

TEST(QtSurface, UnderlineInEachDrawMode) {
  struct Pair {
    QColor background;
    Rgb pen;
  };
  // The first pair has different values in each channel, so a swapped channel shows. An exclusive
  // or of that pair, for example, is F5 26 4F.
  const Pair pairs[] = {{QColor(0xC0, 0x80, 0x40), {0x35, 0xA6, 0x0F}},
                        {QColor(0xF0, 0xF0, 0xF0), {0x12, 0x34, 0x56}}};
  for (const Pair& pair : pairs) {
    const QColor pen(pair.pen.red, pair.pen.green, pair.pen.blue);
    for (const ModeRow& row : kModes) {
      SCOPED_TRACE(std::string(row.name) + " on " + Name(pair.background) + " with pen " +
                   Name(pen));
      // Each row needs a fresh surface, because the modes mix with what is already there.
      QtSurface surface(406, 203, 1, QApplication::font(), 3, pair.background);
      surface.SetForeColor(pair.pen);
      surface.SetDrawMode(row.mode);
      surface.DrawLine(45, 33, 285, 33);
      const std::string expected = Name(Mixed(row, pair.background, pen));
      // Three pixels thick, centred on y = 33, all along the line.
      for (int x : {50, 150, 280}) {
        for (int y : {32, 33, 34}) EXPECT_EQ(At(surface, x, y), expected) << "at " << x << "," << y;
        // The line covers rows 32 to 34, so 30 and 36 are plain background; rows 31 and 35 are
        // left unchecked.
        EXPECT_EQ(At(surface, x, 30), Name(pair.background)) << "above the line";
        EXPECT_EQ(At(surface, x, 36), Name(pair.background)) << "below the line";
      }
      EXPECT_EQ(At(surface, 40, 33), Name(pair.background)) << "before its start";
      EXPECT_EQ(At(surface, 290, 33), Name(pair.background)) << "after its end";
    }
  }
}

// If the mode were applied to the glyph, the pen's red would be lost: an exclusive or of 200 on
// 240 gives 56.
TEST(QtSurface, CharactersAreDrawnPlainlyWhateverTheDrawMode) {
  const QColor background(0xF0, 0xF0, 0xF0);
  for (DrawMode mode : {DrawMode::Nop, DrawMode::Not, DrawMode::XorPen, DrawMode::White}) {
    QtSurface surface(406, 203, 1, QApplication::font(), 3, background);
    surface.SetDrawMode(mode);
    surface.SetForeColor({200, 0, 0});
    surface.SetFontSize(25);
    surface.SetPosition(45, 0);
    surface.DrawCharacter(u'■', 30);
    int pure = 0;
    // Only exact matches count, as smoothed edge pixels are blends. The area holds 1200 pixels, so
    // a solid square passes 100 in spite of differences between fonts.
    for (int y = 0; y < 40; ++y)
      for (int x = 45; x < 75; ++x)
        pure += QColor(surface.Image().pixel(x, y)) == QColor(200, 0, 0);
    EXPECT_GT(pure, 100) << "mode " << static_cast<int>(mode);
  }
}

TEST(QtSurface, EachTitleCharacterStaysInItsCell) {
  // The title, and glyphs wider than a cell in any face.
  const std::u16string title = u"♪ころぽんナビ♪Ｗ＠巖";
  const QColor background(0xF0, 0xF0, 0xF0);
  for (std::size_t i = 0; i < title.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "character " << i);
    QtSurface surface(406, 203, 1, QApplication::font(), 3, background);
    surface.SetForeColor({0, 0, 0});
    surface.SetFontSize(about_layout::kTitleSize.ToDouble());
    // The eight title characters take cells 0 to 7, as in the real title; the three wide ones at
    // indexes 8 to 10 wrap to cells 0 to 2.
    const int cell = about_layout::kTitleX + 30 * static_cast<int>(i % 8);
    surface.SetPosition(cell, about_layout::kTitleY);
    surface.DrawCharacter(title[i], 30);
    const QImage& image = surface.Image();
    const testing::InkBounds ink =
        testing::FindInk(image.width(), image.height(),
                         [&](int x, int y) { return QColor(image.pixel(x, y)) != background; });
    // Without ink the bounds below would say nothing about the cell, so the test stops here.
    ASSERT_GE(ink.right, 0) << "the character shows";
    EXPECT_GE(ink.left, cell);
    EXPECT_LT(ink.right, cell + 30);
    EXPECT_GE(ink.top, 0);
    EXPECT_LT(ink.bottom, 32) << "above the underline";
  }
}

TEST(QtSurface, TitleDrawingThenClearAndAnotherRatio) {
  const QColor background(0xF0, 0xF0, 0xF0);
  QtSurface surface(406, 203, 1, QApplication::font(), 3, background);
  RandomGenerator generator(SystemSeedClock());
  // The colours come from a random generator, so the test counts changed pixels and compares no
  // colours.
  DrawRainbowTitle(surface, generator, u"♪ころぽんナビ♪", 45, 0, FixedPoint4::Whole(25));
  int changed = 0;
  for (int y = 0; y < 40; ++y)
    for (int px = 0; px < 406; ++px) changed += QColor(surface.Image().pixel(px, y)) != background;
  EXPECT_GT(changed, 500);
  // A screen with another ratio: the image grows, the drawing comes along.
  surface.SetDevicePixelRatio(2);
  EXPECT_EQ(surface.Image().width(), 812);
  EXPECT_EQ(surface.Image().height(), 406);
  surface.Clear();
  // At ratio 2 these 80 rows are the 40 rows counted above. The assertion stops at the first wrong
  // pixel, where an expectation could report up to 64960.
  for (int y = 0; y < 80; ++y)
    for (int px = 0; px < 812; ++px) ASSERT_EQ(QColor(surface.Image().pixel(px, y)), background);
}

}  // namespace
}  // namespace koropon
