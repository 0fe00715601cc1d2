#pragma once
// The about window's layout and looks, in pixels at 96 dots per inch: one table that both
// builds place their controls from.
#include <cstdint>

#include "about/rainbow_title.h"
#include "ports/about_view.h"
#include "ports/surface.h"

namespace koropon {

// The system colours the window uses; each build resolves them to the desktop's own.
enum class SystemColor : std::int16_t {
  ButtonFace,    // COLOR_BTNFACE: the window's background
  ButtonShadow,  // COLOR_BTNSHADOW: the dark line of the divider
  Window,        // COLOR_WINDOW: the light line of the divider
  InfoText,      // COLOR_INFOTEXT: the feedback notice
  ButtonText,    // COLOR_BTNTEXT: the other labels' text
};

// Either a fixed colour or a system colour.
struct Color {
  bool is_system = false;
  Rgb rgb{};
  SystemColor system = SystemColor::ButtonFace;

  static constexpr Color Of(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {false, {r, g, b}, SystemColor::ButtonFace};
  }
  static constexpr Color System(SystemColor c) { return {true, {}, c}; }
  friend bool operator==(const Color&, const Color&) = default;
};

struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  constexpr bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= left && x < left + width && y >= top && y < top + height;
  }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct PixelLine {
  std::int32_t x1, y1, x2, y2;
  std::int32_t width;
  SystemColor color;
};

enum class TextAlign { Left, Right };

// A label's font: `face` null means the window's default font at its own size.
struct FontSpec {
  const char16_t* face = nullptr;
  double points = 0;
  bool underline = false;
};

struct LabelSpec {
  PixelRect rect;  // the design rectangle; a label that sizes itself keeps only its corner
  bool auto_size;  // sizes itself to its text
  TextAlign align;
  FontSpec font;
};

namespace about_layout {

inline constexpr char16_t kLabelFace[] = u"ＭＳ Ｐゴシック";
// The window's default font, for the labels without a font of their own and the buttons.
inline constexpr double kDefaultPoints = 9;
// A line of text fills a cell one em high whose baseline lies this far below its top, as in
// the design face. Both builds place text by this rule rather than by the metrics of the
// face they find, so that a fallback face with taller metrics keeps the title above its
// underline and three lines of release text inside their label.
inline constexpr double kCellAscent = 0.86;

inline constexpr std::int32_t kClientWidth = 406;
inline constexpr std::int32_t kClientHeight = 203;
// Where the client area first lies on the screen.
inline constexpr std::int32_t kDesignLeft = 277;
inline constexpr std::int32_t kDesignTop = 223;

// The title: where and how large it is drawn, the pen width of its underline and the draw
// mode the surface has before the first title.
inline constexpr std::int32_t kTitleX = 45;
inline constexpr std::int32_t kTitleY = 0;
inline constexpr FixedPoint4 kTitleSize = FixedPoint4::Whole(25);
inline constexpr std::int32_t kDrawWidth = 3;
inline constexpr DrawMode kInitialDrawMode = DrawMode::NotCopyPen;

inline constexpr PixelRect kIcon{3, 1, 44, 44};  // the icon is stretched to this size
inline constexpr PixelRect kReloadButton{4, 48, 45, 17};
inline constexpr PixelRect kCloseButton{323, 173, 81, 25};
inline constexpr PixelRect kSelector{246, 182, 74, 14};
inline constexpr PixelRect kBanner{316, 109, 88, 31};  // the visible banner, 88 × 31 pictures
inline constexpr std::int16_t kSelectorMin = 0;
inline constexpr std::int16_t kSelectorMax = 3;

inline constexpr LabelSpec kCountLabel{
    {88, 42, 315, 19}, false, TextAlign::Right, {kLabelFace, 9.75, false}};
inline constexpr LabelSpec kReleaseLabel{
    {9, 63, 397, 42}, false, TextAlign::Right, {kLabelFace, 9.75, false}};
inline constexpr LabelSpec kCreditLabel{{1, 101, 259, 15}, false, TextAlign::Left, {}};
inline constexpr LabelSpec kNoticeLabel{
    {-1, 121, 266, 15}, true, TextAlign::Left, {kLabelFace, 11.25, false}};
inline constexpr LabelSpec kLinkLabel{
    {0, 151, 126, 15}, true, TextAlign::Left, {kLabelFace, 11.25, true}};
inline constexpr LabelSpec kCaptionLabel{{-1, 182, 73, 12}, true, TextAlign::Left, {}};

inline constexpr Color kNoticeColor = Color::System(SystemColor::InfoText);
inline constexpr Color kLabelColor = Color::System(SystemColor::ButtonText);
inline constexpr Color kBackground = Color::System(SystemColor::ButtonFace);

// The etched divider just above the link, in drawing order: the light line first, the dark
// one over it, so the dark line shows above a light one.
inline constexpr PixelLine kDivider[] = {
    {406, 145, -5, 144, 2, SystemColor::Window},
    {405, 144, -3, 144, 1, SystemColor::ButtonShadow},
};

// The link label's pointer: a 32 × 32 image whose arrow tip is here.
inline constexpr std::int32_t kLinkCursorHotX = 2;
inline constexpr std::int32_t kLinkCursorHotY = 29;

}  // namespace about_layout

// What lies under the pointer on the window's own surface (the buttons and the selector are
// windows of their own and report nothing here).
enum class MouseTarget {
  Link,     // the link label: highlight colours
  Control,  // another label or a picture: no change
  Surface,  // the window itself: rest colours
};

// The labels that size themselves, as the adapter measured them.
struct MeasuredLabels {
  PixelRect notice;
  PixelRect link;
  PixelRect caption;
};

// The link label's colours in each look: text, background.
struct LinkColors {
  Color text;
  Color background;
};
LinkColors LinkColorsOf(LinkLook look);

MouseTarget MouseTargetAt(std::int32_t x, std::int32_t y, const MeasuredLabels& labels);

// A label that sizes itself: its design corner and the measured size of its text.
PixelRect AutoSized(const LabelSpec& label, std::int32_t text_width, std::int32_t text_height);

}  // namespace koropon
