// Pictures to and from arrays of 0xAARRGGBB words.
#include "gfx/bitmap/argb.h"

#include <gtest/gtest.h>

#include "picture.h"

namespace tembrovia::gfx {
namespace {

using testing::Alpha;
using testing::Mask;
using testing::MaskRows;
using testing::Picture;
using testing::Rows;
using testing::RowsOf;
using Words = std::vector<uint32_t>;

// With no plane every word gets 0xFF on top. Mask-as-alpha puts 0xFF or 0x00 on top by the mask
// bit and keeps the RGB. A mask with colour keeps visible words whole, top byte included, and
// writes the colour for hidden ones.
TEST(ArgbTest, Export) {
  auto pixels = Picture({{0xAA112233, 0x00445566}, {0x01000000, 0x02FFFFFF}});
  auto mask = Mask({"10", "01"});
  auto alpha = Alpha({{0, 200}, {255, 1}});
  const struct {
    const char* what;
    const MaskPlane* mask;
    const AlphaPlane* alpha;
    bool mask_as_alpha;
    Words want;
  } cases[] = {
      {"no plane", nullptr, nullptr, false, {0xFF112233, 0xFF445566, 0xFF000000, 0xFFFFFFFF}},
      {"mask as alpha", mask.get(), nullptr, true, {0xFF112233, 0x00445566, 0x00000000, 0xFFFFFFFF}},
      {"mask with colour", mask.get(), nullptr, false,
       {0xAA112233, 0x00ABCDEF, 0x00ABCDEF, 0x02FFFFFF}},
      {"alpha", nullptr, alpha.get(), false, {0x001F2F3F, 0xC8445566, 0xFF000000, 0x01FFFFFF}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Words out;
    // For the alpha cases, the pixel whose alpha is 0 is expected as 0x112233 | 0x0F0F0F =
    // 0x1F2F3F; the others carry the plane's byte on top.
    const uint32_t colour = c.alpha ? 0x000F0F0F : 0x00ABCDEF;
    ASSERT_EQ(ExportARGB(*pixels, c.mask, c.alpha, colour, c.mask_as_alpha, out), ERR_NONE);
    EXPECT_EQ(out, c.want);
  }
}

TEST(ArgbTest, ImportKeepsTheWordsAndBuildsAKeyMask) {
  // These are two rows of two pixels, with rows three words apart; each row's 99 is never read
  // into the picture.
  const Words words = {0xFF445566, 2, 99, 0x00445566, 4, 99};
  Bitmap plain;
  ASSERT_EQ(ImportARGB(words, 2, 2, 3, -1, plain), ERR_NONE);
  EXPECT_EQ(RowsOf(*plain.pixels), (Rows{{0xFF445566, 2}, {0x00445566, 4}}));
  EXPECT_EQ(plain.mask, nullptr);
  Bitmap keyed;
  // Key 0x445566 matches on RGB alone, so both 0xFF445566 and 0x00445566 become hidden (0) in the
  // mask.
  ASSERT_EQ(ImportARGB(words, 2, 2, 3, 0x445566, keyed), ERR_NONE);
  EXPECT_EQ(MaskRows(*keyed.mask), (std::vector<std::string>{"01", "01"}));
  // The array must hold every row; short rows and empty sizes are refused.
  EXPECT_EQ(ImportARGB(std::span(words).first(4), 2, 2, 3, -1, plain), ERR_WRONGUSAGE);
  // A refused import also leaves the picture imported into plain earlier cleared.
  EXPECT_EQ(plain.pixels, nullptr);
  // Width 3 does not fit in rows two words apart.
  EXPECT_EQ(ImportARGB(words, 3, 2, 2, -1, plain), ERR_WRONGUSAGE);
  EXPECT_EQ(ImportARGB(words, 0, 2, 3, -1, plain), ERR_BADDIMENSIONS);
}

}  // namespace
}  // namespace tembrovia::gfx
