// image_sequence: the escape sequences of the three image protocols, made from the PNG's bytes
// and the view alone.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "picture/picture.h"
#include "picture/png_pixels.h"
#include "picture/sixel.h"
#include "text/base64.h"

namespace zembrova::picture {
namespace {

// kitty takes the base64 text in chunks of at most 4096 bytes.
constexpr std::size_t kKittyChunk = 4096;
// The most pixels decoded for sixel (3 bytes each): larger images are refused, not decoded.
constexpr long long kMaxSixelPixels = 40'000'000;

// The image's place on the terminal: its size in cells, and in pixels for sixel.
struct Fit {
  int columns = 1;
  int rows = 1;
  int width = 1;   // pixels
  int height = 1;  // pixels
};

// The image scaled down (never up) to fit the view's columns and rows, keeping its shape, with
// cells of the view's pixel size (or the assumed one).
Fit fit(ImageSize image, const TerminalView& view) {
  const double cell_width = view.cell_width > 0 ? view.cell_width : kAssumedCellWidth;
  const double cell_height = view.cell_height > 0 ? view.cell_height : kAssumedCellHeight;
  const double scale = std::min({1.0, std::max(1, view.columns) * cell_width / image.width,
                                 std::max(1, view.rows) * cell_height / image.height});
  const double width = image.width * scale;
  const double height = image.height * scale;
  Fit place;
  place.width = std::max(1, static_cast<int>(std::lround(width)));
  place.height = std::max(1, static_cast<int>(std::lround(height)));
  place.columns =
      std::clamp(static_cast<int>(std::ceil(width / cell_width)), 1, std::max(1, view.columns));
  place.rows =
      std::clamp(static_cast<int>(std::ceil(height / cell_height)), 1, std::max(1, view.rows));
  return place;
}

// kitty: transmit and show (a=T) a PNG (f=100) in chunks, every chunk but the last with m=1;
// q=2 asks the terminal not to reply, so that nothing reaches the console's input.
std::string kitty_sequence(std::string_view png, const Fit& place) {
  const std::string payload = text::base64(png);
  std::string out;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= payload.size();
    out += "\x1b_G";
    if (at == 0) {
      fmt::format_to(std::back_inserter(out), "a=T,f=100,q=2,c={},r={},", place.columns,
                     place.rows);
    }
    out += last ? "m=0;" : "m=1;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

// iTerm2: the whole file in one OSC 1337, its size in bytes, the cells it takes (it keeps the
// shape within them).
std::string iterm2_sequence(std::string_view png, const Fit& place) {
  return fmt::format(
      "\x1b]1337;File=inline=1;size={};width={};height={};preserveAspectRatio=1:{}\a", png.size(),
      place.columns, place.rows, text::base64(png));
}

}  // namespace

tl::expected<std::string, Failure> image_sequence(std::string_view png, const TerminalView& view) {
  const std::optional<ImageSize> size = png_size(png);
  if (!size) return tl::unexpected(Failure{Failure::Kind::kFailed, "the image is not a PNG file"});
  const Fit place = fit(*size, view);
  switch (view.images) {
    case ImageProtocol::kKitty:
      return kitty_sequence(png, place);
    case ImageProtocol::kIterm2:
      return iterm2_sequence(png, place);
    case ImageProtocol::kSixel: {
      if (static_cast<long long>(size->width) * size->height > kMaxSixelPixels) {
        return tl::unexpected(Failure{Failure::Kind::kFailed,
                                      fmt::format("the image of {}x{} pixels is too large to draw",
                                                  size->width, size->height)});
      }
      auto pixels = decode_png(png);
      if (!pixels) {
        return tl::unexpected(
            Failure{Failure::Kind::kFailed, "the image could not be read: " + pixels.error()});
      }
      return sixel_sequence(scale_down(*pixels, place.width, place.height));
    }
    case ImageProtocol::kNone:
      break;
  }
  return tl::unexpected(Failure{Failure::Kind::kFailed, "the terminal shows no images"});
}

}  // namespace zembrova::picture
