// Print, TextOut, the text cursor and the text objects as scripts call them, drawing into
// displays and selected brushes on the in-memory window system.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/display/attribute_constants.h"
#include "lib/display/display_data.h"
#include "lib/event/event_data.h"
#include "lib/text/text_data.h"
#include "platform/key_names.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"
#include "support/command_fixture.h"
#include "support/headless_windows.h"

namespace tembrovia {
namespace {

// Argument values as the commands take them. kCenter is the coordinate that TextOut centres on and
// that Locate refuses. The other values are the type numbers passed to SelectAlphaChannel and
// GetAttribute.
constexpr int kCenter = -100000, kBrush = 3, kTextObjectType = 8, kFont = 43, kDisplay = 21;

class TextOutputTest : public ::testing::Test {
 protected:
  // Declared before fx, so the in-memory window system is installed before the command fixture is
  // built and removed after it is destroyed.
  InstalledHeadlessWindows installed;
  HeadlessWindowSystem& windows = installed.windows;
  CommandFixture fx;

  void SetUp() override {
    // Each test starts with a 64 × 48 display with id 1, opened so that it becomes the current
    // display.
    Ok("CreateDisplay", {1, Arg::Table({{"width", 64}, {"height", 48}})});
    Ok("OpenDisplay", {1});
  }
  void Ok(std::string_view command, std::vector<Arg> args) {
    CallResult r = fx.Call(command, std::move(args));
    ASSERT_TRUE(r.ok()) << command << ": " << r.message;
  }
  gfx::Display& Current() { return *CurrentDisplay(fx.state()); }
  // The top byte is masked off, so only the RGB value is compared.
  uint32_t Shown(int x, int y) { return Current().Picture()->At(x, y) & 0xFFFFFF; }
  void Clear() {
    gfx::PixelBuffer& p = *Current().Picture();
    // Fills every row with 0, so later ink checks only see what is drawn afterwards.
    for (int y = 0; y < p.height; ++y) std::fill(p.Row(y), p.Row(y) + p.width, 0u);
  }
  // The box of the pixels that are not black, and their count.
  struct Ink { int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, count = 0; };
  // right and bottom are exclusive, one past the last lit pixel. Every pixel that is not black
  // must equal color exactly, so text in more than one colour fails the check.
  Ink InkOf(uint32_t color) {
    Ink ink;
    const gfx::PixelBuffer& p = *Current().Picture();
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint32_t v = p.At(x, y) & 0xFFFFFF;
        if (v == 0) continue;
        EXPECT_EQ(v, color) << x << "," << y;
        ink.left = std::min(ink.left, x);
        ink.top = std::min(ink.top, y);
        ink.right = std::max(ink.right, x + 1);
        ink.bottom = std::max(ink.bottom, y + 1);
        ++ink.count;
      }
    }
    return ink;
  }
  // Objects are looked up by number alone, with no pointer part.
  TextObject* Object(int id) { return Text(fx.state()).textObjects.Find(ObjectId{id, nullptr}); }
};

// topaz 8 is the font at start: every character is an 8 x 8 cell.
TEST_F(TextOutputTest, PrintJoinsValuesAndMovesTheCursor) {
  Ok("Print", {"a", 1, "b"});
  // The values are joined with spaces: 5 characters × 8 = 40.
  EXPECT_EQ(Current().cursorX, 40);  // "a 1 b"
  EXPECT_EQ(Current().cursorY, 0);
  Ink ink = InkOf(0xFFFFFF);
  EXPECT_GT(ink.count, 0);
  EXPECT_GE(ink.left, 0);
  EXPECT_LE(ink.right, 40);
  EXPECT_LE(ink.bottom, 8);
  // NPrint ends with a newline, so the cursor moves to x 0 of the next 8-pixel line.
  Ok("NPrint", {"c"});
  EXPECT_EQ(Current().cursorX, 0);
  EXPECT_EQ(Current().cursorY, 8);
  Ok("Print", {"d"});
  EXPECT_EQ(Current().cursorX, 8);
  EXPECT_EQ(Current().cursorY, 8);
  // Print needs at least one value.
  EXPECT_EQ(fx.Call("Print", {}).error, ERR_MISSINGPARAMTR);
}

