// The colour quantiser: its edge cases, and against libjpeg's two-pass quantiser (djpeg
// -colors N -dither none) on ImageMagick's built-in photographs.
#include <gtest/gtest.h>

#include <set>

#include "formats/picture_io.h"
#include "gfx/quantize/quantize_colors.h"
#include "picture_fixtures.h"

namespace tembrovia::gfx {
namespace {

using formats::testing::RgbPicture;

// Pairs the quantiser's result with one palette index per source pixel, in the same row-major
// order as the picture.
struct Quantized {
  QuantizeResult result;
  std::vector<uint8_t> indices;
};

// The index buffer is first filled with 0xEE, so any pixel the quantiser leaves unwritten keeps
// that value and fails the later range checks. The source's last field is the row pitch, which
// equals the width because the picture's rows are packed. A transparent value of -1 asks for no
// transparent colour. The status check records a failure but does not stop the test; the result is
// returned either way.
Quantized Quantize(const RgbPicture& picture, int colours, int64_t transparent = -1, bool dither = false) {
  Quantized q;
  q.indices.assign(picture.pixels.size(), 0xEE);
  const QuantizeSource source{picture.pixels.data(), picture.width, picture.height, picture.width};
  EXPECT_EQ(QuantizeColors(source, {colours, transparent, dither}, q.indices.data(), q.result), ERR_NONE);
  return q;
}

// Mean over pixels of the summed absolute channel differences.
double MeanError(const RgbPicture& original, const std::vector<uint32_t>& mapped) {
  // Sums the absolute red, green and blue differences of each pixel and divides by the pixel
  // count, so the value runs from 0 to 765; for example, 0x102030 against 0x0F2233 adds 1+2+3 = 6.
  // The original must have at least as many pixels as the mapped picture.
  double total = 0;
  for (size_t i = 0; i < mapped.size(); ++i)
    for (int shift = 0; shift <= 16; shift += 8)
      total += std::abs(static_cast<int>((original.pixels[i] >> shift) & 0xFF) - static_cast<int>((mapped[i] >> shift) & 0xFF));
  return total / static_cast<double>(mapped.size());
}

// Turns the indices back into colours through the palette, giving a picture comparable with the
// source pixel for pixel.
std::vector<uint32_t> Mapped(const Quantized& q) {
  std::vector<uint32_t> out;
  for (uint8_t i : q.indices) out.push_back(q.result.palette[i]);
  return out;
}

// A picture with only 5 distinct colours, asked for 256, must come back with exactly 5 palette
// entries and no transparent index.
TEST(QuantizeColors, FewerCellsThanWantedStopEarly) {
  const RgbPicture picture = formats::testing::PalettePicture(5, 20, 10);
  const Quantized q = Quantize(picture, 256);
  EXPECT_EQ(q.result.colours, 5);
  EXPECT_EQ(q.result.transparentIndex, -1);
  // Each colour is its cell's centre: within 4 of the original.
  EXPECT_LE(formats::testing::MaxChannelDifference(picture, {picture.width, picture.height, Mapped(q)}), 4);
}

// Requests above 256 are lowered to 256 (1000 gives 256); smaller ones, down to a single colour,
// must be met exactly, and every index must lie below the reported count.
TEST(QuantizeColors, CountIsMetAndLowered) {
  const RgbPicture picture = formats::testing::RichPicture(64, 64);
  for (int wanted : {1, 2, 7, 16, 255, 256, 1000}) {
    const Quantized q = Quantize(picture, wanted);
    EXPECT_EQ(q.result.colours, std::min(wanted, 256)) << wanted;
    for (uint8_t i : q.indices) ASSERT_LT(i, q.result.colours) << wanted;
  }
}

// Every fifth pixel becomes the key colour. With 256 requested, the key takes index 255 and the
// remaining 255 entries are counted as colours, so the reported count excludes the transparent
// entry.
TEST(QuantizeColors, TransparentColourTakesTheLastIndex) {
  RgbPicture picture = formats::testing::RichPicture(64, 64);
  const uint32_t key = 0x00FF00;
  for (size_t i = 0; i < picture.pixels.size(); i += 5) picture.pixels[i] = key;
  const Quantized q = Quantize(picture, 256, key);
  EXPECT_EQ(q.result.colours, 255);
  EXPECT_EQ(q.result.transparentIndex, 255);
  EXPECT_EQ(q.result.palette[255], key);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    ASSERT_EQ(q.indices[i] == 255, picture.pixels[i] == key) << i;
  }
  // With 8 colours and dithering, the transparent entry comes right after them at index 8, and
  // dithering must never push a visible pixel onto it or a key pixel off it.
  const Quantized dithered = Quantize(picture, 8, key, true);
  EXPECT_EQ(dithered.result.transparentIndex, 8);
  for (size_t i = 0; i < picture.pixels.size(); ++i) ASSERT_EQ(dithered.indices[i] == 8, picture.pixels[i] == key);
}

TEST(QuantizeColors, DitheringKeepsTheAverageColourOfAnArea) {
  // A slow grey ramp reduced to 2 colours: plain mapping gives two flat halves, dithering
  // mixes them so that every block between the two colours keeps about its mean brightness.
  RgbPicture picture{128, 32, {}};
  // Each column holds the grey x*2+1 in all three channels, from 1 to 255; for example, x = 10
  // gives 21, or 0x151515.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x) picture.pixels.push_back(static_cast<uint32_t>(x * 2 + 1) * 0x010101u);
  // Measures four 16 by 16 blocks at x = 32, 48, 64 and 80, rows 8 to 23, comparing only the blue
  // byte; dividing the summed gap by the 256 pixels gives the worst mean-brightness error of a
  // block.
  const auto blockError = [&](const std::vector<uint32_t>& mapped) {
    double worst = 0;
    for (int bx = 32; bx < 96; bx += 16) {  // between the two colours
      double sumOriginal = 0, sumMapped = 0;
      for (int y = 8; y < 24; ++y)
        for (int x = bx; x < bx + 16; ++x) {
          sumOriginal += picture.pixels[y * 128 + x] & 0xFF;
          sumMapped += mapped[y * 128 + x] & 0xFF;
        }
      worst = std::max(worst, std::abs(sumOriginal - sumMapped) / 256.0);
    }
    return worst;
  };
  // The thresholds keep the two cases apart: without dithering a mid-ramp block lands on one flat
  // colour and misses its mean by over 40 levels, while dithering must stay within 20.
  const double plain = blockError(Mapped(Quantize(picture, 2)));
  const double dithered = blockError(Mapped(Quantize(picture, 2, -1, true)));
  EXPECT_GT(plain, 40.0);
  EXPECT_LT(dithered, 20.0);
}

// A width of 0 and a request for 0 colours are both refused with the same dimensions error.
TEST(QuantizeColors, RefusesEmptyInput) {
  QuantizeResult result;
  uint8_t index = 0;
  uint32_t pixel = 0;
  EXPECT_EQ(QuantizeColors({&pixel, 0, 1, 1}, {}, &index, result), ERR_BADDIMENSIONS);
  EXPECT_EQ(QuantizeColors({&pixel, 1, 1, 1}, {0, -1, false}, &index, result), ERR_BADDIMENSIONS);
}

// An ImageMagick built-in picture name and the palette size to reduce it to.
struct Photo {
  const char* name;
  int colours;
};

class AgainstDjpeg : public ::testing::TestWithParam<Photo> {};

// The photograph is written as a JPEG, then decoded by djpeg both in full and quantised without
// dithering. Our loader must match the full decode exactly, so that both quantisers start from
// identical pixels. The distinct colour counts must then agree, and our mean error must lie within
// 10 percent of djpeg's in either direction.
TEST_P(AgainstDjpeg, SameCountAndErrorWithinTenPercent) {
  for (const char* tool : {"djpeg", "ppmtoppm"}) {
    if (!formats::testing::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const Photo& photo = GetParam();
  formats::testing::TempFolder folder;
  const std::string jpeg = folder / "photo.jpg";
  // The name followed by a colon selects ImageMagick's built-in picture; if this fails,
  // ImageMagick is taken to be absent and the test is skipped.
  if (!formats::testing::Run(formats::testing::Convert() + " " + photo.name + ": -quality 92 " + jpeg)) {
    GTEST_SKIP() << "no ImageMagick";
  }
  RgbPicture original, reference;
  ASSERT_TRUE(formats::testing::ToolPicture("djpeg -pnm " + jpeg, original));
  ASSERT_TRUE(formats::testing::ToolPicture(
      "djpeg -pnm -colors " + std::to_string(photo.colours) + " -dither none " + jpeg, reference));
  formats::LoadedPicture loaded;
  ASSERT_EQ(formats::LoadPicture(jpeg, {}, loaded), ERR_NONE);
  const RgbPicture ours = formats::testing::FromLoaded(loaded);
  ASSERT_EQ(formats::testing::MaxChannelDifference(ours, original), 0);

  const Quantized q = Quantize(ours, photo.colours);
  // Sets count the distinct colours actually used, not the palette size, on both sides.
  const std::set<uint32_t> referenceColours(reference.pixels.begin(), reference.pixels.end());
  const std::vector<uint32_t> mapped = Mapped(q);
  const std::set<uint32_t> ourColours(mapped.begin(), mapped.end());
  EXPECT_EQ(ourColours.size(), referenceColours.size());
  const double referenceError = MeanError(original, reference.pixels);
  const double ourError = MeanError(original, mapped);
  // The properties land in the test's XML report, so the error figures can be read even when the
  // test passes.
  RecordProperty("djpeg_mean_error", std::to_string(referenceError));
  RecordProperty("our_mean_error", std::to_string(ourError));
  RecordProperty("colours", std::to_string(ourColours.size()) + "/" + std::to_string(referenceColours.size()));
  EXPECT_LE(ourError, referenceError * 1.10) << "djpeg " << referenceError << ", ours " << ourError;
  EXPECT_GE(ourError, referenceError * 0.90) << "djpeg " << referenceError << ", ours " << ourError;
}

// The name function yields test names such as rose_16 and logo_200.
INSTANTIATE_TEST_SUITE_P(Photos, AgainstDjpeg,
                         ::testing::Values(Photo{"rose", 16}, Photo{"rose", 64}, Photo{"rose", 256}, Photo{"logo", 8},
                                           Photo{"logo", 32}, Photo{"logo", 200}),
                         [](const auto& info) {
                           return std::string(info.param.name) + "_" + std::to_string(info.param.colours);
                         });

}  // namespace
}  // namespace tembrovia::gfx
