// The layout engine against hand-checked cases with Vera Sans Mono at 16: every character
// advances 7 pixels, lines are 16 pixels apart and there is no kerning.
#include <gtest/gtest.h>

#include "text/text_layout.h"
#include "text_fonts.h"

namespace tembrovia::text {
namespace {

// One expected run: its line index, its x within the block, its text and its width in pixels.
struct Expected {
  int line;
  int x;
  const char* text;
  int width;
};

// wordWrap 0 means no wrapping. blockWidth is the width of the widest line, and lines counts every
// line, empty ones included.
struct LayoutCase {
  const char* name;
  const char* text;
  int32_t align;
  int32_t wordWrap;
  std::vector<int32_t> tabStops;
  std::vector<Expected> runs;
  int lines;
  int blockWidth;
};

TEST(TextLayout, HandCheckedCases) {
  auto mono = testing::Vera("Bitstream Vera Sans Mono", 16);
  ASSERT_TRUE(mono);
  // Guards the premise of the hand-worked numbers: one glyph advances 7 pixels.
  ASSERT_EQ(mono->face->Glyph('m', false)->advance, 7);
  // Worked numbers: centring "ab" (14) in a 28-pixel block gives (28 − 14) / 2 = 7, and right
  // alignment gives 14. Centring "a" (7) in 42 gives 17, since 17.5 is rounded down. The bold word
  // gives runs at 0, 28 and 28 + 21 = 49, and the block is 28 + 21 + 42 = 91. The stop at 100 lies
  // past the wrap width of 90, so "b" goes to a new line. A trailing newline adds a line but no
  // run.
  const std::vector<LayoutCase> cases = {
      {"one line", "hello world", kAlignLeft, 0, {}, {{0, 0, "hello world", 77}}, 1, 77},
      // "hello" ends at 35; "world" would end at 77 > 50: it moves down. The space stays on
      // the first line of left-aligned text.
      {"wrap", "hello world", kAlignLeft, 50, {}, {{0, 0, "hello ", 42}, {1, 0, "world", 35}}, 2, 42},
      {"wrap right drops the space", "hello world", kAlignRight, 50, {},
       {{0, 0, "hello", 35}, {1, 0, "world", 35}}, 2, 35},
      {"centre", "ab\ncdef", kAlignCenter, 0, {}, {{0, 7, "ab", 14}, {1, 0, "cdef", 28}}, 2, 28},
      {"right", "ab\ncdef", kAlignRight, 0, {}, {{0, 14, "ab", 14}, {1, 0, "cdef", 28}}, 2, 28},
      {"centre odd", "a\nbcdefg", kAlignCenter, 0, {}, {{0, 17, "a", 7}, {1, 0, "bcdefg", 42}}, 2, 42},
      // 22 characters end at 154: the next stop beyond is 200.
      {"tab to the next stop", "aaaaaaaaaaaaaaaaaaaaaa\tb", kAlignLeft, 0, {100, 200},
       {{0, 0, "aaaaaaaaaaaaaaaaaaaaaa", 154}, {0, 200, "b", 7}}, 1, 207},
      // 36 characters end at 252: no stop beyond, the text goes on at the next line.
      {"tab past the last stop", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\tb", kAlignLeft, 0, {100, 200},
       {{0, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 252}, {1, 0, "b", 7}}, 2, 252},
      {"tab stop beyond the wrap width", "a\tb", kAlignLeft, 90, {100},
       {{0, 0, "a", 7}, {1, 0, "b", 7}}, 2, 7},
      {"carriage return ignored", "ab\r\ncd", kAlignLeft, 0, {}, {{0, 0, "ab", 14}, {1, 0, "cd", 14}}, 2, 14},
      {"bold word is its own run", "one [b]two[/b] three", kAlignLeft, 0, {},
       {{0, 0, "one ", 28}, {0, 28, "two", 21}, {0, 49, " three", 42}}, 1, 91},
      {"doubled brackets", "[[1]]", kAlignLeft, 0, {}, {{0, 0, "[1]", 21}}, 1, 21},
      {"empty string is a space", "", kAlignLeft, 0, {}, {{0, 0, " ", 7}}, 1, 7},
      {"underlined line loses trailing spaces", "[u]ab  [/u]", kAlignLeft, 0, {}, {{0, 0, "ab", 14}}, 1, 14},
      {"a word longer than the width stays", "abcdefghij", kAlignLeft, 20, {}, {{0, 0, "abcdefghij", 70}}, 1, 70},
      {"trailing newline", "ab\n", kAlignLeft, 0, {}, {{0, 0, "ab", 14}}, 2, 14},
  };
  for (const LayoutCase& c : cases) {
    TextRequest request;
    request.text = c.text;
    request.align = c.align;
    request.wordWrap = c.wordWrap;
    request.tabStops = c.tabStops;
    request.style.font = mono;
    TextLayout layout;
    // The second argument is passed as nullptr in every layout test here.
    ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE) << c.name;
    EXPECT_EQ(layout.lineCount, c.lines) << c.name;
    EXPECT_EQ(layout.blockWidth, c.blockWidth) << c.name;
    ASSERT_EQ(layout.runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < c.runs.size(); ++i) {
      const TextRun& run = layout.runs[i];
      EXPECT_EQ(run.line, c.runs[i].line) << c.name << " run " << i;
      EXPECT_EQ(run.x, c.runs[i].x) << c.name << " run " << i;
      // Lines are 16 pixels apart, so a run's y is its line index × 16.
      EXPECT_EQ(run.y, c.runs[i].line * 16) << c.name << " run " << i;
      EXPECT_EQ(run.text, c.runs[i].text) << c.name << " run " << i;
      EXPECT_EQ(run.width, c.runs[i].width) << c.name << " run " << i;
      // Alignment never moves text outside the block.
      EXPECT_GE(run.x, 0) << c.name;
      // Holds for every alignment case: no run starts left of 0 or ends past the block.
      EXPECT_LE(run.x + run.width, layout.blockWidth) << c.name;
    }
  }
}

TEST(TextLayout, KerningOfVeraSansNarrowsPairs) {
  auto sans = testing::Vera("Bitstream Vera Sans", 16);
  ASSERT_TRUE(sans);
  // Anti-aliased, T advances 7 and a 7; the pair kerns by -1 at this size.
  TextRequest request;
  request.text = "Ta";
  request.style.font = sans;
  request.style.run.style = kStyleAntialias;
  // Both advances are 7, so without kerning the pair would be 14 wide. The −1 pair adjustment
  // makes it 13.
  ASSERT_EQ(sans->face->Glyph('T', true)->advance, 7);
  ASSERT_EQ(sans->face->Glyph('a', true)->advance, 7);
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  EXPECT_EQ(layout.blockWidth, 13);
  int32_t width = 0;
  // Measuring with encoding 0 applies the same kerning as layout.
  EXPECT_EQ(MeasureTextWidth(request.style, "Ta", 0, width), ERR_NONE);
  EXPECT_EQ(width, 13);
}

TEST(TextLayout, WrapAndTabTablesAreReusedOnRelayout) {
  auto mono = testing::Vera("Bitstream Vera Sans Mono", 16);
  TextRequest request;
  request.text = "hello world\tx";
  request.wordWrap = 50;
  request.tabStops = {30};
  request.style.font = mono;
  TextLayout first;
  ASSERT_EQ(LayoutText(request, nullptr, first), ERR_NONE);
  EXPECT_EQ(request.wordWrapTable, std::vector<int32_t>{1});
  EXPECT_EQ(request.tabTable, std::vector<int32_t>{-1});  // 35 is past the only stop
  EXPECT_EQ(first.lineCount, 3);
  // Without wrapping or stops, the stored tables still decide the lines.
  request.wordWrap = 0;
  // With no wrapping and a stop at 300, a fresh layout would fit everything on one line. Getting 3
  // lines shows that the stored tables are applied.
  request.tabStops = {30, 300};
  TextLayout again;
  ASSERT_EQ(LayoutText(request, nullptr, again), ERR_NONE);
  EXPECT_EQ(again.lineCount, 3);
  ASSERT_EQ(again.runs.size(), first.runs.size());
  for (size_t i = 0; i < again.runs.size(); ++i) EXPECT_EQ(again.runs[i].line, first.runs[i].line);
}

TEST(TextLayout, PrintStartsAtTheCursorAndWrapsBetweenTheMargins) {
  auto mono = testing::Vera("Bitstream Vera Sans Mono", 16);
  TextRequest request;
  request.text = "abc defgh";
  request.print = true;
  request.cursorX = 20;
  request.leftMargin = 10;
  // The margins 10 and 59 give 59 − 10 + 1 = 50 pixels.
  request.rightMargin = 59;  // 50 pixels wide
  request.style.font = mono;
  TextLayout layout;
  ASSERT_EQ(LayoutText(request, nullptr, layout), ERR_NONE);
  ASSERT_EQ(layout.runs.size(), 2u);
  // The cursor at 20 minus the left margin of 10 gives 10. "abc " then ends at 10 + 28 = 38, and
  // "defgh" would end at 73 > 50, so it wraps.
  EXPECT_EQ(layout.runs[0].x, 10);  // the cursor, relative to the left margin
  EXPECT_EQ(layout.runs[1].line, 1);
  EXPECT_EQ(layout.runs[1].x, 0);
  // The end is measured from the start of the second line: 5 × 7 = 35, one line down at 16.
  EXPECT_EQ(layout.endX, 35);
  EXPECT_EQ(layout.endY, 16);
}

TEST(TextLayout, ErrorsAndMeasuring) {
  auto mono = testing::Vera("Bitstream Vera Sans Mono", 16);
  TextRequest request;
  request.style.font = mono;
  TextLayout layout;
  request.text = "a ] b";
  // A closing bracket with no opening one is a syntax error.
  EXPECT_EQ(LayoutText(request, nullptr, layout), ERR_TEXTSYNTAX);
  request.text = "ok";
  request.wordWrap = -1;
  // A negative wrap width and an encoding other than 0 or 1 are usage errors.
  EXPECT_EQ(LayoutText(request, nullptr, layout), ERR_WRONGUSAGE);
  request.wordWrap = 0;
  request.encoding = 2;
  EXPECT_EQ(LayoutText(request, nullptr, layout), ERR_WRONGUSAGE);

  int32_t width = -1;
  EXPECT_EQ(MeasureTextWidth(request.style, "", 0, width), ERR_NONE);
  // Empty text measures 0 here, while layout lays it out as one space.
  EXPECT_EQ(width, 0);
  EXPECT_EQ(MeasureTextWidth(request.style, "[b]x", 0, width), ERR_NONE);
  EXPECT_EQ(width, 28);  // tags are plain text when measuring
  EXPECT_EQ(MeasureTextWidth(request.style, "ab\nabcd", 0, width), ERR_NONE);
  // The widest line decides the width: "abcd" is 4 × 7 = 28.
  EXPECT_EQ(width, 28);
  // Encoding 3 is refused.
  EXPECT_EQ(MeasureTextWidth(request.style, "x", 3, width), ERR_WRONGUSAGE);
  // UTF-8: "é" is one character in UTF-8, two in Latin-1.
  EXPECT_EQ(MeasureTextWidth(request.style, "\xC3\xA9", 1, width), ERR_NONE);
  EXPECT_EQ(width, 7);
  EXPECT_EQ(MeasureTextWidth(request.style, "\xC3\xA9", 0, width), ERR_NONE);
  EXPECT_EQ(width, 14);

  TextExtent extent;
  ASSERT_EQ(MeasureTextExtent(request.style, "ab\ncd", 0, extent), ERR_NONE);
  EXPECT_EQ(extent.width, 14);
  // Two lines of 16 give 32. The ink bounds lie inside the 14 × 32 box.
  EXPECT_EQ(extent.height, 32);
  EXPECT_GE(extent.minX, 0);
  EXPECT_LT(extent.maxX, 14);
  EXPECT_GT(extent.maxY, 16);  // ink of the second line
  EXPECT_LE(extent.maxY, 31);
}

}  // namespace
}  // namespace tembrovia::text