TEST_F(TextOutputTest, MarginsWrapPrintAndBoundTheCursor) {
  // (40, 8) is refused because left is past right. (−5, 1000) is clamped to (0, 63). (63, 2000) is
  // clamped to (63, 63) and refused as equal margins. A failed call keeps the previous margins.
  struct Case { int left, right; ErrorCode error; int wantLeft, wantRight; } cases[] = {
      {40, 8, ERR_WRONGUSAGE, 0, 63}, {-5, 1000, ERR_NONE, 0, 63}, {8, 40, ERR_NONE, 8, 40},
      {63, 2000, ERR_WRONGUSAGE, 8, 40}};
  for (const Case& c : cases) {
    EXPECT_EQ(fx.Call("SetMargins", {c.left, c.right}).error, c.error) << c.left;
    EXPECT_EQ(Current().marginLeft, c.wantLeft);
    EXPECT_EQ(Current().marginRight, c.wantRight);
  }
  // The last valid call, (8, 40), moved the cursor to the left margin.
  EXPECT_EQ(Current().cursorX, 8);
  Clear();
  // The wrap width is 33: "ab " fits, "cd" would end at 48 and goes to the next line.
  Ok("Print", {"ab cd ef"});
  EXPECT_EQ(Current().cursorY, 16);
  EXPECT_EQ(Current().cursorX, 8 + 16);
  const Ink ink = InkOf(0xFFFFFF);
  EXPECT_GE(ink.left, 8);
  EXPECT_LE(ink.right, 41);
  EXPECT_LE(ink.bottom, 24);
  // x = 2 lies left of the margin at 8 and x = 41 lies right of the margin at 40, and both go to
  // the left margin. Refused calls leave the cursor where it was.
  struct Locate { int x, y; ErrorCode error; int wantX, wantY; } locates[] = {
      {kCenter, 0, ERR_NOCOORDCST, 24, 16}, {0, -70000, ERR_NOCOORDCST, 24, 16},
      {2, 3, ERR_NONE, 8, 3}, {20, 30, ERR_NONE, 20, 30}, {41, 1, ERR_NONE, 8, 1}};
  for (const Locate& l : locates) {
    EXPECT_EQ(fx.Call("Locate", {l.x, l.y}).error, l.error) << l.x;
    EXPECT_EQ(Current().cursorX, l.wantX);
    EXPECT_EQ(Current().cursorY, l.wantY);
  }
}

TEST_F(TextOutputTest, TabStops) {
  // Several stops can be added in one call. They are stored sorted as {16, 24}.
  Ok("AddTab", {24, 16});
  Ok("Print", {"a\tb"});
  EXPECT_EQ(Current().cursorX, 24);  // the tab after x = 8 goes to 16, "b" ends at 24
  Ok("Locate", {0, 0});
  Ok("Print", {"abc\tb"});
  // After x = 24 no stop lies beyond: the text goes on at the start of the next line.
  EXPECT_EQ(Current().cursorX, 8);
  EXPECT_EQ(Current().cursorY, 8);
  // One negative value refuses the whole call, and even the valid 8 is not added.
  EXPECT_EQ(fx.Call("AddTab", {8, -1}).error, ERR_NEGCOORDS);
  EXPECT_EQ(Text(fx.state()).tabStops, (std::vector<int32_t>{16, 24}));  // nothing added
  Ok("ResetTabs", {});
  std::vector<Arg> many;
  for (int i = 0; i < 33; ++i) many.push_back(i);
  // 33 stops in one call are over the limit of 32. None are added.
  EXPECT_EQ(fx.Call("AddTab", many).error, ERR_INTERNAL);
  EXPECT_TRUE(Text(fx.state()).tabStops.empty());
  many.pop_back();
  Ok("AddTab", many);
  // Once 32 stops are set, one more is refused.
  EXPECT_EQ(fx.Call("AddTab", {5}).error, ERR_INTERNAL);
}

