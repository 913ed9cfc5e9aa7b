// The rules of the text state: font styles, margins, the cursor, tab stops, Print's cursor
// movement, scaled requests and the keys of line input.
#include <gtest/gtest.h>

#include "text/text_cursor.h"
#include "text_fonts.h"

namespace tembrovia::text {
namespace {

TEST(TextCursor, FontStylesAccumulateAndReset) {
  RunStyle s;
  // The empty span means the style takes no extra parameters.
  EXPECT_EQ(ApplyFontStyle(s, kStyleBold, {}), ERR_NONE);
  EXPECT_EQ(ApplyFontStyle(s, kStyleItalic, {}), ERR_NONE);
  EXPECT_EQ(s.style, kStyleBold | kStyleItalic);
  const double one[] = {1};
  // Bold takes no parameters. The refused call leaves the style bits unchanged, as the next line
  // checks.
  EXPECT_EQ(ApplyFontStyle(s, kStyleBold, one), ERR_TOOMANYARGS);
  EXPECT_EQ(s.style, kStyleBold | kStyleItalic);
  const double shadow[] = {0xFF0000, 100, 9};
  EXPECT_EQ(ApplyFontStyle(s, kStyleShadow, shadow), ERR_NONE);
  EXPECT_EQ(s.shadowColor, 0xFF0000u);
  // A size of 100 is stored as 64 and a direction of 9 as 3.
  EXPECT_EQ(s.shadowSize, 64);
  EXPECT_EQ(s.shadowDir, 3);
  const double edge[] = {0x00FF00, 0};
  EXPECT_EQ(ApplyFontStyle(s, kStyleEdge, edge), ERR_NONE);
  // An edge size of 0 is raised to 1.
  EXPECT_EQ(s.edgeSize, 1);
  EXPECT_EQ(s.style, kStyleBold | kStyleItalic | kStyleShadow | kStyleEdge);
  const double tooMany[] = {1, 2, 3};
  EXPECT_EQ(ApplyFontStyle(s, kStyleEdge, tooMany), ERR_TOOMANYARGS);
  EXPECT_EQ(ApplyFontStyle(s, kStyleNormal, {}), ERR_NONE);
  // kStyleNormal clears every bit that has built up, shadow and edge included.
  EXPECT_EQ(s.style, kStyleNormal);
}

TEST(TextCursor, MarginsAreClampedBeforeTheyAreCompared) {
  TextCursor c;
  c.x = 50;
  c.y = 70;
  // A right margin past the picture is limited first, so (600, 900) is valid on 640 pixels.
  EXPECT_EQ(SetMargins(c, 600, 900, 640), ERR_NONE);
  EXPECT_EQ(c.rightMargin, 639);
  // The cursor is moved to the new left margin and back to the top.
  EXPECT_EQ(c.x, 600);
  EXPECT_EQ(c.y, 0);
  EXPECT_EQ(SetMargins(c, -20, 100, 640), ERR_NONE);
  // A negative left margin is clamped to 0.
  EXPECT_EQ(c.leftMargin, 0);
  // (700, 800) becomes (700, 639): left is then past right.
  EXPECT_EQ(SetMargins(c, 700, 800, 640), ERR_WRONGUSAGE);
  // Equal margins are refused. The two failed calls leave the margins at (0, 100), as set by the
  // last valid call.
  EXPECT_EQ(SetMargins(c, 10, 10, 640), ERR_WRONGUSAGE);
  EXPECT_EQ(c.leftMargin, 0);
  EXPECT_EQ(c.rightMargin, 100);
}

TEST(TextCursor, LocateAndTabStops) {
  TextCursor c;
  c.leftMargin = 10;
  c.rightMargin = 300;
  // Alignment values, even with an offset added, are not accepted as cursor coordinates.
  EXPECT_EQ(Locate(c, kAlignCenter, 5), ERR_NOCOORDCST);
  EXPECT_EQ(Locate(c, kAlignRight + 20, 5), ERR_NOCOORDCST);
  // A y this far out is refused as well.
  EXPECT_EQ(Locate(c, 20, -60000), ERR_NOCOORDCST);
  // x = 400 lies past the right margin of 300, so the cursor goes to the left margin, 10.
  EXPECT_EQ(Locate(c, 400, 7), ERR_NONE);
  EXPECT_EQ(c.x, 10);
  EXPECT_EQ(c.y, 7);
  EXPECT_EQ(Locate(c, 50, 8), ERR_NONE);
  EXPECT_EQ(c.x, 50);

  // The stops are kept sorted and duplicates stay, so 100 appears twice.
  for (int32_t p : {200, 100, 100, 300}) EXPECT_EQ(AddTabStop(c, p), ERR_NONE);
  EXPECT_EQ(c.tabStops, (std::vector<int32_t>{100, 100, 200, 300}));
  // A negative stop is refused.
  EXPECT_EQ(AddTabStop(c, -1), ERR_NEGCOORDS);
  while (c.tabStops.size() < 32) ASSERT_EQ(AddTabStop(c, 400), ERR_NONE);
  // The list holds at most 32 stops. One past that gives ERR_INTERNAL and nothing is added.
  EXPECT_EQ(AddTabStop(c, 500), ERR_INTERNAL);
  EXPECT_EQ(c.tabStops.size(), 32u);
}

TEST(TextCursor, PrintMovesTheCursorToTheEndOfTheText) {
  auto mono = testing::Vera("Bitstream Vera Sans Mono", 16);
  TextStyle style;
  style.font = mono;
  TextCursor c;
  c.leftMargin = 10;
  c.rightMargin = 109;
  c.x = 10;
  c.y = 32;
  const struct {
    const char* text;
    int32_t x, y;
  } cases[] = {
      {"abc", 10 + 21, 32},         // on the same line
      {"ab\n", 10, 32 + 16},        // a trailing newline: the next line's start
      {"a\nbcd", 10 + 21, 32 + 16},  // the end of the last line
  };
  for (const auto& k : cases) {
    // Each case starts from a copy of the same cursor at (10, 32).
    TextCursor at = c;
    TextRequest request = PrintRequest(at, k.text, style);
    TextLayout layout;
    ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
    // The font advances 7 pixels and lines are 16 apart, so "abc" ends at 10 + 21 and "a\nbcd"
    // ends 21 pixels into the second line.
    AdvanceCursor(at, layout);
    EXPECT_EQ(at.x, k.x) << k.text;
    EXPECT_EQ(at.y, k.y) << k.text;
  }
}

TEST(TextCursor, ScaledRequestsAndInputKeys) {
  TextRequest r;
  r.leftMargin = 10;
  r.rightMargin = 100;
  r.tabStops = {30, 60};
  r.style.run.shadowSize = 40;
  r.style.run.edgeSize = 1;
  // Margins and stops are doubled. The shadow becomes 40 × 2 = 80 and is clamped to 64, and the
  // edge becomes 2.
  ScaleRequest(r, 2.0);
  EXPECT_EQ(r.leftMargin, 20);
  EXPECT_EQ(r.rightMargin, 200);
  EXPECT_EQ(r.tabStops, (std::vector<int32_t>{60, 120}));
  EXPECT_EQ(r.style.run.shadowSize, 64);
  EXPECT_EQ(r.style.run.edgeSize, 2);
  // 2 × 0.1 = 0.2 would fall below 1, but the edge size is kept at 1.
  ScaleRequest(r, 0.1);
  EXPECT_EQ(r.style.run.edgeSize, 1);

  const struct {
    int32_t type;
    const char* accepted;
    const char* refused;
  } cases[] = {
      {kInputAll, "a Z9!~", "\n\t"},
      {kInputAlphanumerical, "aZ9 ", "!-."},
      {kInputAlphabetical, "aZ ", "9!"},
      {kInputNumerical, "0189", "a x-"},
      {kInputHexNumerical, "09afAF", "gG x"},
  };
  for (const auto& k : cases) {
    // Each character is checked on its own, and the type is printed when a check fails. Newline
    // and tab are refused even by kInputAll, space is allowed for the alphabetic types, and
    // numeric input refuses spaces and minus signs.
    for (const char* p = k.accepted; *p; ++p) EXPECT_TRUE(InputAccepts(k.type, *p)) << k.type << " " << *p;
    for (const char* p = k.refused; *p; ++p) EXPECT_FALSE(InputAccepts(k.type, *p)) << k.type << " " << *p;
  }
}

}  // namespace
}  // namespace tembrovia::text
