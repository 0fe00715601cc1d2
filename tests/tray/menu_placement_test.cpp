/*
 * Checks where a menu of a given size lands for a pointer position and a set of screens. One table
 * drives PlaceMenu: each row is compared with an exact rectangle, then held against two general
 * rules, that the menu leaves the pointer uncovered and that it lies within one screen unless it
 * is too wide. A separate test covers an empty screen list, which the table loop can't take
 * because it reads the first screen.
 */
#include "tray/menu_placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace koropon {
namespace {

constexpr ScreenRect kScreen{0, 0, 1280, 800};
// The values are left, top, width and height, so this screen covers columns 1280 to 2559 and
// starts where kScreen ends.
constexpr ScreenRect kRightScreen{1280, 0, 1280, 800};
constexpr ScreenRect kShort{0, 0, 1280, 400};

struct Row {
  const char* row;
  std::vector<ScreenArea> screens;
  ScreenPoint pointer;
  MenuSize menu;
  ScreenRect expected;
};

bool Inside(const ScreenRect& outer, const ScreenRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

TEST(PlaceMenu, BelowThePointerWhereItFitsElseAboveCentredInsideTheWorkArea) {
  const MenuSize menu{200, 300};
  // For the pointer at (640, 300) the left edge is 640 - 200 / 2 = 540 and the top 301. At row 499
  // the menu ends at 500 + 300 = 800 and still fits; at 500 it would end at 801, so it goes above,
  // at 500 - 300 = 200. At (100, 290) on kShort it stands beside the pointer, where centring gives
  // 140, but 400 - 300 = 100 is the lowest top that fits.
  const std::vector<Row> rows = {
      {"middle of the screen", {{kScreen, kScreen}}, {640, 300}, menu, {540, 301, 200, 300}},
      {"top panel at the right: below, pulled in from the edge",
       {{kScreen, {0, 32, 1280, 768}}},
       {1264, 16},
       menu,
       {1080, 32, 200, 300}},
      {"top panel, no work area known",
       {{kScreen, kScreen}},
       {1264, 16},
       menu,
       {1080, 17, 200, 300}},
      {"bottom panel: above, ending at the work area",
       {{kScreen, {0, 0, 1280, 768}}},
       {1264, 784},
       menu,
       {1080, 468, 200, 300}},
      {"bottom panel, no work area known: ending on the pointer's row",
       {{kScreen, kScreen}},
       {1264, 784},
       menu,
       {1080, 484, 200, 300}},
      {"just fits below", {{kScreen, kScreen}}, {640, 499}, menu, {540, 500, 200, 300}},
      {"one row short below", {{kScreen, kScreen}}, {640, 500}, menu, {540, 200, 200, 300}},
      {"left panel: right of it, below",
       {{kScreen, {32, 0, 1248, 800}}},
       {16, 400},
       menu,
       {32, 401, 200, 300}},
      {"right panel low down: left of it, above",
       {{kScreen, {0, 0, 1248, 800}}},
       {1264, 700},
       menu,
       {1048, 400, 200, 300}},
      {"odd width centres with the extra column right",
       {{kScreen, kScreen}},
       {640, 300},
       {201, 300},
       {540, 301, 201, 300}},
      {"second screen's bottom panel: kept on that screen",
       {{kScreen, kScreen}, {kRightScreen, {1280, 0, 1280, 768}}},
       {1290, 784},
       menu,
       {1280, 468, 200, 300}},
      {"right edge of the first screen: not spilling onto the second",
       {{kScreen, kScreen}, {kRightScreen, kRightScreen}},
       {1275, 10},
       menu,
       {1080, 11, 200, 300}},
      {"screens of different heights, pointer low on the taller",
       {{{0, 0, 1280, 600}, {0, 0, 1280, 600}}, {kRightScreen, kRightScreen}},
       {1300, 790},
       menu,
       {1280, 490, 200, 300}},
      {"pointer off every screen: the nearest one",
       {{kScreen, kScreen}, {kRightScreen, kRightScreen}},
       {2700, 900},
       menu,
       {2360, 500, 200, 300}},
      {"taller than either side: right of the pointer, from the top",
       {{kShort, kShort}},
       {100, 150},
       menu,
       {101, 0, 200, 300}},
      {"taller than either side, low: right of the pointer, centred on its row",
       {{kShort, kShort}},
       {100, 290},
       menu,
       {101, 100, 200, 300}},
      {"taller than either side at the right edge: left of the pointer",
       {{kShort, kShort}},
       {1200, 150},
       menu,
       {1000, 0, 200, 300}},
      {"fits nowhere whole: the larger room, cut to it",
       {{{0, 0, 300, 400}, {0, 0, 300, 400}}},
       {150, 150},
       menu,
       {50, 151, 200, 249}},
      {"fits nowhere whole, more room above",
       {{{0, 0, 300, 400}, {0, 0, 300, 400}}},
       {150, 300},
       menu,
       {50, 0, 200, 300}},
      {"wider than the work area: from its left edge",
       {{kScreen, kScreen}},
       {640, 100},
       {1400, 300},
       {0, 101, 1400, 300}},
      {"empty work area: the screen's bounds",
       {{kScreen, {0, 0, 0, 0}}},
       {640, 790},
       menu,
       {540, 490, 200, 300}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.row);
    const ScreenRect placed = PlaceMenu(row.screens, row.pointer, row.menu);
    EXPECT_EQ(placed, row.expected);
    // Rows ending exactly at the pointer, such as 484 + 300 = 784, hold because the bottom edge
    // lies outside the rectangle.
    EXPECT_FALSE(placed.Contains(row.pointer));
    // Inside the work area of some screen (the menu wider than it aside).
    if (row.menu.width <= row.screens.front().work_area.width) {
      // One screen has to hold the whole menu, so a menu spread over two neighbours fails. A work
      // area of no width gives way to the bounds, as in the last row.
      bool inside = false;
      for (const ScreenArea& screen : row.screens)
        inside =
            inside || Inside(screen.work_area.width > 0 ? screen.work_area : screen.bounds, placed);
      EXPECT_TRUE(inside);
    }
  }
}

// With no edges to keep to, only centring is left: 100 - 50 / 2 = 75, and 101 is the row below the
// pointer.
TEST(PlaceMenu, WithoutScreensCentredBelowThePointer) {
  EXPECT_EQ(PlaceMenu({}, {100, 100}, {50, 80}), (ScreenRect{75, 101, 50, 80}));
}

}  // namespace
}  // namespace koropon