TEST_F(TextOutputTest, TextOutPlacesColoursAndRefusesBadRequests) {
  // The "color" option sets the colour for this call. One topaz cell keeps the ink inside [10, 18)
  // × [5, 13).
  Ok("TextOut", {10, 5, "I", Arg::Table({{"color", 0xFF0000}})});
  Ink ink = InkOf(0xFF0000);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 18);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 13);
  const int count = ink.count;
  Clear();
  // A centred block: the same glyph in the middle of the display.
  Ok("SetFontColor", {0x00FF00});
  // kCenter on both axes places the 8 × 8 cell at ((64 − 8) / 2, (48 − 8) / 2) = (28, 20).
  Ok("TextOut", {kCenter, kCenter, "I"});
  ink = InkOf(0x00FF00);
  // The centred glyph must have as many pixels as the first one.
  EXPECT_EQ(ink.count, count);
  EXPECT_GE(ink.left, 28);
  EXPECT_LE(ink.right, 36);
  EXPECT_GE(ink.top, 20);
  EXPECT_LE(ink.bottom, 28);
  Clear();
  struct Bad { std::vector<Arg> args; ErrorCode error; } bad[] = {
      {{0, 0, "x", -90000, -1}, ERR_WRONGUSAGE},
      {{0, 0, "x", Arg::Table({{"encoding", 2}})}, ERR_WRONGUSAGE},
      {{0, 0, "x", Arg::Table({{"wordwrap", -3}})}, ERR_WRONGUSAGE},
      {{0, 0, "a ] b"}, ERR_TEXTSYNTAX},
      {{0, 0, "a [/color] b"}, ERR_TEXTSYNTAX},
      {{0, 0, "[edge=$FF,9]a"}, ERR_WRONGUSAGE},
  };
  for (const Bad& b : bad) EXPECT_EQ(fx.Call("TextOut", b.args).error, b.error);
  EXPECT_EQ(InkOf(0).count, 0);  // nothing drawn by a failed request
  // A colour tag over one word.
  Ok("TextOut", {0, 0, "a [color=#RED]b[/color]"});
  int red = 0;
  for (int x = 16; x < 24; ++x) {
    for (int y = 0; y < 8; ++y) red += Shown(x, y) == 0xFF0000;
  }
  EXPECT_GT(red, 0);
  // The pixels checked lie in the "a", which must not take the tag's colour.
  EXPECT_NE(Shown(0, 0) | Shown(1, 3) | Shown(2, 3) | Shown(3, 3), 0xFF0000u);
}

TEST_F(TextOutputTest, TransformTagsRenderTheTextAgainAtItsScale) {
  Ok("SetFont", {":::default_sans", 10});
  Ok("TextOut", {0, 0, "l"});
  const Ink plain = InkOf(0xFFFFFF);
  Clear();
  // The text is rendered again at 20 pixels instead of stretching the 10-pixel picture.
  Ok("TextOut", {0, 0, "l", Arg::Table({{"scalex", 2}, {"scaley", 2}})});
  const Ink doubled = InkOf(0xFFFFFF);
  // Rendered at 20 pixels, the stem is about twice as tall as at 10.
  EXPECT_NEAR(doubled.bottom - doubled.top, 2 * (plain.bottom - plain.top), 2);
  Clear();
  Ok("TextOut", {0, 0, "l", Arg::Table({{"rotate", 90}})});
  const Ink turned = InkOf(0xFFFFFF);
  // A quarter turn swaps the width and the height of the ink box exactly.
  EXPECT_EQ(turned.right - turned.left, plain.bottom - plain.top);
  EXPECT_EQ(turned.bottom - turned.top, plain.right - plain.left);
  EXPECT_EQ(fx.Call("TextOut", {0, 0, "l", Arg::Table({{"scalex", 0}})}).error, ERR_WRONGUSAGE);
}

