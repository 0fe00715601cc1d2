#pragma once
// What each of the sixteen draw modes leaves in one colour channel, given the surface's
// value d and the pen's value p: the expectation both builds' pixel tests hold their
// drawing against.
#include <cstdint>

#include "ports/surface.h"

namespace koropon::testing {

using Channel = std::uint8_t;
using Mix = Channel (*)(Channel d, Channel p);

struct ModeRow {
  DrawMode mode;
  const char* name;
  Mix mix;  // what the mode leaves in one colour channel
};

const ModeRow kModes[] = {
    {DrawMode::Black, "1 black", [](Channel, Channel) -> Channel { return 0; }},
    {DrawMode::NotMergePen, "2 not merge pen",
     [](Channel d, Channel p) -> Channel { return ~(d | p); }},
    {DrawMode::MaskNotPen, "3 mask not pen",
     [](Channel d, Channel p) -> Channel { return d & ~p; }},
    {DrawMode::NotCopyPen, "4 not copy pen", [](Channel, Channel p) -> Channel { return ~p; }},
    {DrawMode::MaskPenNot, "5 mask pen not",
     [](Channel d, Channel p) -> Channel { return p & ~d; }},
    {DrawMode::Not, "6 not", [](Channel d, Channel) -> Channel { return ~d; }},
    {DrawMode::XorPen, "7 xor pen", [](Channel d, Channel p) -> Channel { return d ^ p; }},
    {DrawMode::NotMaskPen, "8 not mask pen",
     [](Channel d, Channel p) -> Channel { return ~(d & p); }},
    {DrawMode::MaskPen, "9 mask pen", [](Channel d, Channel p) -> Channel { return d & p; }},
    {DrawMode::NotXorPen, "10 not xor pen",
     [](Channel d, Channel p) -> Channel { return ~(d ^ p); }},
    {DrawMode::Nop, "11 nop", [](Channel d, Channel) -> Channel { return d; }},
    {DrawMode::MergeNotPen, "12 merge not pen",
     [](Channel d, Channel p) -> Channel { return d | ~p; }},
    {DrawMode::CopyPen, "13 copy pen", [](Channel, Channel p) -> Channel { return p; }},
    {DrawMode::MergePenNot, "14 merge pen not",
     [](Channel d, Channel p) -> Channel { return p | ~d; }},
    {DrawMode::MergePen, "15 merge pen", [](Channel d, Channel p) -> Channel { return d | p; }},
    {DrawMode::White, "16 white", [](Channel, Channel) -> Channel { return 255; }},
};

}  // namespace koropon::testing
