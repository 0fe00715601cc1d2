#pragma once
// The tray images' small sizes as pixels compiled into the program (the build writes them
// from the PNG images): the tray draws its icon without loading a PNG decoder.
#include <cstdint>

#include "ports/tray_icon.h"

namespace koropon {

// `side` × `side` premultiplied ARGB32 pixels, row by row; nullptr for a size the build
// carries only as a PNG image.
const std::uint32_t* BuiltInTrayPixels(TrayImage image, int side);

}  // namespace koropon
