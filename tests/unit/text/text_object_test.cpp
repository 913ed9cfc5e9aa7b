// Text object pictures at a scale and an angle.
#include <gtest/gtest.h>

#include "text/amiga_font.h"
#include "text/text_object.h"
#include "text_fonts.h"

namespace tembrovia::text {
namespace {

TEST(TextObject, ScaledScalableTextKeepsItsLinesAndTheFontItsSize) {
  auto sans = testing::Vera("Bitstream Vera Sans", 20);
  TextRequest request;
  request.text = "one two three four";
  request.wordWrap = 90;
  request.style.font = sans;
  request.style.run.style = kStyleAntialias;
  TextPicture plain, twice;
  ASSERT_EQ(RenderTextObject(request, nullptr, 1.0, 1.0, 0.0, false, plain), ERR_NONE);
  // The wrap table is copied after the unscaled render so that the scaled render can be checked
  // against it.
  const auto table = request.wordWrapTable;
  ASSERT_FALSE(table.empty());
  ASSERT_EQ(RenderTextObject(request, nullptr, 2.0, 2.0, 0.0, false, twice), ERR_NONE);
  // The scaled render reuses the stored table, so the text is not wrapped again at the larger
  // width.
  EXPECT_EQ(request.wordWrapTable, table);
  // Twice as tall: the same number of lines at twice the height.
  EXPECT_NEAR(twice.picture.Height(), 2 * plain.picture.Height(), 2);
  // The width is allowed 8 pixels of slack against 2 pixels for the height, because the scaled
  // font's advances need not double exactly.
  EXPECT_NEAR(twice.picture.Width(), 2 * plain.picture.Width(), 8);
  // Rendering at a scale leaves the shared font record at its own size and scale.
  EXPECT_EQ(sans->height, 20);
  EXPECT_EQ(sans->scaleX, 1.0);
  // Anti-aliased text gives a picture with an alpha channel.
  EXPECT_TRUE(twice.picture.alpha);
}

TEST(TextObject, BitmapFontsScaleTheirPictureAndEveryTextTurns) {
  auto topaz = std::shared_ptr<FontRecord>(MakeTopazFont());
  TextRequest request;
  request.text = "Hi";
  request.style.font = topaz;
  TextPicture plain, scaled, turned;
  ASSERT_EQ(RenderTextObject(request, nullptr, 1.0, 1.0, 0.0, false, plain), ERR_NONE);
  // Topaz cells are 8 × 8, so "Hi" is 16 × 8.
  EXPECT_EQ(plain.picture.Width(), 16);
  EXPECT_EQ(plain.picture.Height(), 8);
  ASSERT_EQ(RenderTextObject(request, nullptr, 3.0, 2.0, 0.0, false, scaled), ERR_NONE);
  // Scales of 3 and 2 give 16 × 3 = 48 by 8 × 2 = 16.
  EXPECT_EQ(scaled.picture.Width(), 48);
  EXPECT_EQ(scaled.picture.Height(), 16);
  // Nearest sampling: every source pixel becomes a 3 x 2 block.
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      // Column 3x + 1 is the middle of each 3-wide block and row 2y the first of its 2 rows. Each
      // must match the source pixel.
      EXPECT_EQ(scaled.picture.mask->Get(3 * x + 1, 2 * y), plain.picture.mask->Get(x, y)) << x << "," << y;
    }
  }
  ASSERT_EQ(RenderTextObject(request, nullptr, 1.0, 1.0, 90.0, false, turned), ERR_NONE);
  // A quarter turn swaps the sides, giving 8 × 16.
  EXPECT_EQ(turned.picture.Width(), 8);
  EXPECT_EQ(turned.picture.Height(), 16);
  // Counter-clockwise: the first letter ends up at the bottom.
  int bottomInk = 0, topInk = 0;
  for (int32_t x = 0; x < 8; ++x) {
    for (int32_t y = 0; y < 8; ++y) topInk += turned.picture.mask->Get(x, y);
    for (int32_t y = 8; y < 16; ++y) bottomInk += turned.picture.mask->Get(x, y);
  }
  int h = 0, i = 0;
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) h += plain.picture.mask->Get(x, y);
    for (int32_t x = 8; x < 16; ++x) i += plain.picture.mask->Get(x, y);
  }
  // The ink of the 'H' half must reappear in the bottom half, and that of 'i' in the top half.
  EXPECT_EQ(bottomInk, h);
  EXPECT_EQ(topInk, i);
  // A zero or negative scale in either direction is refused.
  EXPECT_EQ(RenderTextObject(request, nullptr, 0.0, 1.0, 0.0, false, turned), ERR_WRONGUSAGE);
  EXPECT_EQ(RenderTextObject(request, nullptr, 1.0, -2.0, 0.0, false, turned), ERR_WRONGUSAGE);
}

}  // namespace
}  // namespace tembrovia::text
