// Rendering: glyph pictures against FreeType's own output, the synthesised styles, shadow and
// edge, and drawing that stays inside the picture.
#include <gtest/gtest.h>

#include "text/amiga_font.h"
#include "text/freetype_library.h"
#include "text/text_render.h"
#include "amiga_font_builder.h"
#include "text_fonts.h"

namespace tembrovia::text {
namespace {

struct Rendered {
  gfx::Bitmap picture;
  int32_t originX = 0;
  int32_t originY = 0;
  TextLayout layout;
};

Rendered Render(std::shared_ptr<FontRecord> font, const std::string& text, const RunStyle& style) {
  TextRequest request;
  request.text = text;
  request.style.font = std::move(font);
  request.style.run = style;
  Rendered r;
  EXPECT_EQ(LayoutText(request, nullptr, r.layout), ERR_NONE);
  EXPECT_EQ(RenderTextPicture(r.layout, request, r.picture, r.originX, r.originY), ERR_NONE);
  return r;
}

uint8_t Cover(const Rendered& r, int32_t x, int32_t y) {
  if (r.picture.alpha) return r.picture.alpha->Row(y)[x];
  return r.picture.mask->Get(x, y) ? 255 : 0;
}

// Our picture of one glyph holds exactly FreeType's coverage (or bits) at the glyph's place
// and nothing anywhere else.
void ExpectFreeTypeGlyph(bool antialias, uint32_t c) {
  auto font = testing::Vera("Bitstream Vera Sans", 16);
  RunStyle style;
  style.style = antialias ? kStyleAntialias : kStyleNormal;
  Rendered r = Render(font, std::string(1, static_cast<char>(c)), style);
  ASSERT_TRUE(r.picture.pixels);

  auto data = EmbeddedFontData("Bitstream Vera Sans");
  FT_Face ref = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(SharedFreeTypeLibrary().get(), data.data(), static_cast<FT_Long>(data.size()), 0, &ref), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(ref, 0, InbuiltFaceOf(*font)->size->metrics.y_ppem), 0);
  ASSERT_EQ(FT_Load_Char(ref, c, InbuiltLoadFlags(antialias)), 0);
  const FT_Bitmap& bm = ref->glyph->bitmap;
  const int32_t left = r.originX + ref->glyph->bitmap_left;
  const int32_t top = r.originY + font->baseline - ref->glyph->bitmap_top;
  int wrong = 0;
  for (int32_t y = 0; y < r.picture.Height(); ++y) {
    for (int32_t x = 0; x < r.picture.Width(); ++x) {
      const int32_t gx = x - left, gy = y - top;
      uint8_t want = 0;
      if (gx >= 0 && gy >= 0 && gx < static_cast<int32_t>(bm.width) && gy < static_cast<int32_t>(bm.rows)) {
        const uint8_t* row = bm.buffer + gy * bm.pitch;
        want = antialias ? row[gx] : (((row[gx >> 3] >> (7 - (gx & 7))) & 1) ? 255 : 0);
      }
      wrong += Cover(r, x, y) != want;
      if (want) {
        EXPECT_EQ(r.picture.pixels->At(x, y), 0xFFFFFFu);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "glyph " << c << (antialias ? " anti-aliased" : " 1-bit");
  FT_Done_Face(ref);
}

TEST(TextRender, PicturesHoldFreeTypesCoverageAndBits) {
  for (uint32_t c : {0x41u, 0x67u, 0x57u, 0xC5u}) {
    ExpectFreeTypeGlyph(true, c);
    ExpectFreeTypeGlyph(false, c);
  }
}

// A one-glyph font: a solid block `w` wide and `h` high, with the given baseline.
std::shared_ptr<FontRecord> BlockFont(int32_t w, int32_t h, int32_t baseline) {
  AmigaFontData d;
  d.ysize = h;
  d.xsize = w;
  d.baseline = baseline;
  d.lochar = 'X';
  d.hichar = 'X';
  d.modulo = (2 * w + 7) / 8 + 1;
  d.bitmap.assign(static_cast<size_t>(d.modulo) * h, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) d.bitmap[y * d.modulo + (x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
  }
  d.charloc = {static_cast<uint32_t>(w), static_cast<uint32_t>(w) << 16};
  return std::shared_ptr<FontRecord>(MakeAmigaFont(std::move(d), "block", h));
}

TEST(TextRender, BoldAddsAColumnAndItalicShearsAboutTheBaseline) {
  auto font = BlockFont(4, 8, 6);
  RunStyle bold;
  bold.style = kStyleBold;
  Rendered b = Render(font, "X", bold);
  EXPECT_EQ(b.picture.Width(), 5);
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(Cover(b, x, 3), 255) << x;

  RunStyle italic;
  italic.style = kStyleItalic;
  Rendered it = Render(font, "X", italic);
  // Row y moves by floor((6 - y) / 2): row 0 by 3, row 5 by 0, row 7 by -1.
  const int32_t shifts[8] = {3, 2, 2, 1, 1, 0, 0, -1};
  for (int32_t y = 0; y < 8; ++y) {
    const int32_t first = it.originX + shifts[y];
    EXPECT_EQ(Cover(it, first, it.originY + y), 255) << y;
    EXPECT_EQ(Cover(it, first + 3, it.originY + y), 255) << y;
    if (first > 0) {
      EXPECT_EQ(Cover(it, first - 1, it.originY + y), 0) << y;
    }
    if (first + 4 < it.picture.Width()) {
      EXPECT_EQ(Cover(it, first + 4, it.originY + y), 0) << y;
    }
  }
}

TEST(TextRender, UnderlineRowsFollowTheBaselineAndStayInThePicture) {
  struct Case {
    int32_t height, baseline, top, thickness;
  } cases[] = {
      {8, 6, 7, 1},    // two rows below: thickness 0 becomes 1, one row down
      {16, 7, 10, 3},  // nine rows below: thickness 3, three rows down
      {8, 7, 8, 1},    // one row below: just past the baseline row, below the line box
      {8, 8, 8, 1},    // none below: on the baseline
  };
  for (const Case& c : cases) {
    auto font = BlockFont(3, c.height, c.baseline);
    int32_t top = 0, thickness = 0;
    UnderlineRows(*font, top, thickness);
    EXPECT_EQ(top, c.top);
    EXPECT_EQ(thickness, c.thickness);
    RunStyle style;
    style.style = kStyleUnderlined;
    Rendered r = Render(font, "X X", style);
    ASSERT_GE(r.picture.Height(), r.originY + c.top + c.thickness);
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(Cover(r, r.originX + x, r.originY + c.top), 255) << x;
  }
}

TEST(TextRender, ShadowLiesUnderTheTextAtItsOffset) {
  auto font = BlockFont(4, 4, 3);
  RunStyle style;
  style.style = kStyleShadow;
  style.color = 0xFFFFFF;
  style.shadowColor = 0x0000FF;
  style.shadowSize = 3;
  style.shadowDir = 3;  // south-east
  Rendered r = Render(font, "X", style);
  EXPECT_EQ(r.picture.Width(), 7);
  EXPECT_EQ(r.picture.Height(), 7);
  EXPECT_EQ(r.originX, 0);
  EXPECT_EQ(r.picture.pixels->At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(r.picture.pixels->At(3, 3), 0xFFFFFFu);  // the body covers the shadow
  EXPECT_EQ(r.picture.pixels->At(6, 6), 0x0000FFu);
  EXPECT_EQ(Cover(r, 6, 0), 0);
  style.shadowDir = 7;  // north-west: the origin moves right and down
  Rendered nw = Render(font, "X", style);
  EXPECT_EQ(nw.originX, 3);
  EXPECT_EQ(nw.originY, 3);
  EXPECT_EQ(nw.picture.pixels->At(0, 0), 0x0000FFu);
}

// Edge widths of 8 and more sum up to 289 full coverages per pixel: the sum must clamp at 255,
// never wrap around.
TEST(TextRender, WideEdgesClampTheirCoverageSums) {
  for (bool antialias : {false, true}) {
    for (int32_t edge : {8, 12, 64}) {
      auto font = antialias ? testing::Vera("Bitstream Vera Sans", 40) : BlockFont(20, 20, 16);
      RunStyle style;
      style.style = kStyleEdge | (antialias ? kStyleAntialias : 0);
      style.color = 0xFFFFFF;
      style.edgeColor = 0xFF0000;
      style.edgeSize = edge;
      Rendered r = Render(font, antialias ? "W" : "X", style);
      ASSERT_TRUE(r.picture.pixels);
      int inkLeft = 1 << 20, inkTop = 1 << 20;
      for (int32_t y = 0; y < r.picture.Height(); ++y) {
        for (int32_t x = 0; x < r.picture.Width(); ++x) {
          if (Cover(r, x, y) == 0) continue;
          inkLeft = std::min(inkLeft, x);
          inkTop = std::min(inkTop, y);
        }
      }
      // Everything within the edge around a solid block is edge colour at full coverage.
      const int32_t x0 = r.originX, y0 = r.originY;
      if (!antialias) {
        EXPECT_EQ(inkLeft, x0 - edge);
        EXPECT_EQ(inkTop, y0 - edge);
        for (int32_t d = 1; d <= edge; ++d) {
          EXPECT_EQ(Cover(r, x0 - d, y0 + 5), 255) << edge << " " << d;
          EXPECT_EQ(r.picture.pixels->At(x0 - d, y0 + 5), 0xFF0000u) << edge << " " << d;
        }
      } else {
        // Every pixel of the glyph's box grown by half the edge is fully covered.
        int full = 0, total = 0;
        for (int32_t y = inkTop + edge; y < r.picture.Height() - edge; ++y) {
          for (int32_t x = inkLeft + edge; x < r.picture.Width() - edge; ++x) {
            ++total;
            full += Cover(r, x, y) == 255;
          }
        }
        EXPECT_EQ(full, total) << edge;
      }
    }
  }
}

TEST(TextRender, TransparentColoursBlendAndDrawingIsClipped) {
  auto font = BlockFont(4, 4, 3);
  TextRequest request;
  request.text = "XXXXXXXX";
  request.align = kAlignRight;
  request.style.font = font;
  request.style.run.color = 0x80FF0000;  // opacity 127
  request.style.run.style = kStyleUnderlined;
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  std::unique_ptr<gfx::PixelBuffer> buffer;
  ASSERT_EQ(gfx::CreatePixelBuffer(10, 4, buffer), ERR_NONE);
  gfx::ClearPixelBuffer(*buffer, false);
  // The spare row after the picture and the row padding must stay as they are.
  uint32_t* spare = buffer->Row(4);
  for (int32_t i = 0; i < buffer->PixelsPerRow(); ++i) spare[i] = 0x123456;
  TextCanvas canvas;
  canvas.pixels = buffer.get();
  canvas.originX = -6;
  canvas.originY = 1;
  ASSERT_EQ(DrawTextLayout(layout, request, canvas), ERR_NONE);
  EXPECT_EQ(buffer->At(0, 1), 0x7E0000u);  // 0 + ((255 * 127) >> 8)
  EXPECT_EQ(buffer->At(0, 0), 0u);
  for (int32_t i = 0; i < buffer->PixelsPerRow(); ++i) EXPECT_EQ(spare[i], 0x123456u);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 10; x < buffer->PixelsPerRow(); ++x) EXPECT_EQ(buffer->Row(y)[x], 0u);
  }
}

TEST(TextRender, ColourFontsKeepTheirColoursWhenBoldItalicAndUnderlined) {
  auto data = ParseAmigaFontFile(testing::FontFile(true));
  ASSERT_TRUE(data);
  auto font = std::shared_ptr<FontRecord>(MakeAmigaFont(std::move(*data), "colour", 4));
  RunStyle style;
  style.color = 0x00FF00;
  style.style = kStyleBold;
  Rendered bold = Render(font, "A", style);
  // 'A' is three columns: colour 3 (0x1122FF) on top, colour 1 (0xFF0000) below; bold adds one.
  EXPECT_EQ(bold.picture.pixels->At(bold.originX + 3, bold.originY), 0x1122FFu);
  EXPECT_EQ(bold.picture.pixels->At(bold.originX + 3, bold.originY + 2), 0xFF0000u);
  style.style = kStyleUnderlined;
  Rendered under = Render(font, "A", style);
  int32_t top = 0, thickness = 0;
  UnderlineRows(*font, top, thickness);
  EXPECT_EQ(under.picture.pixels->At(under.originX, under.originY + top), 0x00FF00u);
  style.style = kStyleItalic;
  Rendered italic = Render(font, "A", style);
  // Baseline 2: row 0 moves right by one, row 3 left by one.
  EXPECT_EQ(italic.picture.pixels->At(italic.originX + 1, italic.originY), 0x1122FFu);
  EXPECT_EQ(Cover(italic, italic.originX + 3, italic.originY), 255);
  EXPECT_EQ(Cover(italic, italic.originX - 1, italic.originY + 3), 255);
}

// Drawing into a small window of the text shows exactly that window of the whole picture,
// though shapes are cut to the window before their edge and shadow are made.
TEST(TextRender, AWindowShowsTheSamePixelsAsTheWholePicture) {
  auto font = testing::Vera("Bitstream Vera Sans", 24);
  TextRequest request;
  request.text = "Window [i]onto[/i] [u]text[/u]";
  request.style.font = font;
  request.style.run.style = kStyleAntialias | kStyleEdge | kStyleShadow | kStyleBold;
  request.style.run.edgeSize = 3;
  request.style.run.edgeColor = 0x00FF00;
  request.style.run.shadowSize = 5;
  request.style.run.shadowDir = 5;
  request.style.run.shadowColor = 0x0000FF;
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  gfx::Bitmap whole;
  int32_t ox = 0, oy = 0;
  ASSERT_EQ(RenderTextPicture(layout, request, whole, ox, oy), ERR_NONE);
  std::unique_ptr<gfx::PixelBuffer> window;
  ASSERT_EQ(gfx::CreatePixelBuffer(40, 12, window), ERR_NONE);
  gfx::ClearPixelBuffer(*window, false);
  const int32_t wx = 57, wy = 9;  // the window's place in the picture
  TextCanvas canvas;
  canvas.pixels = window.get();
  canvas.originX = ox - wx;
  canvas.originY = oy - wy;
  ASSERT_EQ(DrawTextLayout(layout, request, canvas), ERR_NONE);
  int differing = 0, inked = 0;
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      // Over black, a pixel blended at full alpha equals the picture's pixel.
      if (whole.alpha->Row(wy + y)[wx + x] != 255) continue;
      ++inked;
      differing += window->At(x, y) != whole.pixels->At(wx + x, wy + y);
    }
  }
  EXPECT_GT(inked, 50);
  EXPECT_EQ(differing, 0);
}

TEST(TextRender, TranslucentColoursGivePicturesAnAlphaPlane) {
  auto font = BlockFont(4, 4, 3);
  RunStyle style;
  style.color = 0x80FF0000;  // opacity 127
  Rendered r = Render(font, "X", style);
  ASSERT_TRUE(r.picture.alpha);
  EXPECT_FALSE(r.picture.mask);
  EXPECT_EQ(r.picture.alpha->Row(1)[1], 127);
  EXPECT_EQ(r.picture.pixels->At(1, 1), 0xFF0000u);
  style.color = 0xFF0000;
  Rendered opaque = Render(font, "X", style);
  EXPECT_TRUE(opaque.picture.mask);
  EXPECT_FALSE(opaque.picture.alpha);
}

TEST(TextRender, AntialiasNeedsAFontThatCanDoIt) {
  auto font = BlockFont(4, 4, 3);
  TextRequest request;
  request.text = "X";
  request.style.font = font;
  request.style.run.style = kStyleAntialias;
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  gfx::Bitmap picture;
  int32_t ox = 0, oy = 0;
  EXPECT_EQ(RenderTextPicture(layout, request, picture, ox, oy), ERR_ANTIALIAS);
  EXPECT_FALSE(picture.pixels);
}

}  // namespace
}  // namespace tembrovia::text
