// The inbuilt engine's glyphs against FreeType's own rendering of the same face and size.
#include <gtest/gtest.h>

#include "text/embedded_fonts.h"
#include "text/freetype_library.h"
#include "text/inbuilt_engine.h"

namespace tembrovia::text {
namespace {

// Uses EXPECT rather than ASSERT so it can return a value. On failure it returns null, which
// callers check with ASSERT_TRUE.
std::unique_ptr<FontRecord> OpenEmbedded(const char* family, int32_t size) {
  InbuiltSource source;
  source.memory = EmbeddedFontData(family);
  std::unique_ptr<FontRecord> font;
  EXPECT_EQ(OpenInbuiltFont(std::move(source), size, font), ERR_NONE);
  return font;
}

TEST(InbuiltEngine, EmbeddedFacesHaveTheirFileSizesAndNames) {
  EXPECT_EQ(EmbeddedFontData("Bitstream Vera Sans").size(), 65932u);
  // Names are looked up regardless of case, and a partial family name such as "Bitstream Vera"
  // finds nothing.
  EXPECT_EQ(EmbeddedFontData("bitstream vera serif").size(), 60280u);
  EXPECT_EQ(EmbeddedFontData("Bitstream Vera Sans Mono").size(), 49224u);
  EXPECT_TRUE(EmbeddedFontData("Bitstream Vera").empty());
  auto font = OpenEmbedded("Bitstream Vera Sans Mono", 20);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->name, "Bitstream Vera Sans Mono");
  EXPECT_EQ(font->kind, FontKind::Inbuilt);
  EXPECT_EQ(font->height, 20);
  EXPECT_TRUE(font->antialias);
}

TEST(InbuiltEngine, SizeBelowOneIsWrongUsage) {
  for (int32_t size : {0, -5}) {
    InbuiltSource source;
    source.memory = EmbeddedFontData("Bitstream Vera Sans");
    std::unique_ptr<FontRecord> font;
    EXPECT_EQ(OpenInbuiltFont(std::move(source), size, font), ERR_WRONGUSAGE);
    EXPECT_FALSE(font);
  }
}

// The ink span runs from the highest glyph top to the lowest glyph bottom over codes 33..255,
// skipping missing or empty glyphs. At size 12 it must fall between 12 × 8 / 10 = 9 and 12.
TEST(InbuiltEngine, TallestToDeepestGlyphSpansTheRequestedSize) {
  for (int32_t size : {12, 16, 30}) {
    auto font = OpenEmbedded("Bitstream Vera Sans", size);
    ASSERT_TRUE(font);
    int32_t top = 1 << 20;
    int32_t bottom = -(1 << 20);
    for (uint32_t c = 33; c <= 255; ++c) {
      const GlyphImage* g = font->face->Glyph(c, true);
      if (!g || g->height == 0) continue;
      top = std::min(top, g->offsetY);
      bottom = std::max(bottom, g->offsetY + g->height);
    }
    // The pixel size is rounded down, so the ink span is at most the size, and near it.
    EXPECT_LE(bottom - top, size) << size;
    EXPECT_GE(bottom - top, size * 8 / 10) << size;
    EXPECT_GT(font->baseline, size / 2);
    EXPECT_LT(font->baseline, size);
  }
}

// Renders with FreeType directly at the engine's pixel size and flags.
void ExpectSameAsFreeType(FontRecord& font, uint32_t c, bool antialias) {
  FT_Face engineFace = InbuiltFaceOf(font);
  ASSERT_NE(engineFace, nullptr);
  // The reference face is rendered at the engine's own pixel size, with the engine's load flags,
  // so the bitmaps should match exactly.
  const FT_UInt ppem = engineFace->size->metrics.y_ppem;
  auto data = EmbeddedFontData("Bitstream Vera Sans");
  FT_Face ref = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(SharedFreeTypeLibrary().get(), data.data(),
                               static_cast<FT_Long>(data.size()), 0, &ref), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(ref, 0, ppem), 0);
  ASSERT_EQ(FT_Load_Char(ref, c, InbuiltLoadFlags(antialias)), 0);
  const FT_Bitmap& bm = ref->glyph->bitmap;
  const GlyphImage* g = font.face->Glyph(c, antialias);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->width, static_cast<int32_t>(bm.width));
  ASSERT_EQ(g->height, static_cast<int32_t>(bm.rows));
  EXPECT_EQ(g->offsetX, ref->glyph->bitmap_left);
  // The engine measures offsetY down from the line's top, hence the baseline minus FreeType's
  // bitmap_top.
  EXPECT_EQ(g->offsetY, font.baseline - ref->glyph->bitmap_top);
  // FreeType advances are 26.6 fixed point, and the shift drops the six fraction bits.
  EXPECT_EQ(g->advance, ref->glyph->advance.x >> 6);
  int differing = 0;
  for (int32_t y = 0; y < g->height; ++y) {
    for (int32_t x = 0; x < g->width; ++x) {
      const uint8_t* row = bm.buffer + y * bm.pitch;
      // Monochrome bitmaps hold one bit per pixel, most significant bit first. Each bit is widened
      // to 0 or 255 to compare with Coverage.
      uint8_t want = antialias ? row[x] : (((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0);
      differing += g->Coverage(x, y) != want;
    }
  }
  EXPECT_EQ(differing, 0) << "glyph " << c;
  FT_Done_Face(ref);
}

TEST(InbuiltEngine, GlyphsAreFreeTypesOwnCoverageAndBits) {
  auto font = OpenEmbedded("Bitstream Vera Sans", 16);
  ASSERT_TRUE(font);
  for (uint32_t c : {0x41u, 0x67u, 0x40u, 0xC4u, 0xDFu}) {
    ExpectSameAsFreeType(*font, c, true);
    ExpectSameAsFreeType(*font, c, false);
  }
}

TEST(InbuiltEngine, KerningComesFromTheFaceTable) {
  auto font = OpenEmbedded("Bitstream Vera Sans", 40);
  ASSERT_TRUE(font);
  ASSERT_TRUE(font->face->HasKerning());
  FT_Face face = InbuiltFaceOf(*font);
  FT_Vector delta{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, 'A'), FT_Get_Char_Index(face, 'V'),
                 FT_KERNING_UNSCALED, &delta);
  ASSERT_LT(delta.x, 0);
  // The unscaled kerning in font units is scaled to pixels by x_ppem / units_per_EM. The 64-bit
  // division truncates toward zero.
  const int64_t expected = int64_t{face->size->metrics.x_ppem} * delta.x / face->units_per_EM;
  EXPECT_EQ(font->face->Kerning('A', 'V'), expected);
  EXPECT_EQ(font->face->Kerning('x', 'x'), 0);
}

