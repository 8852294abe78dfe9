#pragma once
// The pixels of a PNG image, for a terminal that is sent pixels (sixel) rather than the file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

namespace zembrova::picture {

// An image as rows of RGB bytes, top row first.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes
};

struct ImageSize {
  int width = 0;
  int height = 0;
};

// The PNG's size, from its header, or nullopt when `png` does not start as a PNG file does.
std::optional<ImageSize> png_size(std::string_view png);

// The PNG decoded (by libpng) into RGB, transparent parts over white; the message of libpng
// when it cannot be read.
tl::expected<Pixels, std::string> decode_png(std::string_view png);

// The image made smaller to `width` by `height` (at most its own size), each pixel the mean of
// those it covers, so that thin lines and small letters fade rather than vanish.
Pixels scale_down(const Pixels& image, int width, int height);

}  // namespace zembrova::picture
