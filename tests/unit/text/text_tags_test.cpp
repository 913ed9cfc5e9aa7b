// The format-tag parser: pieces and styles, and each error code.
#include <gtest/gtest.h>

#include "text/text_tags.h"

namespace tembrovia::text {
namespace {

// Resolves the names that follow '#' in a colour argument. Only "RED" is known (0xFF0000); any
// other name returns false, so "#BLUE" below must fail with ERR_VALUEEXPECTED.
bool Lookup(std::string_view name, double& value) {
  if (name == "RED") {
    value = 0xFF0000;
    return true;
  }
  return false;
}

TEST(TextTags, ErrorCodes) {
  const struct {
    const char* text;
    ErrorCode code;
  } cases[] = {
      {"a ] b", ERR_TEXTSYNTAX},
      {"x[/color]", ERR_TEXTSYNTAX},
      {"[edge=$FF,9]x", ERR_WRONGUSAGE},
      {"[shadow=0,65]x", ERR_WRONGUSAGE},
      {"[shadow=0,0]x", ERR_WRONGUSAGE},
      {"[bold]x", ERR_UNKTEXTFMT},
      {"[b2]x", ERR_UNKTEXTFMT},
      {"[foo]x", ERR_UNKTEXTFMT},
      {"[]x", ERR_UNKTEXTFMT},
      {"[b", ERR_SQBRACKETCLOSE},
      {"[b x]", ERR_SQBRACKETCLOSE},
      {"[color=1,2]", ERR_SQBRACKETCLOSE},
      {"[color]x", ERR_TEXTARG},
      {"[color=", ERR_TEXTARG},
      {"[color=\"red\"]x", ERR_VALUEEXPECTED},
      {"[color=#BLUE]x", ERR_VALUEEXPECTED},
      {"[color=$]x", ERR_VALUEEXPECTED},
  };
  // Every failing parse must also leave the piece list empty, with no partial output.
  for (const auto& c : cases) {
    std::vector<StyledPiece> pieces;
    EXPECT_EQ(ParseTextTags(c.text, RunStyle{}, Lookup, pieces), c.code) << c.text;
    EXPECT_TRUE(pieces.empty()) << c.text;
  }
}

TEST(TextTags, PiecesCarryTheirStyles) {
  RunStyle start;
  start.shadowSize = 5;
  start.shadowDir = 6;
  std::vector<StyledPiece> p;
  // Tag names match in any case and may have spaces inside the brackets. Opening [i] and [U]
  // combine their flags, and closing both brings the style back to 0.
  ASSERT_EQ(ParseTextTags("a [ B ]b[/ b][i][U]c[/u][/I]d", start, Lookup, p), ERR_NONE);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].text, "a ");
  EXPECT_EQ(p[0].style.style, kStyleNormal);
  EXPECT_EQ(p[1].text, "b");
  EXPECT_EQ(p[1].style.style, kStyleBold);
  EXPECT_EQ(p[2].text, "c");
  EXPECT_EQ(p[2].style.style, kStyleItalic | kStyleUnderlined);
  EXPECT_EQ(p[3].text, "d");
  EXPECT_EQ(p[3].style.style, 0u);

  // [/color] goes back to the colour that was in force before the matching tag: green after red,
  // then the starting colour.
  ASSERT_EQ(ParseTextTags("[color = $00FF00 ]g[color=#RED]r[/color]g[/color]w", start, Lookup, p), ERR_NONE);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[0].style.color, 0x00FF00u);
  EXPECT_EQ(p[1].style.color, 0xFF0000u);
  EXPECT_EQ(p[2].style.color, 0x00FF00u);
  EXPECT_EQ(p[3].style.color, start.color);

  // A shadow tag with only a colour keeps the size and direction.
  ASSERT_EQ(ParseTextTags("[shadow=$123456]s[/shadow]", start, Lookup, p), ERR_NONE);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].style.style & kStyleShadow, kStyleShadow);
  EXPECT_EQ(p[0].style.shadowColor, 0x123456u);
  EXPECT_EQ(p[0].style.shadowSize, 5);
  EXPECT_EQ(p[0].style.shadowDir, 6);
  // The shadow arguments are colour, size and direction. A bare [edge] follows [edge=7,8] here,
  // and only the piece 'e' is checked.
  ASSERT_EQ(ParseTextTags("[shadow=1, 2, 9]s[edge = 7 , 8]e[edge]f", start, Lookup, p), ERR_NONE);
  EXPECT_EQ(p[0].style.shadowSize, 2);
  EXPECT_EQ(p[0].style.shadowDir, 3);  // an invalid direction becomes south-east
  EXPECT_EQ(p[1].style.edgeColor, 7u);
  EXPECT_EQ(p[1].style.edgeSize, 8);
  EXPECT_EQ(p[1].style.style & kStyleEdge, kStyleEdge);

  // "[[" and "]]" stand for literal brackets. In "[[[b]x]]" the first two characters give "[", and
  // then [b] is a tag that starts the bold piece "x]".
  ASSERT_EQ(ParseTextTags("[[1]] [[[b]x]]", start, Lookup, p), ERR_NONE);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].text, "[1] [");
  EXPECT_EQ(p[1].text, "x]");
}

}  // namespace
}  // namespace tembrovia::text
