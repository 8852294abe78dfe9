// The image sequences: kitty's and iTerm2's carry exactly the PNG given, in the cells that fit
// the view; sixel draws the decoded pixels with nothing but sixel bytes between DCS q and ST.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/png_pixels.h"

namespace zembrova::picture {
namespace {

// A PNG of `width` by `height`: black on the left half, white on the right; or, `noisy`, of
// pseudo-random pixels, which no compression makes small.
std::string test_png(int width, int height, bool noisy = false) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 255);
  std::uint32_t state = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        state = state * 1664525 + 1013904223;
        std::uint8_t& value = rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c];
        value = noisy ? static_cast<std::uint8_t>(state >> 24) : x < width / 2 ? 0 : 255;
      }
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr), 0);
  std::string png(size, '\0');
  EXPECT_NE(png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr), 0);
  png.resize(size);
  return png;
}

std::string base64_decoded(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return "(not base64)";
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t padding = 0;
  while (padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

TerminalView view(ImageProtocol images, int columns, int rows) {
  return {.images = images, .columns = columns, .rows = rows};
}

// A PNG larger than the assumed cells of a 60x10 view: 1200x400 pixels scale to 600x200, 60
// columns of 10 pixels by 10 rows of 20.
TEST(EscapeSequencesTest, KittyCarriesThePngInChunksOf4096) {
  const std::string png = test_png(1200, 400, true);
  const auto sequence = image_sequence(png, view(ImageProtocol::kKitty, 60, 10));
  ASSERT_TRUE(sequence) << sequence.error().message;
  std::string payload;
  std::vector<std::string> controls;
  for (std::size_t at = 0; at < sequence->size();) {
    ASSERT_EQ(sequence->compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t semicolon = sequence->find(';', at);
    const std::size_t end = sequence->find("\x1b\\", at);
    ASSERT_LT(semicolon, end);
    controls.push_back(sequence->substr(at + 3, semicolon - at - 3));
    const std::string chunk = sequence->substr(semicolon + 1, end - semicolon - 1);
    EXPECT_LE(chunk.size(), 4096u);
    payload += chunk;
    at = end + 2;
  }
  ASSERT_GE(controls.size(), 2u) << "the test image takes more than one chunk";
  EXPECT_EQ(controls.front(), "a=T,f=100,q=2,c=60,r=10,m=1");
  for (std::size_t i = 1; i + 1 < controls.size(); ++i) EXPECT_EQ(controls[i], "m=1");
  EXPECT_EQ(controls.back(), "m=0");
  EXPECT_EQ(base64_decoded(payload), png);
}

TEST(EscapeSequencesTest, Iterm2CarriesThePngAndItsSize) {
  const std::string png = test_png(1200, 400);
  const auto sequence = image_sequence(png, view(ImageProtocol::kIterm2, 60, 10));
  ASSERT_TRUE(sequence) << sequence.error().message;
  const std::string head = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
                           ";width=60;height=10;preserveAspectRatio=1:";
  ASSERT_EQ(sequence->substr(0, head.size()), head);
  ASSERT_EQ(sequence->back(), '\a');
  EXPECT_EQ(base64_decoded(std::string_view(*sequence).substr(head.size(),
                                                              sequence->size() - head.size() - 1)),
            png);
}

// Never scaled up; scaled down to the tighter of the two bounds, the shape kept.
TEST(EscapeSequencesTest, TheImageFitsTheViewWithoutGrowing) {
  struct Case {
    int width, height, columns, rows;
    std::string cells;
  };
  const std::vector<Case> cases = {
      {50, 40, 80, 24, "c=5,r=2"},      // small: its own size, 5 cells by 2
      {1600, 100, 80, 24, "c=80,r=3"},  // too wide: 800x50 pixels
      {100, 2000, 80, 24, "c=3,r=24"},  // too tall: 24x480 pixels
  };
  for (const Case& c : cases) {
    const auto sequence =
        image_sequence(test_png(c.width, c.height), view(ImageProtocol::kKitty, c.columns, c.rows));
    ASSERT_TRUE(sequence);
    EXPECT_NE(sequence->find(c.cells + ","), std::string::npos) << c.width << "x" << c.height;
  }
}

TEST(EscapeSequencesTest, SixelDrawsThePixelsWithSixelBytesOnly) {
  TerminalView sixel = view(ImageProtocol::kSixel, 16, 2);
  sixel.cell_width = 5;  // 80x40 pixels
  sixel.cell_height = 20;
  const auto sequence = image_sequence(test_png(160, 80), sixel);
  ASSERT_TRUE(sequence) << sequence.error().message;
  ASSERT_EQ(sequence->substr(0, 3), "\x1bPq");
  ASSERT_EQ(sequence->substr(sequence->size() - 2), "\x1b\\");
  const std::string_view body = std::string_view(*sequence).substr(3, sequence->size() - 5);
  for (const char c : body) {
    // Raster attributes ("), colours (#), repeats (!), carriage return ($), next band (-),
    // their digits and ';', and the sixel characters themselves.
    const bool sixel_byte = (c >= '?' && c <= '~') || (c >= '0' && c <= '9') || c == ';' ||
                            c == '"' || c == '#' || c == '!' || c == '$' || c == '-';
    ASSERT_TRUE(sixel_byte) << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  // Scaled by half to 80x40, in the image's two colours; 40 rows are 7 bands of six.
  EXPECT_EQ(body.substr(0, 10), "\"1;1;80;40");
  EXPECT_NE(body.find("#0;2;0;0;0"), std::string_view::npos) << body.substr(0, 60);
  EXPECT_NE(body.find("#1;2;100;100;100"), std::string_view::npos) << body.substr(0, 60);
  EXPECT_EQ(body.find("#2;"), std::string_view::npos);
  EXPECT_EQ(std::count(body.begin(), body.end(), '-'), 7);
  // Each band: 40 black columns then 40 white ones, as runs.
  EXPECT_NE(body.find("#0!40~!40?$"), std::string_view::npos);
}

TEST(EscapeSequencesTest, BytesThatAreNoPngAreRefused) {
  for (const ImageProtocol protocol :
       {ImageProtocol::kKitty, ImageProtocol::kIterm2, ImageProtocol::kSixel}) {
    const auto sequence = image_sequence("\x1b]0;title\a", view(protocol, 80, 24));
    ASSERT_FALSE(sequence);
    EXPECT_EQ(sequence.error().kind, Failure::Kind::kFailed);
  }
  // A PNG header with a body that is not one.
  std::string broken = test_png(20, 20).substr(0, 40);
  const auto sequence = image_sequence(broken, view(ImageProtocol::kSixel, 80, 24));
  ASSERT_FALSE(sequence);
  EXPECT_EQ(sequence.error().kind, Failure::Kind::kFailed);
}

TEST(EscapeSequencesTest, ThePngIsDecodedAndScaledByTheMeanOfItsPixels) {
  const auto pixels = decode_png(test_png(4, 2));
  ASSERT_TRUE(pixels) << pixels.error();
  EXPECT_EQ(pixels->width, 4);
  EXPECT_EQ(pixels->height, 2);
  EXPECT_EQ(pixels->rgb,
            std::vector<std::uint8_t>({0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255,
                                       0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
  const Pixels grey = scale_down(*pixels, 1, 1);
  EXPECT_EQ(grey.rgb, std::vector<std::uint8_t>({127, 127, 127}));
}

}  // namespace
}  // namespace zembrova::picture