TEST_F(TextOutputTest, TextGoesIntoTheSelectedBrushMaskAndAlphaChannel) {
  // A 16 × 8 black brush. While it is selected, Print draws into it instead of the display.
  Ok("CreateBrush", {1, 16, 8, 0x000000});
  Ok("SelectBrush", {1});
  Ok("Print", {"A"});
  Ok("EndSelect", {});
  EXPECT_EQ(InkOf(0).count, 0);  // the display is untouched
  int lit = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) lit += fx.Call("ReadBrushPixel", {1, x, y}).number(0) == 0xFFFFFF;
  }
  EXPECT_GT(lit, 0);
  // A mask: the glyph's pixels become visible, the colour stays.
  Ok("CreateBrush", {2, 16, 8, 0x123456, Arg::Table({{"mask", true}, {"clear", true}})});
  Ok("SelectMask", {2});
  Ok("TextOut", {0, 0, "A"});
  Ok("EndSelect", {});
  int visible = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      CallResult r = fx.Call("ReadBrushPixel", {2, x, y});
      visible += r.number(1) != 0;
      EXPECT_EQ(r.number(0), 0x123456);
    }
  }
  // The mask must have as many visible pixels as the glyph lit in the first brush.
  EXPECT_EQ(visible, lit);
  // An alpha channel: the glyph's pixels get the alpha intensity.
  Ok("CreateBrush", {3, 16, 8, 0, Arg::Table({{"alphachannel", true}, {"clear", true}})});
  Ok("SetAlphaIntensity", {200});
  // kBrush names the kind of object whose alpha channel is selected.
  Ok("SelectAlphaChannel", {3, kBrush});
  Ok("TextOut", {0, 0, "A"});
  Ok("EndSelect", {});
  int alpha = 0;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double a = fx.Call("ReadBrushPixel", {3, x, y}).number(1);
      // Each alpha pixel is either untouched at 0 or set to the intensity 200, with no values in
      // between.
      EXPECT_TRUE(a == 0 || a == 200) << a;
      alpha += a == 200;
    }
  }
  EXPECT_EQ(alpha, lit);
}

