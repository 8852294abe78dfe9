#include "picture/sixel.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace zembrova::picture {
namespace {

// Colours are counted in bins of 4 bits a channel.
constexpr int kBins = 16 * 16 * 16;

int bin_of(const std::uint8_t* rgb) {
  return (rgb[0] >> 4) << 8 | (rgb[1] >> 4) << 4 | rgb[2] >> 4;
}

struct Palette {
  std::vector<std::array<int, 3>> colours;   // 0 to 255 a channel
  std::array<std::uint8_t, kBins> of_bin{};  // the palette entry nearest to each bin's colours
};

// The kSixelColours most frequent bins, each as the mean of its pixels; every other bin maps
// to the entry nearest to its own mean.
Palette choose_palette(const Pixels& image) {
  std::vector<std::uint64_t> count(kBins, 0);
  std::vector<std::array<std::uint64_t, 3>> sum(kBins, {0, 0, 0});
  const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* rgb = &image.rgb[i * 3];
    const int bin = bin_of(rgb);
    ++count[bin];
    for (int c = 0; c < 3; ++c) sum[bin][c] += rgb[c];
  }
  const auto mean = [&](int bin) {
    std::array<int, 3> colour{};
    for (int c = 0; c < 3; ++c) colour[c] = static_cast<int>(sum[bin][c] / count[bin]);
    return colour;
  };
  std::vector<int> bins(kBins);
  std::iota(bins.begin(), bins.end(), 0);
  // Ties go to the lower bin, so that the same image always gives the same palette.
  std::stable_sort(bins.begin(), bins.end(), [&](int a, int b) { return count[a] > count[b]; });
  Palette palette;
  for (int i = 0; i < kSixelColours && count[bins[i]] > 0; ++i) {
    palette.colours.push_back(mean(bins[i]));
  }
  for (int bin = 0; bin < kBins; ++bin) {
    if (count[bin] == 0) continue;
    const std::array<int, 3> colour = mean(bin);
    int nearest = 0;
    int best = INT32_MAX;
    for (std::size_t p = 0; p < palette.colours.size(); ++p) {
      int distance = 0;
      for (int c = 0; c < 3; ++c) {
        const int d = colour[c] - palette.colours[p][c];
        distance += d * d;
      }
      if (distance < best) {
        best = distance;
        nearest = static_cast<int>(p);
      }
    }
    palette.of_bin[bin] = static_cast<std::uint8_t>(nearest);
  }
  return palette;
}

// Appends `count` times the sixel character, as a repeat ("!count") when that is shorter.
void append_run(std::string& out, char sixel, int count) {
  if (count > 3) {
    fmt::format_to(std::back_inserter(out), "!{}{}", count, sixel);
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string sixel_sequence(const Pixels& image) {
  const Palette palette = choose_palette(image);
  std::vector<std::uint8_t> index(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < index.size(); ++i) {
    index[i] = palette.of_bin[bin_of(&image.rgb[i * 3])];
  }
  std::string out = fmt::format("\x1bPq\"1;1;{};{}", image.width, image.height);
  for (std::size_t p = 0; p < palette.colours.size(); ++p) {
    const auto percent = [&](int c) { return (palette.colours[p][c] * 100 + 127) / 255; };
    fmt::format_to(std::back_inserter(out), "#{};2;{};{};{}", p, percent(0), percent(1),
                   percent(2));
  }
  std::vector<char> sixels(static_cast<std::size_t>(image.width));
  for (int top = 0; top < image.height; top += 6) {
    const int rows = std::min(6, image.height - top);
    std::array<bool, kSixelColours> used{};
    for (int r = 0; r < rows; ++r) {
      for (int x = 0; x < image.width; ++x) {
        used[index[static_cast<std::size_t>(top + r) * image.width + x]] = true;
      }
    }
    for (int colour = 0; colour < kSixelColours; ++colour) {
      if (!used[colour]) continue;
      for (int x = 0; x < image.width; ++x) {
        int bits = 0;
        for (int r = 0; r < rows; ++r) {
          if (index[static_cast<std::size_t>(top + r) * image.width + x] == colour) bits |= 1 << r;
        }
        sixels[x] = static_cast<char>('?' + bits);
      }
      fmt::format_to(std::back_inserter(out), "#{}", colour);
      for (int x = 0; x < image.width;) {
        int end = x + 1;
        while (end < image.width && sixels[end] == sixels[x]) ++end;
        append_run(out, sixels[x], end - x);
        x = end;
      }
      out += '$';  // back to the band's start for the next colour
    }
    out += '-';  // the next band
  }
  out += "\x1b\\";
  return out;
}

}  // namespace zembrova::picture
