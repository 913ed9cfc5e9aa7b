// The Amiga disk-font reader on fonts built in the test, and the built-in topaz font.
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "amiga_font_builder.h"
#include "text/amiga_font.h"

namespace tembrovia::text {
namespace {

using testing::ContentsFile;
using testing::FontFile;

// Draws a glyph as text, '#' for covered and '.' for empty pixels, ending each row with '/'. A
// 3-by-4 block reads "###/###/###/###/".
std::string Bits(const GlyphImage& g) {
  std::string s;
  for (int y = 0; y < g.height; ++y) {
    for (int x = 0; x < g.width; ++x) s += g.Coverage(x, y) ? '#' : '.';
    s += '/';
  }
  return s;
}

// Each test gets its own temporary directory, named from the process id and test name, with a
// "demo" subdirectory for segment paths such as "demo/4".
class AmigaFontFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tembrovia_amiga_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "demo");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // reader opens the file.
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(AmigaFontFiles, OpensTheEntryOfTheSizeAndDrawsItsGlyphs) {
  // The size-9 entry comes first, but its segment is never written, so success shows the entry is
  // chosen by size and not by order.
  Write("demo.font", ContentsFile(0x0F00, {{"demo/9", 9}, {"demo/4", 4}}));
  Write("demo/4", FontFile(false));
  std::unique_ptr<FontRecord> font;
  ASSERT_EQ(OpenAmigaFont(Path("demo.font"), "demo", 4, font), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Amiga);
  EXPECT_EQ(font->height, 4);
  EXPECT_EQ(font->baseline, 2);
  EXPECT_FALSE(font->antialias);
  const GlyphImage* a = font->face->Glyph('A', false);
  EXPECT_EQ(Bits(*a), "###/###/###/###/");
  // Advance 4 comes from the first spacing entry. B's offset of 1 is its kern entry, and its
  // advance of 2 is its spacing entry.
  EXPECT_EQ(a->advance, 4);
  const GlyphImage* b = font->face->Glyph('B', false);
  EXPECT_EQ(Bits(*b), "#/#/#/#/");
  EXPECT_EQ(b->offsetX, 1);
  EXPECT_EQ(b->advance, 2);
  // Characters outside lochar..hichar get the undefined glyph.
  EXPECT_EQ(Bits(*font->face->Glyph('z', false)), "./#/././");
}

TEST_F(AmigaFontFiles, MissingSizeIncompleteEntryAndOtherIdsAreNotFound) {
  Write("a.font", ContentsFile(0x0F00, {{"::incomplete", 4}}));
  Write("b.font", ContentsFile(0x0F01, {{"demo/4", 4}}));
  Write("c.font", ContentsFile(0x0F00, {{"demo/4", 4}}));
  Write("demo/4", FontFile(false));
  std::unique_ptr<FontRecord> font;
  // The cases are: an entry whose path begins "::", a contents id of 0x0F01, a size not listed,
  // size zero (a usage error rather than not-found), and a missing file.
  EXPECT_EQ(OpenAmigaFont(Path("a.font"), "a", 4, font), ERR_OPENFONT);
  EXPECT_EQ(OpenAmigaFont(Path("b.font"), "b", 4, font), ERR_OPENFONT);
  EXPECT_EQ(OpenAmigaFont(Path("c.font"), "c", 5, font), ERR_OPENFONT);
  EXPECT_EQ(OpenAmigaFont(Path("c.font"), "c", 0, font), ERR_WRONGUSAGE);
  EXPECT_EQ(OpenAmigaFont(Path("none.font"), "none", 4, font), ERR_OPENFONT);
  EXPECT_FALSE(font);
  // Id 0x0F03 with no entries still parses, as an empty list.
  auto outline = ParseAmigaContents(ContentsFile(0x0F03, {}));
  ASSERT_TRUE(outline);
  EXPECT_TRUE(outline->entries.empty());
}

// The builder puts its tables at the end of the font file, so every prefix, even the empty one,
// must fail. The contents file is cut only from its 4-byte header up to, but not including, its
// full 4 + 2 × 260 = 524 bytes.
TEST(AmigaFontReader, EveryTruncationIsRejected) {
  for (bool color : {false, true}) {
    const auto full = FontFile(color);
    ASSERT_TRUE(ParseAmigaFontFile(full)) << color;
    for (size_t length = 0; length < full.size(); ++length) {
      std::vector<uint8_t> cut(full.begin(), full.begin() + length);
      EXPECT_FALSE(ParseAmigaFontFile(cut)) << "colour " << color << " length " << length;
    }
  }
  const auto contents = ContentsFile(0x0F00, {{"x/4", 4}, {"x/5", 5}});
  for (size_t length = 4; length < contents.size(); ++length) {
    std::vector<uint8_t> cut(contents.begin(), contents.begin() + length);
    EXPECT_FALSE(ParseAmigaContents(cut)) << length;
  }
}

// Each case patches one header field at offset 110 plus the field offset. The field is 32-bit when
// `wide` is set and 16-bit otherwise.
TEST(AmigaFontReader, OffsetsOutsideTheFileAndGlyphsOutsideTheRowAreRejected) {
  struct Case {
    size_t at;
    uint32_t value;
    bool wide;
  };
  const Case cases[] = {
      {110 + 14, 0xFFFFFFF0u, true},  // chardata far outside
      {110 + 20, 0x7FFFFFFFu, true},  // charloc outside
      {110 + 24, 0xFFFFFFFFu, true},  // charspace outside (wraps when added to 32 bits)
      {110 + 18, 0xFFFF, false},      // modulo larger than the data
      {110, 0, false},                // zero height
  };
  for (const Case& c : cases) {
    auto bytes = FontFile(false);
    if (c.wide) testing::PutBE32(bytes, c.at, c.value);
    else testing::PutBE16(bytes, c.at, c.value);
    EXPECT_FALSE(ParseAmigaFontFile(bytes)) << c.at;
  }
  // A glyph whose columns pass the row's end.
  auto bytes = FontFile(false);
  // Reads the charloc offset from bytes 130..133 and adds 32, because the builder stores offsets
  // relative to 32 bytes into the file. The first glyph then starts at bit 14 with width 3,
  // running past the 16-bit row given by modulo 2.
  const uint32_t charloc = (uint32_t{bytes[130]} << 24 | bytes[131] << 16 | bytes[132] << 8 | bytes[133]) + 32;
  testing::PutBE32(bytes, charloc, (14u << 16) | 3);
  EXPECT_FALSE(ParseAmigaFontFile(bytes));
  // lochar above hichar.
  bytes = FontFile(false);
  // Byte 122 is lochar, and 'Z' lies above hichar 'B'.
  bytes[122] = 'Z';
  EXPECT_FALSE(ParseAmigaFontFile(bytes));
}

TEST(AmigaFontReader, ColourFontsMapPlanesThroughThePalette) {
  auto data = ParseAmigaFontFile(FontFile(true));
  ASSERT_TRUE(data);
  auto font = MakeAmigaFont(std::move(*data), "colour", 4);
  EXPECT_EQ(font->kind, FontKind::AmigaColor);
  const GlyphImage* a = font->face->Glyph('A', false);
  ASSERT_EQ(a->format, GlyphImage::Format::Color);
  // The palette entry 0x12F widens to 0x1122FF by doubling each nibble.
  EXPECT_EQ(a->colors[0], 0x1122FFu);  // planes 0 and 1: colour 3, nibbles repeated
  // With a width of 3, index 3 is the first pixel of the second row, where only plane 0 is set.
  // Palette entry 1, 0xF00, becomes 0xFF0000.
  EXPECT_EQ(a->colors[3], 0xFF0000u);  // plane 0 only: colour 1
  EXPECT_EQ(Bits(*a), "###/###/###/###/");
  // Colour 0 is the transparent key: the undefined glyph's empty pixels stay invisible.
  const GlyphImage* undefined = font->face->Glyph('?', false);
  EXPECT_EQ(undefined->colors[0], kAmigaColorKey);
  EXPECT_EQ(Bits(*undefined), "./#/././");
}

// The topaz glyphs against the console font they were converted from.
TEST(TopazFont, GlyphsAreTheConsoleFontsLatin1Glyphs) {
  const char* path = "/usr/share/consolefonts/Lat15-VGA8.psf.gz";
  gzFile file = gzopen(path, "rb");
  // The comparison needs the installed console font, so without it the test is skipped, not
  // failed.
  if (!file) GTEST_SKIP() << "console-setup-linux is not installed";
  std::vector<uint8_t> psf(1 << 16);
  const int length = gzread(file, psf.data(), static_cast<unsigned>(psf.size()));
  gzclose(file);
  // The data must hold more than the 4-byte PSF1 header plus 256 glyphs of 8 bytes each.
  ASSERT_GT(length, 4 + 256 * 8);
  ASSERT_EQ(psf[0], 0x36);
  ASSERT_EQ(psf[3], 8);
  // The Unicode table: per glyph, 16-bit code points up to 0xFFFF.
  std::map<uint32_t, size_t> glyphOf;
  // The Unicode table follows the glyph bitmaps. Each glyph's list of little-endian 16-bit values
  // ends at 0xFFFF, and values after 0xFFFE are sequences, which are skipped.
  size_t pos = 4 + 256 * 8;
  for (size_t glyph = 0; glyph < 256; ++glyph) {
    bool sequence = false;
    for (;;) {
      const uint32_t v = psf[pos] | psf[pos + 1] << 8;
      pos += 2;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) sequence = true;
      else if (!sequence) glyphOf.emplace(v, glyph);
    }
  }
  auto topaz = MakeTopazFont();
  EXPECT_EQ(topaz->name, "topaz");
  EXPECT_EQ(topaz->height, 8);
  EXPECT_EQ(topaz->baseline, 6);
  for (uint32_t c : {0x41u, 0x67u, 0x7Bu, 0xC4u, 0xE9u, 0xFFu}) {
    ASSERT_TRUE(glyphOf.count(c)) << c;
    const GlyphImage* g = topaz->face->Glyph(c, false);
    ASSERT_EQ(g->width, 8);
    ASSERT_EQ(g->advance, 8);
    // Row y of a PSF glyph is the byte at 4 + glyph × 8 + y, one bit per pixel.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(g->bits[y], psf[4 + glyphOf[c] * 8 + y]) << c << " row " << y;
  }
}

}  // namespace
}  // namespace tembrovia::text
