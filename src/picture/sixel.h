#pragma once
// Sixel images: pixels drawn six rows at a time as characters of a DCS sequence, in a palette
// of at most kSixelColours colours chosen from the image itself.

#include <string>

#include "picture/png_pixels.h"

namespace zembrova::picture {

// Enough for a graph's picture (black lines and letters on white, their grey edges, a few
// colours), and few enough that each band of six rows is a handful of passes.
inline constexpr int kSixelColours = 16;

// The sequence that draws `image` at one terminal pixel per image pixel: DCS q, the raster
// attributes (1:1 pixels, the size), the palette, the bands, ST.
std::string sixel_sequence(const Pixels& image);

}  // namespace zembrova::picture
