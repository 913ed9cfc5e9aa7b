// The text library's font, style and measuring commands, called as scripts call them.
#include <gtest/gtest.h>

#include "lib/core/object_record.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

using TextCommands = CommandTest;

TEST_F(TextCommands, TopazIsTheFontAtStartAndFontsAreSelectedByName) {
  // topaz 8: every character 8 pixels wide and the font 8 high.
  EXPECT_EQ(fx.Call("TextWidth", {"abc"}).number(0), 24);
  // TextHeight returns the height of the font, 8, even though the text has two lines.
  EXPECT_EQ(fx.Call("TextHeight", {"x\ny"}).number(0), 8);
  ASSERT_TRUE(fx.Call("SetFont", {":::default_mono", 16}).ok());
  // This font advances 7 pixels per character at 16, so "abc" is 3 × 7 = 21.
  EXPECT_EQ(fx.Call("TextWidth", {"abc"}).number(0), 21);
  EXPECT_EQ(fx.Call("TextHeight", {"abc"}).number(0), 16);
  // Empty text measures 0.
  EXPECT_EQ(fx.Call("TextWidth", {""}).number(0), 0);
  // A second argument is refused.
  EXPECT_EQ(fx.Call("TextWidth", {"x", 2}).error, ERR_WRONGUSAGE);

  auto e = fx.Call("SetFont", {"Tembrovia No Such Font", 11});
  EXPECT_EQ(e.error, ERR_OPENFONT);
  // The message names both the font and the size that were requested.
  EXPECT_EQ(e.message, "Cannot open font Tembrovia No Such Font with size 11!");
  // A name given with a path is refused with its own error, not ERR_OPENFONT.
  EXPECT_EQ(fx.Call("SetFont", {"fonts/topaz", 8}).error, ERR_FONTPATH);
  EXPECT_EQ(fx.Call("SetFont", {":::default_sans", 0}).error, ERR_WRONGUSAGE);
  // An options table as the third argument is accepted along with the font.
  EXPECT_EQ(fx.Call("SetFont", {":::default_sans", 12, Arg::Table({{"engine", 4}, {"cache", 0}})}).error, ERR_NONE);
}

TEST_F(TextCommands, FontObjectsShareRecordsAndCloseSafely) {
  // A nil id asks the command to choose one, and the handle comes back as the first return value.
  auto handle = fx.Call("OpenFont", {kNil, ":::default_serif", 20});
  ASSERT_TRUE(handle.ok());
  // A second object with the explicit id 2 opens the same font at the same size.
  ASSERT_TRUE(fx.Call("OpenFont", {2, ":::default_serif", 20}).ok());
  ASSERT_TRUE(fx.Call("UseFont", {2}).ok());
  const double width = fx.Call("TextWidth", {"Serif"}).number(0);
  // Closing both objects leaves the font the text style uses (the same cached record).
  ASSERT_TRUE(fx.Call("CloseFont", {handle.value(0)}).ok());
  ASSERT_TRUE(fx.Call("CloseFont", {2}).ok());
  EXPECT_EQ(fx.Call("TextWidth", {"Serif"}).number(0), width);
  auto missing = fx.Call("UseFont", {2});
  // Once closed, id 2 can no longer be found, and the message names that id.
  EXPECT_EQ(missing.error, ERR_FINDFONT2);
  EXPECT_EQ(missing.message, "Could not find font 2!");
  // After the glyph cache is freed, the same text still measures the same, so glyphs are rebuilt
  // on demand.
  EXPECT_TRUE(fx.Call("FreeGlyphCache", {0}).ok());
  EXPECT_EQ(fx.Call("TextWidth", {"Serif"}).number(0), width);
  // A font id that does not exist gives the same not-found error as UseFont.
  EXPECT_EQ(fx.Call("FreeGlyphCache", {1, 7}).error, ERR_FINDFONT2);
}

TEST_F(TextCommands, StylesKerningAndEncodings) {
  // Style 2 takes no parameters, so one extra argument is refused.
  EXPECT_EQ(fx.Call("SetFontStyle", {2, 1}).error, ERR_TOOMANYARGS);
  // Style 32 takes three parameters: a colour and two numbers.
  EXPECT_TRUE(fx.Call("SetFontStyle", {32, 0xFF0000, 3, 5}).ok());
  EXPECT_TRUE(fx.Call("SetFontColor", {0x00FF00}).ok());
  ASSERT_TRUE(fx.Call("SetFont", {":::default_sans", 60}).ok());
  // At 60 pixels the pair narrows, so the adjustment is negative. The first argument may be a
  // longer string.
  EXPECT_LT(fx.Call("GetKerningPair", {"AV", "V"}).number(0), 0);
  // An empty first argument gives 0.
  EXPECT_EQ(fx.Call("GetKerningPair", {"", "V"}).number(0), 0);
  // Only the encodings 0 and 1 are accepted.
  EXPECT_EQ(fx.Call("SetDefaultEncoding", {2}).error, ERR_WRONGUSAGE);
  // Measured with the default encoding, the two bytes count as two characters.
  const double latin = fx.Call("TextWidth", {"\xC3\xA9"}).number(0);
  ASSERT_TRUE(fx.Call("SetDefaultEncoding", {1}).ok());
  EXPECT_LT(fx.Call("TextWidth", {"\xC3\xA9"}).number(0), latin);  // one character, not two
  auto extent = fx.Call("TextExtent", {"ab\ncd"});
  ASSERT_TRUE(extent.ok());
  const ScriptValue& t = extent.value(0);
  // Two lines of a 60-pixel font give 120.
  EXPECT_EQ(t.Field("height")->number, 120);
  // maxy passes 60 because the second line has ink.
  EXPECT_GT(t.Field("maxy")->number, 60);
  EXPECT_GE(t.Field("minx")->number, 0);
}

TEST_F(TextCommands, FontPathsAndTheDirectory) {
  // A folder that does not exist is refused with ERR_LOCK2.
  EXPECT_EQ(fx.Call("AddFontPath", {"/tembrovia/no/such/folder"}).error, ERR_LOCK2);
  // This test depends on the Vera fonts being installed at this path.
  ASSERT_TRUE(fx.Call("AddFontPath", {"/usr/share/fonts/truetype/ttf-bitstream-vera"}).ok());
  auto fonts = fx.Call("GetAvailableFonts");
  ASSERT_TRUE(fonts.ok());
  const ScriptValue& list = fonts.value(0);
  ASSERT_GT(list.ItemCount(), 0u);
  const ScriptValue& first = *list.Item(0);
  // The font path comes first; a listing has no family-alone entries.
  EXPECT_EQ(first.Field("family")->text, "Bitstream Vera Sans");
  bool bold = false;
  for (size_t i = 0; i < list.ItemCount(); ++i) {
    const ScriptValue& e = *list.Item(i);
    EXPECT_NE(e.Field("name")->text, "Bitstream Vera Sans");
    if (e.Field("name")->text == "Bitstream Vera Sans Bold") {
      bold = true;
      // The bold face is reported with weight 200 and slant 0. As an outline font it has no bitmap
      // and no fixed sizes.
      EXPECT_EQ(e.Field("weight")->number, 200);
      EXPECT_EQ(e.Field("slant")->number, 0);
      EXPECT_FALSE(e.Field("bitmap")->boolean);
      EXPECT_EQ(e.Field("sizes")->ItemCount(), 0u);
    }
  }
  EXPECT_TRUE(bold);
}

}  // namespace
}  // namespace tembrovia