TEST_F(TextOutputTest, TextObjects) {
  Ok("CreateTextObject", {1, "Hi"});
  ASSERT_NE(Object(1), nullptr);
  // In topaz, "Hi" gives a 16 × 8 picture.
  EXPECT_EQ(Object(1)->picture.picture.Width(), 16);
  EXPECT_EQ(Object(1)->picture.picture.Height(), 8);
  Ok("DisplayTextObject", {1, 4, 4});
  const Ink shown = InkOf(0xFFFFFF);
  Clear();
  Ok("TextOut", {4, 4, "Hi"});
  const Ink printed = InkOf(0xFFFFFF);
  // Showing the object at (4, 4) must give the same ink as printing the text there directly.
  EXPECT_EQ(shown.count, printed.count);
  EXPECT_EQ(shown.left, printed.left);
  EXPECT_EQ(shown.top, printed.top);
  // Bitmap fonts scale their picture; a quarter turn swaps the sides.
  Ok("ScaleTextObject", {1, 32, 24});
  EXPECT_EQ(Object(1)->picture.picture.Width(), 32);
  EXPECT_EQ(Object(1)->picture.picture.Height(), 24);
  Ok("RotateTextObject", {1, 90});
  EXPECT_EQ(Object(1)->picture.picture.Width(), 24);
  EXPECT_EQ(Object(1)->picture.picture.Height(), 32);
  // A zero width is refused.
  EXPECT_EQ(fx.Call("ScaleTextObject", {1, 0, 8}).error, ERR_BADDIMENSIONS);
  // A scalable font is rendered again at the new size.
  Ok("SetFont", {":::default_sans", 20});
  // A nil id gives a handle. The object uses the 20-pixel sans font set just above.
  auto handle = fx.Call("CreateTextObject", {nullptr, "Sans", Arg::Table({{"color", 0xFF}})});
  ASSERT_TRUE(handle.ok());
  Ok("CopyTextObject", {handle.value(0), 2});
  // A copy starts unscaled: its picture is as wide as its base width.
  EXPECT_EQ(Object(2)->picture.picture.Width(), Object(2)->baseWidth);
  Ok("ScaleTextObject", {2, Object(2)->baseWidth * 2, Object(2)->baseHeight * 2});
  // Scalable text is rendered again, so the width comes within 3 pixels of double rather than
  // exactly double.
  EXPECT_NEAR(Object(2)->picture.picture.Width(), Object(2)->baseWidth * 2, 3);
  // Copying an object onto its own id is refused.
  EXPECT_EQ(fx.Call("CopyTextObject", {2, 2}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateTextObject", {3, "x", -90000, -1}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("CreateTextObject", {3, "x", -90000, 0, 5}).error, ERR_WRONGUSAGE);
  // An unclosed bracket gives ERR_SQBRACKETCLOSE, not the general syntax error.
  EXPECT_EQ(fx.Call("CreateTextObject", {3, "[b"}).error, ERR_SQBRACKETCLOSE);
  Ok("FreeTextObject", {handle.value(0)});
  Ok("FreeTextObject", {1});
  auto missing = fx.Call("DisplayTextObject", {1, 0, 0});
  EXPECT_EQ(missing.error, ERR_FINDTEXTOBJECT);
  EXPECT_EQ(missing.message, "Could not find text object 1!");
}

TEST_F(TextOutputTest, AttributesOfFontsTextObjectsAndTheDisplaysFont) {
  Ok("OpenFont", {1, ":::default_sans", 20});
  // OpenFont does not change the text style, so the object is still drawn in topaz.
  Ok("CreateTextObject", {1, "Hi [b]there"});  // topaz 8, the font of the text style
  // The object's text without the tag, "Hi there", is 8 characters × 8 = 64 wide, plus the bold
  // column.
  struct Row { int type, id, attribute; double number; const char* text; } rows[] = {
      {kFont, 1, kAttrFontSize, 20, nullptr},
      {kFont, 1, kAttrFontScalable, 1, nullptr},
      {kFont, 1, kAttrFontAA, 1, nullptr},
      {kFont, 1, kAttrFontName, 0, "Bitstream Vera Sans"},
      {kTextObjectType, 1, kAttrFontName, 0, "topaz"},
      {kTextObjectType, 1, kAttrFontSize, 8, nullptr},
      {kTextObjectType, 1, kAttrFontScalable, 0, nullptr},
      {kTextObjectType, 1, kAttrWidth, 8 * 8 + 1, nullptr},  // synthesised bold: one more column
      {kTextObjectType, 1, kAttrHeight, 8, nullptr},
      {kTextObjectType, 1, kAttrText, 0, "Hi [b]there"},
      {kDisplay, 0, kAttrFontSize, 8, nullptr},
  };
  for (const Row& r : rows) {
    CallResult result = fx.Call("GetAttribute", {r.type, r.id, r.attribute});
    ASSERT_TRUE(result.ok()) << r.type << "/" << r.attribute << ": " << result.message;
    if (r.text) {
      EXPECT_EQ(result.string(0), r.text);
    } else {
      EXPECT_EQ(result.number(0), r.number) << r.type << "/" << r.attribute;
    }
  }
  // Ascender and descender make up the height of the font.
  const double ascender = fx.Call("GetAttribute", {kFont, 1, kAttrFontAscender}).number(0);
  const double descender = fx.Call("GetAttribute", {kFont, 1, kAttrFontDescender}).number(0);
  Ok("UseFont", {1});
  // After UseFont, TextHeight equals ascender plus descender. The descender is reported as a
  // positive number.
  EXPECT_EQ(ascender + descender, fx.Call("TextHeight", {"x"}).number(0));
  EXPECT_GT(descender, 0);
  // The display's font size now follows the font selected with UseFont.
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrFontSize}).number(0), 20);
  // With only a type, the attribute returns the number of text objects.
  EXPECT_EQ(fx.Call("GetAttribute", {kTextObjectType, kAttrCount}).number(0), 1);
  EXPECT_EQ(fx.Call("GetAttribute", {kFont, 1, kAttrXPos}).error, ERR_UNKNOWNATTR);
  EXPECT_EQ(fx.Call("GetAttribute", {kTextObjectType, 9, kAttrWidth}).error, ERR_FINDTEXTOBJECT);
  EXPECT_EQ(fx.Call("GetAttribute", {kDisplay, 0, kAttrText}).error, ERR_UNKNOWNATTR);
}

