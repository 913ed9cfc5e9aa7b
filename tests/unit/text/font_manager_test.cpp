// Font selection, the open-font cache, font paths and the font directory scan.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "amiga_font_builder.h"
#include "text/font_manager.h"

namespace tembrovia::text {
namespace {

namespace fs = std::filesystem;
// Several tests copy or open these files, so the Vera fonts must be installed.
const char* kVeraDir = "/usr/share/fonts/truetype/ttf-bitstream-vera/";

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Each test gets a per-process, per-test directory with a "demo" subdirectory, removed again after
// the test.
class FontFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tembrovia_fonts_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "demo");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  fs::path dir_;
};

TEST(FontManager, AliasesCacheAndBuiltInFonts) {
  FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> font;
  std::string error;
  // Names beginning ":::" are aliases. Looking one up again in another case returns the same
  // cached pointer.
  ASSERT_EQ(fonts.Select(":::default_serif", 20, kFontEngineNative, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Inbuilt);
  EXPECT_EQ(font->name, "Bitstream Vera Serif");
  std::shared_ptr<FontRecord> again;
  ASSERT_EQ(fonts.Select(":::DEFAULT_SERIF", 20, kFontEngineNative, true, again, error), ERR_NONE);
  EXPECT_EQ(again, font);
  ASSERT_EQ(fonts.Select(":::default_serif", 20, kFontEngineNative, false, again, error), ERR_NONE);
  // The cache flag is part of the key, so the same alias and size with the flag off gives a
  // separate record.
  EXPECT_NE(again, font);  // another cache flag is another entry

  ASSERT_EQ(fonts.Select("topaz.font", 8, kFontEngineNative, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Amiga);
  EXPECT_EQ(font->name, "topaz");
  // "topaz.font" and the bitmap alias at size 8 share one cached record.
  ASSERT_EQ(fonts.Select(":::default_bitmap", 8, kFontEngineNative, true, again, error), ERR_NONE);
  EXPECT_EQ(again, font);

  // A font object closing its pointer leaves the shared record to the cache and other users.
  std::shared_ptr<FontRecord> object = font;
  // Dropping one user's pointer lowers the count by one. The record lives on while the cache or
  // others still hold it.
  const long users = font.use_count();
  object.reset();
  EXPECT_EQ(font.use_count(), users - 1);
  EXPECT_EQ(font->name, "topaz");

  // Sizes of zero or below are rejected before any lookup.
  for (int32_t size : {0, -3}) {
    EXPECT_EQ(fonts.Select(":::default_sans", size, kFontEngineInbuilt, true, font, error), ERR_WRONGUSAGE);
  }
}

TEST(FontManager, ScaledRecordsComeBackUnscaled) {
  FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> font;
  std::string error;
  ASSERT_EQ(fonts.Select(":::default_sans", 16, kFontEngineInbuilt, true, font, error), ERR_NONE);
  ASSERT_EQ(font->SetScale(2.0, 2.0), ERR_NONE);
  EXPECT_EQ(font->height, 32);
  // Selecting again returns the record with its scale undone: height back to 16 and scaleX back to
  // 1.
  ASSERT_EQ(fonts.Select(":::default_sans", 16, kFontEngineInbuilt, true, font, error), ERR_NONE);
  EXPECT_EQ(font->height, 16);
  EXPECT_EQ(font->scaleX, 1.0);
}

TEST(FontManager, PathsFailuresAndFallBack) {
  FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> font;
  std::string error;
  const std::string bold = std::string(kVeraDir) + "VeraBd.ttf";
  // The native engine rejects a file path with ERR_FONTPATH, while the inbuilt engine opens the
  // same file.
  EXPECT_EQ(fonts.Select(bold, 12, kFontEngineNative, true, font, error), ERR_FONTPATH);
  ASSERT_EQ(fonts.Select(bold, 12, kFontEngineInbuilt, true, font, error), ERR_NONE);
  EXPECT_EQ(font->name, "Bitstream Vera Sans Bold");
  EXPECT_EQ(fonts.Select("Tembrovia No Such Font", 13, kFontEngineInbuilt, true, font, error), ERR_OPENFONT);
  // A failed selection fills the message with the name and size, and leaves the pointer empty.
  EXPECT_EQ(error, "Cannot open font Tembrovia No Such Font with size 13!");
  EXPECT_FALSE(font);
  // The inbuilt engine does not know a system family without a directory: the native one does.
  ASSERT_EQ(fonts.Select("DejaVu Sans", 14, kFontEngineInbuilt, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Native);
}

TEST_F(FontFolder, AmigaFontsInFontPathsAndTheirFailures) {
  Write("demo.font", testing::ContentsFile(0x0F00, {{"demo/4", 4}, {"::incomplete", 6}}));
  Write("demo/4", testing::FontFile(false));
  FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> font;
  std::string error;
  // A directory that does not exist gives ERR_LOCK2.
  EXPECT_EQ(fonts.AddFontPath((dir_ / "missing").string()), ERR_LOCK2);
  ASSERT_EQ(fonts.AddFontPath(dir_.string()), ERR_NONE);
  ASSERT_EQ(fonts.AddFontPath(dir_.string() + "/"), ERR_NONE);
  // The same directory with a trailing slash counts as already added, so one path remains.
  EXPECT_EQ(fonts.fontPaths().size(), 1u);
  ASSERT_EQ(fonts.Select("demo", 4, kFontEngineNative, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Amiga);
  // Size 6 exists only in the "::incomplete" entry, so it cannot be opened.
  EXPECT_EQ(fonts.Select("demo", 6, kFontEngineNative, true, font, error), ERR_OPENFONT);
  EXPECT_EQ(error, "Cannot open font demo with size 6!");
  // The inbuilt engine finds the bitmap font in the directory, cannot draw it, and hands it on.
  ASSERT_EQ(fonts.Select("demo", 4, kFontEngineInbuilt, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Amiga);
}

// Entries come in path order: a, b, bits, then demo/c, then outline. d.ttf duplicates a.ttf and
// adds nothing. junk.font has an unknown contents id and is skipped. b.TTF shows the extension
// check ignores case.
TEST_F(FontFolder, DirectoryScanNamesWeightsAndSizes) {
  fs::copy_file(std::string(kVeraDir) + "Vera.ttf", dir_ / "a.ttf");
  fs::copy_file(std::string(kVeraDir) + "VeraBd.ttf", dir_ / "b.TTF");
  fs::copy_file(std::string(kVeraDir) + "VeraIt.ttf", dir_ / "demo" / "c.ttf");
  fs::copy_file(std::string(kVeraDir) + "Vera.ttf", dir_ / "d.ttf");  // a second copy: ignored
  Write("bits.font", testing::ContentsFile(0x0F00, {{"bits/9", 9}, {"bits/7", 7}, {"bits/9b", 9}}));
  Write("outline.font", testing::ContentsFile(0x0F03, {}));
  Write("junk.font", testing::ContentsFile(0x1234, {{"x/1", 1}}));
  for (bool listing : {false, true}) {
    FontDirectory directory;
    directory.Build({dir_.string()}, listing);
    std::vector<std::string> names;
    for (const auto& e : directory.entries()) names.push_back(e.name);
    std::vector<std::string> expected = {"Bitstream Vera Sans Roman", "Bitstream Vera Sans",
                                         "Bitstream Vera Sans Bold", "bits", "Bitstream Vera Sans Oblique",
                                         "outline"};
    // When listing, the second, plain "Bitstream Vera Sans" name is not produced.
    if (listing) expected.erase(expected.begin() + 1);
    EXPECT_EQ(names, expected);
    // Find matches names regardless of case.
    const FontDirectoryEntry* boldEntry = directory.Find("bitstream vera sans bold");
    ASSERT_TRUE(boldEntry);
    EXPECT_EQ(boldEntry->weight, 200);
    EXPECT_EQ(boldEntry->family, "Bitstream Vera Sans");
    EXPECT_EQ(directory.Find("Bitstream Vera Sans Oblique")->slant, 110);
    const FontDirectoryEntry* bits = directory.Find("bits");
    ASSERT_TRUE(bits);
    EXPECT_TRUE(bits->bitmap);
    // The two size-9 entries give one 9, and the sizes keep their order in the contents file.
    EXPECT_EQ(bits->sizes, (std::vector<int32_t>{9, 7}));
    EXPECT_FALSE(directory.Find("outline")->bitmap);
  }
}

TEST_F(FontFolder, CollectionsAndResourceFilesAreCheckedAndOpened) {
  const auto vera = ReadAll(std::string(kVeraDir) + "VeraMono.ttf");
  // A resource file: 256 bytes of header, then length-prefixed faces.
  std::vector<uint8_t> dfont(256, 0);
  dfont.resize(260);
  testing::PutBE32(dfont, 256, static_cast<uint32_t>(vera.size()));
  dfont.insert(dfont.end(), vera.begin(), vera.end());
  Write("mono.dfont", dfont);
  // Collections whose counts and offsets point outside the file.
  std::vector<uint8_t> ttc = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 16};
  Write("huge_count.ttc", ttc);
  ttc[11] = 2;
  ttc.insert(ttc.end(), {0xFF, 0xFF, 0xFF, 0xF0, 0, 1, 0, 0});
  Write("far_offsets.ttc", ttc);
  FontDirectory directory;
  directory.Build({dir_.string()}, true);
  // Only the face inside the resource file yields an entry. Neither collection does.
  ASSERT_EQ(directory.entries().size(), 1u);
  const FontDirectoryEntry& e = directory.entries()[0];
  EXPECT_EQ(e.name, "Bitstream Vera Sans Mono Roman");
  EXPECT_EQ(e.offset, 260u);
  EXPECT_EQ(e.length, vera.size());

  FontManager fonts({dir_.string()});
  std::shared_ptr<FontRecord> font;
  std::string error;
  // The scanned name opens the face from inside the resource file, using the entry's offset and
  // length.
  ASSERT_EQ(fonts.Select("Bitstream Vera Sans Mono Roman", 15, kFontEngineInbuilt, true, font, error), ERR_NONE);
  EXPECT_EQ(font->kind, FontKind::Inbuilt);
  EXPECT_NE(font->face->Glyph('m', true), nullptr);
}

TEST(FontManager, KerningPairs) {
  FontManager fonts(std::vector<std::string>{});
  std::shared_ptr<FontRecord> sans;
  std::string error;
  ASSERT_EQ(fonts.Select(":::default_sans", 60, kFontEngineInbuilt, true, sans, error), ERR_NONE);
  // At size 60 this string pair kerns to a negative amount. An empty string on either side gives
  // 0.
  EXPECT_LT(KerningPair(*sans, "AVX", "V", 0), 0);
  EXPECT_EQ(KerningPair(*sans, "", "V", 0), 0);
  EXPECT_EQ(KerningPair(*sans, "A", "", 0), 0);
  std::shared_ptr<FontRecord> topaz;
  ASSERT_EQ(fonts.Select("topaz", 8, kFontEngineNative, true, topaz, error), ERR_NONE);
  // The Amiga bitmap font has no kerning, so any pair gives 0.
  EXPECT_EQ(KerningPair(*topaz, "A", "V", 0), 0);
}

}  // namespace
}  // namespace tembrovia::text
