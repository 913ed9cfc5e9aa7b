// The rectangle primitives against small expected pictures.
#include "gfx/bitmap/blit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "common/debug_output.h"
#include "gfx/bitmap/blend.h"
#include "picture.h"

namespace tembrovia::gfx {
namespace {

using testing::Alpha;
using testing::AlphaRows;
using testing::Filled;
using testing::Mask;
using testing::Picture;
using testing::Rows;
using testing::RowsOf;

// Source (1,1) to destination (0,1), 2x2, copies 6, 7 and 10, 11 into columns 0 and 1 of
// destination rows 1 and 2.
TEST(BlitTest, BltBitMapCopiesTheRectangle) {
  auto src = Picture({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}});
  auto dst = Filled(4, 3, 0);
  BltBitMap(*src, 1, 1, dst.get(), 0, 1, 2, 2);
  EXPECT_EQ(RowsOf(*dst), (Rows{{0, 0, 0, 0}, {6, 7, 0, 0}, {10, 11, 0, 0}}));
  // An unclipped rectangle with a negative source origin is cut, never read outside.
  auto dst2 = Filled(4, 3, 0);
  // A source origin of (-1,-1) moves the destination start to (1,1) and leaves 3 columns. The
  // destination's 3 rows leave 2 rows from y 1, so src (0,0) = 1 lands at (1,1).
  BltBitMap(*src, -1, -1, dst2.get(), 0, 0, 4, 4);
  EXPECT_EQ(RowsOf(*dst2), (Rows{{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 5, 6, 7}}));
  // The top byte is carried by plain copies.
  auto top = Picture({{0xFF000001}});
  BltBitMap(*top, 0, 0, dst2.get(), 0, 0, 1, 1);
  EXPECT_EQ(dst2->At(0, 0), 0xFF000001u);
}

// BltMask at every source offset within a mask byte and many widths, against pixel-by-pixel
// selection (the byte-wise path and the edges).
TEST(BlitTest, BltMaskCopiesOnlyVisiblePixels) {
  constexpr int32_t kW = 40;
  // A fixed seed gives the same source and mask on every run.
  std::mt19937 random(7);
  Rows rows(2, std::vector<uint32_t>(kW));
  for (auto& row : rows) {
    for (auto& p : row) p = random();
  }
  auto src = Picture(rows);
  std::unique_ptr<MaskPlane> mask;
  ASSERT_EQ(CreateMaskPlane(kW, 2, true, mask), ERR_NONE);
  for (int32_t y = 0; y < 2; ++y) {
    // Columns 16 to 23 are always visible, a run of eight set pixels.
    for (int32_t x = 0; x < kW; ++x) mask->Set(x, y, (random() % 3) != 0 || (x >= 16 && x < 24));
  }
  // Byte 1 of row 1 is zeroed, so that row also has a stretch with no visible pixel.
  for (int32_t x = 0; x < mask->bytesPerRow; ++x) mask->Row(1)[x] = x == 1 ? 0 : mask->Row(1)[x];
  // sx 0 to 8 starts the source at each position within a mask byte and one past it.
  for (int32_t sx = 0; sx < 9; ++sx) {
    for (int32_t w = 1; w + sx <= kW; w += 3) {
      auto dst = Filled(kW, 2, 0x00C0FFEE);
      // The destination starts at x 1, so the width is capped at kW - 1 to stay inside its row.
      BltMask(*src, sx, 0, dst.get(), 1, 0, std::min(w, kW - 1), 2, *mask);
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < kW; ++x) {
          const int32_t i = x - 1;
          // A pixel comes from the source only when it lies in the copied run and the mask bit at
          // the source position (sx + i, y) is set; every other pixel keeps the fill word.
          const bool copied = i >= 0 && i < std::min(w, kW - 1) && mask->Get(sx + i, y);
          ASSERT_EQ(dst->At(x, y), copied ? src->At(sx + i, y) : 0x00C0FFEEu)
              << "sx " << sx << " w " << w << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(BlitTest, BltTemplateWritesTheColourWhereBitsAreSet) {
  const uint8_t bits[] = {0b10110000, 0b01000000, 0b00000001, 0b10000000};
  auto dst = Filled(4, 2, 0);
  // Template x 7: bits 7..10 of each two-byte row.
  BltTemplate({bits, 2, 16, 2}, 7, 0, dst.get(), 0, 0, 4, 2, 0xABCDEF);
  // Bits are read from the top bit down. Row 0's bits 7..10 are 0, 0, 1, 0: the last bit of
  // 0b10110000, then the first three of 0b01000000. So only x 2 gets the colour, and row 1 gives
  // 1, 1, 0, 0.
  EXPECT_EQ(RowsOf(*dst), (Rows{{0, 0, 0xABCDEF, 0}, {0xABCDEF, 0xABCDEF, 0, 0}}));
}

TEST(BlitTest, FillRectangleIsCutToTheBuffer) {
  auto dst = Filled(3, 3, 1);
  // x -1 with width 3 becomes x 0 with width 2; y 1 with height 5 keeps only rows 1 and 2.
  FillRectangle(*dst, -1, 1, 3, 5, 0xFF123456);
  EXPECT_EQ(RowsOf(*dst), (Rows{{1, 1, 1}, {0xFF123456, 0xFF123456, 1}, {0xFF123456, 0xFF123456, 1}}));
}

TEST(BlitTest, FillPixelsWritesExactlyTheRun) {
  // Short runs and long ones (which take another loop), from aligned and unaligned starts.
  for (const size_t count : {0, 1, 7, 511, 512, 513, 1923}) {
    for (const size_t offset : {0, 1, 3}) {
      // Counts 511 to 513 sit around the switch to the other loop. Offsets 1 and 3 start off
      // alignment, and the spare words after the longest run catch any write past it.
      std::vector<uint32_t> row(1923 + 8, 0x11111111);
      FillPixels(row.data() + offset, count, 0xFF123456);
      for (size_t i = 0; i < row.size(); ++i) {
        const bool inside = i >= offset && i < offset + count;
        ASSERT_EQ(row[i], inside ? 0xFF123456u : 0x11111111u)
            << count << " from " << offset << " at " << i;
      }
    }
  }
}

TEST(BlitTest, BltAlphaBitmapBlendsThroughTheSourceAlpha) {
  auto src = Picture({{0xFFFFFF, 0xFFFFFF, 0x12FFFFFF, 0x000000, 0x00FF00}});
  auto alpha = Alpha({{0, 128, 255, 128, 64}});
  auto dst = Picture({{0x44000000, 0x000000, 0x000000, 0xFFFFFF, 0x0000FF}});
  BltAlphaBitmap(*src, 0, 0, dst.get(), 0, 0, 5, 1, *alpha);
  // At opacity 64, green is 0 + (255 * 64 >> 8) = 63 = 0x3F and blue is 255 + floor(-255 * 64 /
  // 256) = 191 = 0xBF. Opacity 0 keeps 0x44000000 whole, 255 copies 0x12FFFFFF whole, and blended
  // words have 0 on top.
  EXPECT_EQ(RowsOf(*dst), (Rows{{0x44000000, 0x7F7F7F, 0x12FFFFFF, 0x7F7F7F, 0x003FBF}}));
}

TEST(BlitTest, CopyThroughAlphaCopiesWithoutBlending) {
  auto src = Picture({{1, 2, 3}});
  auto alpha = Alpha({{0, 1, 255}});
  auto dst = Filled(3, 1, 9);
  CopyThroughAlpha(*src, 0, 0, *dst, 0, 0, 3, 1, *alpha);
  // Any nonzero alpha, even 1, copies the source word unchanged; only 0 keeps the destination.
  EXPECT_EQ(RowsOf(*dst), (Rows{{9, 2, 3}}));
}

TEST(BlitTest, BltAlphaChannelModes) {
  struct Case {
    const char* what;
    CoverageMode mode;
    uint16_t coverage;
    uint32_t colour;
    uint32_t pixel;
    int32_t alpha;  // destination alpha, -1: no alpha plane
    int32_t intensity;
    uint32_t want_pixel;
    int32_t want_alpha;
  };
  // kLevels64 entries count four times: 32 blends at 128, and 63 blends at 252, giving 255 * 252
  // >> 8 = 251 = 0xFB per channel. 64 writes the colour, and written or blended pixels have 0 on
  // top.
  const Case cases[] = {
      {"solid writes", CoverageMode::kSolid, 1, 0x123456, 0xFFFFFF, -1, 0, 0x123456, -1},
      {"solid skips 0", CoverageMode::kSolid, 0, 0x123456, 0xFFFFFF, -1, 0, 0xFFFFFF, -1},
      {"blend 128", CoverageMode::kBlend, 128, 0xFFFFFF, 0x000000, -1, 0, 0x7F7F7F, -1},
      {"blend 255 writes", CoverageMode::kBlend, 255, 0xFF123456, 0x000000, -1, 0, 0x123456, -1},
      {"blend 0 skips", CoverageMode::kBlend, 0, 0xFFFFFF, 0xAA000000, -1, 0, 0xAA000000, -1},
      {"levels 64 writes", CoverageMode::kLevels64, 64, 0x00FF00, 0x000000, -1, 0, 0x00FF00, -1},
      {"levels 32 blends at 128", CoverageMode::kLevels64, 32, 0xFFFFFF, 0, -1, 0, 0x7F7F7F, -1},
      {"levels 63 blends at 252", CoverageMode::kLevels64, 63, 0xFFFFFF, 0, -1, 0, 0xFBFBFB, -1},
      {"alpha, uncovered destination", CoverageMode::kAlphaPlane, 128, 0xFF0000, 0x0000FF, 0,
       200, 0xFF0000, 100},
      {"alpha, covered destination", CoverageMode::kAlphaPlane, 128, 0xFF0000, 0x0000FF, 100,
       255, 0x7F007F, 114},
      {"alpha, full coverage blends too", CoverageMode::kAlphaPlane, 255, 0xFF0000, 0x0000FF, 50,
       255, 0xFE0000, 254},
      {"alpha, coverage 0", CoverageMode::kAlphaPlane, 0, 0xFF0000, 0x0000FF, 50, 255, 0x0000FF,
       50},
      {"16-bit entry, capped alpha", CoverageMode::kAlphaPlane16, 0x0180, 0x00FF00, 0, 0, 255,
       0x00FF00, 255},
      {"16-bit entry", CoverageMode::kAlphaPlane16, 0x0040, 0x00FF00, 0, 0, 255, 0x00FF00, 64},
      {"16-bit entry, low byte 0", CoverageMode::kAlphaPlane16, 0x0100, 0x00FF00, 7, 0, 255, 7,
       0},
      {"16-bit entry, covered", CoverageMode::kAlphaPlane16, 0x0080, 0xFF0000, 0x0000FF, 100,
       255, 0x7F007F, 114},
  };
  // In the uncovered alpha case the colour is written outright, and the new alpha 100 equals 128 *
  // 200 / 256. A 16-bit entry above 255 caps alpha at 255, and one whose low byte is 0 leaves
  // pixel and alpha as they were.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second pixel (0x5555) and the second alpha entry (77) are sentinels that a 1x1 call must
    // not reach.
    auto dst = Picture({{c.pixel, 0x5555}});
    // max(0, ...) only keeps the cast in range for cases without an alpha plane; that plane is
    // then not passed at all.
    auto alpha = Alpha({{static_cast<uint8_t>(std::max(0, c.alpha)), 77}});
    // Both maps hold the case's coverage at index 0, so whichever map the mode reads sees it.
    const uint8_t byte_map[2] = {static_cast<uint8_t>(c.coverage), 255};
    const uint16_t word_map[2] = {c.coverage, 255};
    CoverageMap map{byte_map, word_map, 2};
    BltAlphaChannel(map, {c.colour}, dst.get(), c.alpha < 0 ? nullptr : alpha.get(), 0, 0, 1, 1,
                    c.mode, c.intensity);
    EXPECT_EQ(dst->At(0, 0), c.want_pixel) << std::hex << dst->At(0, 0);
    EXPECT_EQ(dst->At(1, 0), 0x5555u);
    if (c.alpha >= 0) {
      EXPECT_EQ(alpha->Row(0)[0], c.want_alpha);
    }
    EXPECT_EQ(alpha->Row(0)[1], 77);
  }
}

TEST(BlitTest, BltAlphaChannelTakesColoursFromAnArray) {
  const uint8_t map[4] = {255, 0, 255, 255};
  const uint32_t colours[4] = {1, 2, 3, 4};
  auto dst = Filled(3, 2, 0);
  // Placed at (1, 0): the map's first column is cut away.
  BltAlphaChannel({map, nullptr, 2}, {0, colours, 2}, dst.get(), nullptr, -1, 0, 2, 2,
                  CoverageMode::kSolid, 0);
  // At x -1 the map's first column is cut. Row 0 reads map[1] = 0 and leaves (0,0) alone; row 1
  // reads map[3] = 255 and writes colours[3] = 4. Column 1 gets nothing since the width shrinks to
  // 1.
  EXPECT_EQ(RowsOf(*dst), (Rows{{0, 0, 0}, {4, 0, 0}}));
}

std::string DebugOutputOf(void (*action)()) {
  // The file name carries the process id, so test processes running at once never share a file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("gfx_debug_" + std::to_string(getpid()));
  // Output goes to the file until CloseDebugDevice. Only then is it read back, and the file is
  // removed afterwards.
  EXPECT_EQ(OpenDebugDevice("::file" + path.string()), ERR_NONE);
  action();
  CloseDebugDevice();
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  return text.str();
}

TEST(BlitTest, NullDestinationsAreReportedAndIgnored) {
  const std::string text = DebugOutputOf([] {
    auto src = Filled(2, 2, 1);
    auto mask = Mask({"11", "11"});
    auto alpha = Alpha({{1, 1}, {1, 1}});
    const uint8_t bits[2] = {0xFF, 0xFF};
    BltBitMap(*src, 0, 0, nullptr, 0, 0, 2, 2);
    BltMask(*src, 0, 0, nullptr, 0, 0, 2, 2, *mask);
    BltTemplate({bits, 1}, 0, 0, nullptr, 0, 0, 2, 2, 0);
    BltAlphaBitmap(*src, 0, 0, nullptr, 0, 0, 2, 2, *alpha);
    BltAlphaChannel({bits, nullptr, 1}, {0}, nullptr, nullptr, 0, 0, 1, 1, CoverageMode::kSolid,
                    0);
  });
  // Each call with a null destination writes one line, in call order, and draws nothing.
  EXPECT_EQ(text,
            "ERROR! BLTBITMAP() CALLED WITH DST=NULL!\n"
            "ERROR! BLTMASK() CALLED WITH DST=NULL!\n"
            "ERROR! BLTTEMPLATE() CALLED WITH DST=NULL!\n"
            "ERROR! BLTALPHABITMAP() CALLED WITH DST=NULL!\n"
            "ERROR! BLTALPHACHANNEL() CALLED WITH DST=NULL!\n");
}

TEST(BlitTest, ReadPixelMasksTheTopByte) {
  auto src = Picture({{0xFF123456, 2}});
  // ReadPixel drops the top byte; coordinates outside the picture, such as x 2 or y -1, give 0.
  EXPECT_EQ(ReadPixel(*src, 0, 0), 0x123456u);
  EXPECT_EQ(ReadPixel(*src, 1, 0), 2u);
  EXPECT_EQ(ReadPixel(*src, 2, 0), 0u);
  EXPECT_EQ(ReadPixel(*src, 0, -1), 0u);
}

// Rows of 40000 pixels: offsets and byte counts past 32767 and 2^17 bytes.
TEST(BlitTest, WidePictures) {
  constexpr int32_t kW = 40000;
  auto src = Filled(kW, 2, 0x00FF00);
  src->At(kW - 1, 1) = 0x123456;
  auto dst = Filled(kW, 2, 0);
  // Source x 1 leaves kW - 1 columns, so the last destination column keeps its 0 and the marked
  // pixel moves from kW - 1 to kW - 2.
  BltBitMap(*src, 1, 0, dst.get(), 0, 0, kW, 2);
  EXPECT_EQ(dst->At(kW - 2, 1), 0x123456u);
  EXPECT_EQ(dst->At(kW - 1, 1), 0u);  // cut at the source's edge
  std::unique_ptr<MaskPlane> mask;
  ASSERT_EQ(CreateMaskPlane(kW, 2, true, mask), ERR_NONE);
  mask->Set(kW - 1, 1, true);
  auto masked = Filled(kW, 2, 0);
  BltMask(*src, 0, 0, masked.get(), 0, 0, kW, 2, *mask);
  EXPECT_EQ(masked->At(kW - 1, 1), 0x123456u);
  EXPECT_EQ(masked->At(kW - 2, 1), 0u);
  std::unique_ptr<AlphaPlane> alpha;
  ASSERT_EQ(CreateAlphaPlane(kW, 2, true, alpha), ERR_NONE);
  alpha->Row(1)[kW - 1] = 128;
  auto blended = Filled(kW, 2, 0);
  BltAlphaBitmap(*src, 0, 0, blended.get(), 0, 0, kW, 2, *alpha);
  // Opacity 128 over black: 0x12, 0x34 and 0x56, each times 128 >> 8, give 0x09, 0x1A and 0x2B.
  EXPECT_EQ(blended->At(kW - 1, 1), 0x091A2Bu);
  EXPECT_EQ(blended->At(kW - 2, 1), 0u);
}

TEST(BlitTest, OtherPixelSizesAreLeftAlone) {
  auto src = Filled(2, 1, 5);
  auto dst = Filled(2, 1, 0);
  // With 2 bytes per pixel on the destination, both calls leave it untouched. The size is set back
  // to 4 before reading, so RowsOf sees the words.
  dst->bytesPerPixel = 2;
  BltBitMap(*src, 0, 0, dst.get(), 0, 0, 2, 1);
  FillRectangle(*dst, 0, 0, 2, 1, 9);
  dst->bytesPerPixel = 4;
  EXPECT_EQ(RowsOf(*dst), (Rows{{0, 0}}));
}

}  // namespace
}  // namespace tembrovia::gfx
