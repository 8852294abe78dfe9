/*
 * Reads a PNG's size straight from its leading bytes, decodes the whole image through libpng's
 * simplified API, and shrinks decoded pixels by averaging. The size check needs no decoding, so a
 * caller can refuse a large image before decode_png allocates its pixels.
 */
#include "picture/png_pixels.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace zembrova::picture {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t value = 0;
  // PNG stores numbers with the high byte first: 00 00 01 02 gives 258. Without the cast, a byte
  // from 0x80 up would be sign-extended where char is signed.
  for (const char c : bytes) value = value << 8 | static_cast<unsigned char>(c);
  return value;
}

}  // namespace

std::optional<ImageSize> png_size(std::string_view png) {
  // The signature, then the IHDR chunk: its length (4 bytes), "IHDR", width and height.
  if (png.size() < 24 || png.substr(0, 8) != kSignature || png.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  const std::uint32_t width = big_endian(png.substr(16, 4));
  const std::uint32_t height = big_endian(png.substr(20, 4));
  // PNG allows up to 2^31 - 1 either way; 0 is not a valid size.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  return ImageSize{static_cast<int>(width), static_cast<int>(height)};
}

tl::expected<Pixels, std::string> decode_png(std::string_view png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
    return tl::unexpected(std::string(image.message));
  }
  // PNG_IMAGE_SIZE depends on the format, so this comes before the resize.
  image.format = PNG_FORMAT_RGB;
  Pixels pixels{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  pixels.rgb.resize(PNG_IMAGE_SIZE(image));
  png_color white{255, 255, 255};
  // The row stride of 0 means rows packed without gaps, as scale_down's indexing expects.
  if (png_image_finish_read(&image, &white, pixels.rgb.data(), 0, nullptr) == 0) {
    std::string message(image.message);
    png_image_free(&image);
    return tl::unexpected(std::move(message));
  }
  return pixels;
}

Pixels scale_down(const Pixels& image, int width, int height) {
  width = std::clamp(width, 1, image.width);
  height = std::clamp(height, 1, image.height);
  if (width == image.width && height == image.height) return image;
  Pixels scaled{width, height, std::vector<std::uint8_t>(std::size_t{3} * width * height)};
  for (int y = 0; y < height; ++y) {
    // Neighbouring spans meet without gap or overlap: 5 rows shrunk to 2 give spans 0 to 2 and 2
    // to 5, ends excluded, so each source row counts once.
    const long long y0 = static_cast<long long>(y) * image.height / height;
    const long long y1 = std::max(y0 + 1, static_cast<long long>(y + 1) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const long long x0 = static_cast<long long>(x) * image.width / width;
      const long long x1 = std::max(x0 + 1, static_cast<long long>(x + 1) * image.width / width);
      std::uint64_t sum[3] = {0, 0, 0};
      for (long long sy = y0; sy < y1; ++sy) {
        const std::uint8_t* row = &image.rgb[(sy * image.width + x0) * 3];
        for (long long sx = x0; sx < x1; ++sx, row += 3) {
          sum[0] += row[0];
          sum[1] += row[1];
          sum[2] += row[2];
        }
      }
      const std::uint64_t count = static_cast<std::uint64_t>((y1 - y0) * (x1 - x0));
      std::uint8_t* out = &scaled.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // The mean is rounded down: a sum of 509 over 2 pixels gives 254.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return scaled;
}

}  // namespace zembrova::picture
