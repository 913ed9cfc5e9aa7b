// Fonts whose metrics would divide by zero, advances that would overflow, and malformed UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/byte_order.h"
#include "text/amiga_font.h"
#include "text/glyph_walk.h"
#include "text/inbuilt_engine.h"
#include "text/native_engine.h"
#include "text/text_layout.h"

namespace tembrovia::text {
namespace {

std::vector<uint8_t> VeraBytes() {
  std::ifstream in("/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The table record of a tag in an sfnt's table directory.
uint8_t* TableRecord(std::vector<uint8_t>& font, const char* tag) {
  const uint16_t count = LoadBE16(font.data() + 4);
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t* record = font.data() + 12 + i * 16;
    if (std::equal(tag, tag + 4, record)) return record;
  }
  return nullptr;
}

TEST(FontFaults, AFaceWithoutLatinGlyphsKeepsItsSize) {
  // Renaming the character map and the glyph names (from which FreeType would build a map)
  // leaves a face in which no character has a glyph: the Latin-1 extent the size is divided
  // by is zero.
  auto font = VeraBytes();
  ASSERT_GT(font.size(), 1000u);
  for (const char* tag : {"cmap", "post"}) {
    uint8_t* record = TableRecord(font, tag);
    ASSERT_NE(record, nullptr);
    record[0] = 'x';
  }
  InbuiltSource source;
  source.memory = font;
  std::unique_ptr<FontRecord> record;
  ASSERT_EQ(OpenInbuiltFont(std::move(source), 20, record), ERR_NONE);
  EXPECT_EQ(FreeTypeFaceOf(*record)->size->metrics.y_ppem, 20);
  EXPECT_EQ(record->baseline, 15);  // three quarters of the size without probe glyphs
  int32_t width = -1;
  TextStyle style;
  style.font = std::shared_ptr<FontRecord>(std::move(record));
  EXPECT_EQ(MeasureTextWidth(style, "abc", 0, width), ERR_NONE);
  EXPECT_GE(width, 0);
}

TEST(FontFaults, ACellOfZeroHeightKeepsTheSize) {
  auto font = VeraBytes();
  uint8_t* hhea = TableRecord(font, "hhea");
  uint8_t* os2 = TableRecord(font, "OS/2");
  ASSERT_TRUE(hhea && os2);
  // Ascender and descender 0 in the horizontal header and in the OS/2 table.
  const uint32_t h = LoadBE32(hhea + 8);
  StoreBE32(font.data() + h + 4, 0);
  const uint32_t o = LoadBE32(os2 + 8);
  for (size_t at : {68u, 70u, 74u, 76u}) StoreBE16(font.data() + o + at, 0);
  auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(font));
  InbuiltSource source;
  source.memory = *bytes;
  std::unique_ptr<FontRecord> record;
  ASSERT_EQ(OpenNativeFontFile(std::move(source), 16, record), ERR_NONE);
  EXPECT_EQ(FreeTypeFaceOf(*record)->size->metrics.y_ppem, 16);
  EXPECT_EQ(record->height, 16);
  EXPECT_GE(record->baseline, 0);
  EXPECT_LE(record->baseline, 16);
}

TEST(FontFaults, AdvanceSumsSaturate) {
  // One glyph advancing 32767 pixels: 70000 of them pass the 32-bit range.
  AmigaFontData d;
  d.ysize = 1;
  d.xsize = 1;
  d.lochar = 'w';
  d.hichar = 'w';
  d.modulo = 1;
  d.bitmap = {0x80};
  d.charloc = {1, 1};
  d.charspace = {32767, 1};
  auto font = std::shared_ptr<FontRecord>(MakeAmigaFont(std::move(d), "wide", 1));
  TextStyle style;
  style.font = font;
  int32_t width = 0;
  ASSERT_EQ(MeasureTextWidth(style, std::string(70000, 'w'), 0, width), ERR_NONE);
  EXPECT_EQ(width, kPenLimit);
  TextRequest request;
  request.text = std::string(70000, 'w') + "\nw";
  request.align = kAlignRight;
  request.style = style;
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  EXPECT_EQ(layout.blockWidth, kPenLimit);
  for (const TextRun& run : layout.runs) {
    EXPECT_GE(run.x, 0);
    EXPECT_LE(int64_t{run.x} + run.width, layout.blockWidth);
  }
}

TEST(TextDecode, Utf8SequencesAndTheirFaults) {
  const struct {
    const char* bytes;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"a\xC3\xA9z", {'a', 0xE9, 'z'}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xC3", {0xC3}},                        // cut short
      {"\xE2\x82", {0xE2, 0x82}},              // cut short
      {"\xC0\xAF", {0xC0, 0xAF}},              // overlong
      {"\xED\xA0\x80", {0xED, 0xA0, 0x80}},    // surrogate
      {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x80, 0x80}},  // past U+10FFFF
      {"\xC3(", {0xC3, '('}},                  // bad continuation
  };
  for (const auto& c : cases) {
    const std::string_view text(c.bytes);
    std::vector<uint32_t> got;
    for (size_t pos = 0; pos < text.size();) got.push_back(NextCodepoint(text, pos, kEncodingUtf8));
    EXPECT_EQ(got, c.codes) << c.bytes;
  }
  size_t pos = 0;
  EXPECT_EQ(NextCodepoint("\xC3\xA9", pos, kEncodingIso8859_1), 0xC3u);
  EXPECT_EQ(pos, 1u);
}

}  // namespace
}  // namespace tembrovia::text
