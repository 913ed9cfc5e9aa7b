// The native engine against fontconfig's own command-line answer (fc-match).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "text/inbuilt_engine.h"
#include "text/native_engine.h"

namespace tembrovia::text {
namespace {

// fc-match's answer for a pattern, in the given output format.
std::string FcMatch(const std::string& pattern, const std::string& format) {
  // The format and the pattern are each wrapped in single quotes so that their spaces and percent
  // signs reach fc-match unchanged. Errors go to /dev/null, so a missing fc-match gives empty
  // output, and the tests read that as "not installed".
  const std::string command = "fc-match -f '" + format + "' '" + pattern + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  // A failed popen gives the same empty answer as no output, so callers skip the test instead of
  // failing it.
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

TEST(NativeEngine, ReportsTheFaceFcMatchSelects) {
  // A probe: if fc-match prints nothing for a common family, every comparison below would be
  // against an empty string, so the whole test is skipped.
  if (FcMatch("DejaVu Sans", "%{family[0]}").empty()) GTEST_SKIP() << "fc-match is not installed";
  // The lower-case "dejavu serif" checks that lookup ignores case the same way fontconfig does.
  // The expected names come from fc-match and not from the request, so a family that fontconfig
  // replaces is expected under its replacement's name.
  for (const char* family : {"DejaVu Sans", "dejavu serif", "DejaVu Sans Mono", "Bitstream Vera Sans"}) {
    std::unique_ptr<FontRecord> font;
    ASSERT_EQ(OpenNativeFont(family, 20, font), ERR_NONE) << family;
    // ":scalable=true" limits fc-match to outline faces, so the engine must apply the same limit
    // to give the same answer.
    EXPECT_EQ(font->name, FcMatch(std::string(family) + ":scalable=true", "%{family[0]}")) << family;
    EXPECT_EQ(font->kind, FontKind::Native);
    EXPECT_EQ(font->height, 20);
    NativeMatch match;
    ASSERT_TRUE(MatchNativeFont(family, 80, 0, match));
    // Comparing the file path as well catches a match that has the right family but a different
    // face file.
    EXPECT_EQ(match.file, FcMatch(std::string(family) + ":scalable=true", "%{file}")) << family;
  }
}

TEST(NativeEngine, AFamilyTheSystemLacksIsNotFound) {
  // fontconfig always answers with some fallback face; its family is not the one asked for.
  const std::string fallback = FcMatch("Tembrovia No Such Family", "%{family[0]}");
  if (fallback.empty()) GTEST_SKIP() << "fc-match is not installed";
  // Guards the premise: if a family of this name were installed, the error expected below would
  // not apply.
  EXPECT_NE(fallback, "Tembrovia No Such Family");
  std::unique_ptr<FontRecord> font;
  // The engine must refuse the family rather than accept the fallback face that fontconfig offers.
  EXPECT_EQ(OpenNativeFont("Tembrovia No Such Family", 12, font), ERR_OPENFONT);
  // On failure the output pointer is left empty.
  EXPECT_FALSE(font);
  // A size of 0 is a usage error, kept apart from a font that cannot be found.
  EXPECT_EQ(OpenNativeFont("DejaVu Sans", 0, font), ERR_WRONGUSAGE);
}

TEST(NativeEngine, TrailingStyleWordsBecomeWeightAndSlant) {
  // The file fontconfig picks for an explicit bold weight is the file that the name with a
  // trailing "Bold" must load.
  const std::string bold = FcMatch("DejaVu Sans:weight=bold:scalable=true", "%{file}");
  if (bold.empty()) GTEST_SKIP() << "fc-match is not installed";
  std::unique_ptr<FontRecord> font;
  ASSERT_EQ(OpenNativeFont("DejaVu Sans Bold", 18, font), ERR_NONE);
  // The reported name keeps the style words exactly as they were requested.
  EXPECT_EQ(font->name, "DejaVu Sans Bold");
  FT_Face face = FreeTypeFaceOf(*font);
  ASSERT_NE(face, nullptr);
  // The loaded face is identified by its FreeType stream size, which must equal the size of the
  // file on disk.
  EXPECT_EQ(face->stream->size, std::filesystem::file_size(bold));
  EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
  // Opening again into the same pointer replaces the earlier record. Two trailing words set both
  // bold and italic.
  ASSERT_EQ(OpenNativeFont("DejaVu Sans Bold Oblique", 18, font), ERR_NONE);
  face = FreeTypeFaceOf(*font);
  EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_BOLD);
  EXPECT_TRUE(face->style_flags & FT_STYLE_FLAG_ITALIC);
}

// There is no fc-match probe here, so this test needs DejaVu Sans to be installed.
TEST(NativeEngine, CellHeightAndGlyphsOfBothDepths) {
  std::unique_ptr<FontRecord> font;
  ASSERT_EQ(OpenNativeFont("DejaVu Sans", 24, font), ERR_NONE);
  FT_Face face = FreeTypeFaceOf(*font);
  // Ascent plus descent at the chosen pixel size is the cell height, within rounding.
  const double cell = static_cast<double>(face->ascender - face->descender) * face->size->metrics.y_ppem /
                      face->units_per_EM;
  EXPECT_NEAR(cell, 24.0, 1.0);
  // The baseline must lie strictly inside the 24-pixel cell, below its middle.
  EXPECT_GT(font->baseline, 12);
  EXPECT_LT(font->baseline, 24);
  const GlyphImage* gray = font->face->Glyph('M', true);
  const GlyphImage* mono = font->face->Glyph('M', false);
  ASSERT_TRUE(gray && mono);
  EXPECT_EQ(gray->format, GlyphImage::Format::Gray);
  EXPECT_EQ(mono->format, GlyphImage::Format::Mono);
  EXPECT_GT(gray->advance, 10);
  EXPECT_GT(mono->advance, 10);
  EXPECT_GE(gray->offsetX, 0);
  // The glyph sits on the baseline.
  EXPECT_EQ(gray->offsetY + gray->height, font->baseline);
  // DejaVu has its own bold and oblique designs: they are used instead of synthesis.
  FontFace* bold = font->face->Variant(true, false);
  ASSERT_NE(bold, nullptr);
  EXPECT_NE(bold, font->face.get());
  // The wider bold 'M' shows that the bold face file was loaded, not the regular one.
  EXPECT_GT(bold->Glyph('M', true)->width, gray->width);
  EXPECT_NE(font->face->Variant(true, true), nullptr);
}

}  // namespace
}  // namespace tembrovia::text