TEST(InbuiltEngine, ScaleRendersLargerGlyphsAndRestores) {
  auto font = OpenEmbedded("Bitstream Vera Serif", 20);
  ASSERT_TRUE(font);
  const int32_t plainWidth = font->face->Glyph('W', true)->width;
  ASSERT_EQ(font->SetScale(2.0, 1.5), ERR_NONE);
  // Height follows the vertical factor: 20 × 1.5 = 30. The glyph width only needs to come within 2
  // pixels of double.
  EXPECT_EQ(font->height, 30);
  EXPECT_NEAR(font->face->Glyph('W', true)->width, plainWidth * 2, 2);
  ASSERT_EQ(font->SetScale(1.0, 1.0), ERR_NONE);
  EXPECT_EQ(font->height, 20);
  // Scaling back to 1 gives exactly the original width again.
  EXPECT_EQ(font->face->Glyph('W', true)->width, plainWidth);
  // A scale factor of zero is rejected.
  EXPECT_EQ(font->SetScale(0.0, 1.0), ERR_WRONGUSAGE);
}

TEST(InbuiltEngine, StreamSourceReadsThroughTheFileLayer) {
  auto stream = FileStream::OpenHost("/usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf",
                                     OpenMode::Read);
  ASSERT_TRUE(stream);
  InbuiltSource source;
  // The font is read through the file stream rather than from memory.
  source.stream = std::move(stream);
  std::unique_ptr<FontRecord> font;
  ASSERT_EQ(OpenInbuiltFont(std::move(source), 18, font), ERR_NONE);
  EXPECT_EQ(font->name, "Bitstream Vera Sans Bold");
  EXPECT_NE(font->face->Glyph('B', false), nullptr);
}

TEST(InbuiltEngine, GarbageIsNotAFont) {
  static const uint8_t kJunk[64] = {0, 1, 0, 0, 0, 9};
  InbuiltSource source;
  source.memory = kJunk;
  std::unique_ptr<FontRecord> font;
  EXPECT_EQ(OpenInbuiltFont(std::move(source), 12, font), ERR_OPENFONT);
}

}  // namespace
}  // namespace tembrovia::text