// Keys as the window thread queues them: a press and a release each.
void TypeKeys(VMState* state, std::initializer_list<uint32_t> codes) {
  // Each key is posted as a press (a = 1) and then a release (a = 0).
  for (uint32_t code : codes) {
    for (int pressed : {1, 0}) {
      events::InputEntry entry;
      entry.kind = events::kInputKey;
      entry.a = pressed;
      entry.c = static_cast<int32_t>(code);
      ASSERT_TRUE(Events(state).queue().Post(entry));
    }
  }
}

TEST_F(TextOutputTest, InKeyStrFiltersEchoesAndPrintsTheLine) {
  struct Case {
    int type, maxLength;
    std::vector<uint32_t> keys;
    const char* want;
  } cases[] = {
      {3, 3, {'1', 'a', '2', '3', '4', kKeyReturn}, "123"},
      {0, 0, {'a', kKeyTab, 'b', kKeyBackspace, 'c', kKeyF1, kKeyEnter}, "a c"},
      {4, 0, {'f', 'g', 'A', '0', kKeySpace, kKeyReturn}, "fA0"},
      {2, 0, {'x', '1', kKeySpace, 'y', kKeyReturn}, "x y"},
      {1, 0, {kKeyBackspace, 'q', '7', '!', kKeyReturn}, "q7"},
  };
  int line = 0;
  for (const Case& c : cases) {
    for (uint32_t key : c.keys) TypeKeys(fx.state(), {key});
    CallResult r = fx.Call("InKeyStr", {c.type, c.maxLength});
    ASSERT_TRUE(r.ok()) << r.message;
    EXPECT_EQ(r.string(0), c.want);
    // The line was printed with a newline where input started.
    EXPECT_EQ(Current().cursorX, 0);
    // Each call prints its line with a newline, so y grows by 8 with every case.
    EXPECT_EQ(Current().cursorY, 8 * ++line);
  }
  // The display shows just the printed lines: "123" on the first line, nothing right of it.
  for (int x = 24; x < 64; ++x) {
    for (int y = 0; y < 8; ++y) EXPECT_EQ(Shown(x, y), 0u) << x << "," << y;
  }
  Clear();
  Ok("Locate", {0, 0});
  TypeKeys(fx.state(), {'a', 'b', kKeyReturn});
  // With the third argument true, the characters typed are echoed as stars: the ink count must
  // match printing "**".
  CallResult r = fx.Call("InKeyStr", {0, 0, true});
  EXPECT_EQ(r.string(0), "ab");
  Ink password = InkOf(0xFFFFFF);
  Clear();
  Ok("Locate", {0, 0});
  Ok("Print", {"**"});
  Ink stars = InkOf(0xFFFFFF);
  EXPECT_EQ(password.count, stars.count);
  // Input type 5 is refused.
  EXPECT_EQ(fx.Call("InKeyStr", {5}).error, ERR_WRONGUSAGE);
  Ok("CreateBrush", {1, 8, 8});
  Ok("SelectBrush", {1});
  // InKeyStr is refused while a brush is selected.
  EXPECT_EQ(fx.Call("InKeyStr", {0}).error, ERR_SELECTBRUSH);
}

}  // namespace
}  // namespace tembrovia
