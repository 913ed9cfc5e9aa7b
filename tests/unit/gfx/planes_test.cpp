// Mask and alpha plane operations: every mode against the tables, conversions, colour keys.
#include "gfx/bitmap/planes.h"

#include <gtest/gtest.h>

#include "picture.h"

namespace tembrovia::gfx {
namespace {

using testing::Alpha;
using testing::AlphaRows;
using testing::Mask;
using testing::MaskRows;
using testing::Picture;

using Bytes = std::vector<std::vector<uint8_t>>;

// Source bits 1100, destination bits 1010: each mode's four combinations at once.
TEST(PlanesTest, MaskModes) {
  const struct {
    MaskMode mode;
    const char* want;
  } cases[] = {
      {MaskMode::kVisible, "1110"},     {MaskMode::kInvisible, "0010"},
      {MaskMode::kVanillaCopy, "1100"}, {MaskMode::kXor, "0110"},
      {MaskMode::kAnd, "1000"},         {MaskMode::kOr, "1110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto src = Mask({"001100"});
    auto dst = Mask({"010100000"});
    // Reading from source x 2 gives bits 1100, and destination x 1 holds 1010. Only those four
    // destination bits may change, so the leading 0 and trailing 0000 stay in every mode.
    BltMaskPlane(*src, 2, 0, *dst, 1, 0, 4, 1, c.mode);
    EXPECT_EQ(MaskRows(*dst)[0], std::string("0") + c.want + "0000");
  }
}

TEST(PlanesTest, FillMaskAndSinglePixels) {
  const struct {
    MaskMode mode;
    const char* want;
  } cases[] = {
      {MaskMode::kVisible, "0111"}, {MaskMode::kInvisible, "0000"}, {MaskMode::kVanillaCopy, "0111"},
      {MaskMode::kXor, "0101"},     {MaskMode::kAnd, "0010"},       {MaskMode::kOr, "0111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto mask = Mask({"0010"});
    // The fill acts as a source of all ones over x 1..3, which hold "010": kXor flips them to
    // "101", and kAnd keeps "010".
    FillMaskRectangle(*mask, 1, 0, 10, 10, c.mode);  // cut to the plane
    EXPECT_EQ(MaskRows(*mask)[0], c.want);
    auto one = Mask({"0010"});
    WriteMaskPixel(*one, 1, 0, c.mode);
    WriteMaskPixel(*one, 2, 0, c.mode);
    WriteMaskPixel(*one, 3, 0, c.mode);
    WriteMaskPixel(*one, 4, 0, c.mode);  // outside: ignored
    EXPECT_EQ(MaskRows(*one)[0], c.want);
  }
  auto mask = Mask({"01"});
  EXPECT_EQ(ReadMaskPixel(*mask, 0, 0), 0);
  EXPECT_EQ(ReadMaskPixel(*mask, 1, 0), 1);
  // x 2 lies past the two-pixel width, and reading it gives 0 instead of failing.
  EXPECT_EQ(ReadMaskPixel(*mask, 2, 0), 0);
}

// Source 0, 100, 255 over destination 0, 50, 7 for each mode.
TEST(PlanesTest, AlphaModes) {
  const struct {
    int32_t mode;
    std::vector<uint8_t> want;
  } cases[] = {
      {0, {0, 100, 255, 9}},   {1, {0, 100, 255, 9}},   {2, {0, 155, 0, 9}},
      {3, {0, 255, 255, 9}},   {4, {0, 78, 200, 9}},    {5, {0, 155, 0, 9}},
      {6, {0, 200, 200, 9}},   {7, {0, 100, 255, 9}},   {8, {0, 50, 255, 9}},
      {9, {0, 50, 7, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    auto src = Alpha({{0, 100, 255, 1}});
    auto dst = Alpha({{0, 50, 7, 9}});
    // Width 3 leaves the fourth byte, 9, untouched in every mode. The last argument, 200, only
    // appears in the results of modes 4 and 6.
    BltAlphaPlane(*src, 0, 0, *dst, 0, 0, 3, 1, c.mode, 200);
    EXPECT_EQ(AlphaRows(*dst)[0], c.want);
  }
  // Mode 5 and 7 look at the destination: a zero destination stays zero.
  auto src = Alpha({{100}});
  auto dst = Alpha({{0}});
  BltAlphaPlane(*src, 0, 0, *dst, 0, 0, 1, 1, 5, 0);
  BltAlphaPlane(*src, 0, 0, *dst, 0, 0, 1, 1, 7, 0);
  EXPECT_EQ(dst->Row(0)[0], 0);
}

TEST(PlanesTest, MaskAlphaConversions) {
  auto mask = Mask({"1010", "0101"});
  auto alpha = Alpha({{9, 9, 9, 9}, {9, 9, 9, 9}});
  // Reading from mask x 1 gives "010" and "101". Set bits write 200, and clear bits keep the 9
  // already there, as does column 3 outside the width.
  MaskToAlpha(*mask, 1, 0, *alpha, 0, 0, 3, 2, 200);
  EXPECT_EQ(AlphaRows(*alpha), (Bytes{{9, 200, 9, 9}, {200, 9, 200, 9}}));
  // Unlike MaskToAlpha, clear bits write 0 here. Height 1 leaves the second row as it was.
  MaskToAlphaBothWays(*mask, 0, 0, *alpha, 0, 0, 4, 1, 77);
  EXPECT_EQ(AlphaRows(*alpha), (Bytes{{77, 0, 77, 0}, {200, 9, 200, 9}}));
  // The 5 x 5 fill from (2, 1) is cut to the 2 x 1 area that fits.
  FillAlphaRectangle(*alpha, 2, 1, 5, 5, 1);
  EXPECT_EQ(AlphaRows(*alpha), (Bytes{{77, 0, 77, 0}, {200, 9, 1, 1}}));
}

// Alpha 255, 254, 255, 0 into mask bits 0011 by each mode.
TEST(PlanesTest, AlphaToMask) {
  const struct {
    MaskMode mode;
    const char* want;
  } cases[] = {
      {MaskMode::kVisible, "1010"}, {MaskMode::kVanillaCopy, "1010"}, {MaskMode::kOr, "1011"},
      {MaskMode::kInvisible, "0101"}, {MaskMode::kXor, "1001"},       {MaskMode::kAnd, "0011"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto alpha = Alpha({{255, 254, 255, 0}});
    auto mask = Mask({"0011"});
    // Only 255 counts as set, so 254 gives a clear bit and the alpha row reads 1010. kVisible
    // copies it instead of ORing as BltMaskPlane does, kInvisible writes the inverse 0101, and
    // kAnd leaves 0011 as it was.
    AlphaToMask(*alpha, 0, 0, *mask, 0, 0, 4, 1, c.mode);
    EXPECT_EQ(MaskRows(*mask)[0], c.want);
  }
}

TEST(PlanesTest, ScaleAlphaIncludesThePadding) {
  auto src = Alpha({{255, 128, 1}});
  src->Row(0)[3] = 255;  // padding
  auto dst = Alpha({{0, 0, 0}});
  // At factor 128: 255 gives 128, 128 gives 64 and 1 gives 0. Byte 3, past width 3, is scaled as
  // well.
  ScaleAlpha(*src, *dst, 128);
  EXPECT_EQ(AlphaRows(*dst)[0], (std::vector<uint8_t>{128, 64, 0}));
  EXPECT_EQ(dst->Row(0)[3], 128);
  auto other = Alpha({{0, 0}});
  // The source is 3 x 1 and this destination is 2 x 1.
  ScaleAlpha(*src, *other, 128);  // different size: nothing happens
  EXPECT_EQ(AlphaRows(*other)[0], (std::vector<uint8_t>{0, 0}));
}

TEST(PlanesTest, MaskFromColorKeyIgnoresTheTopByte) {
  // Mask bits are set where a pixel differs from the key. Row 0: 0x123457 differs, giving "001".
  // Row 1: 0 and 1 differ, giving "101".
  auto pixels = Picture({{0x123456, 0xFF123456, 0x123457}, {0, 0x123456, 1}});
  std::unique_ptr<MaskPlane> mask;
  ASSERT_EQ(MaskFromColorKey(*pixels, 0x123456, mask), ERR_NONE);
  EXPECT_EQ(MaskRows(*mask), (std::vector<std::string>{"001", "101"}));
}

}  // namespace
}  // namespace tembrovia::gfx
