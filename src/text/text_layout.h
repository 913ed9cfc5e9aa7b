// The one layout engine of text output: words, lines, tags, wrapping, tab stops and
// alignment, producing runs that the renderer draws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_codes.h"
#include "text/text_style.h"
#include "text/text_tags.h"

namespace tembrovia::text {

constexpr int32_t kAlignLeft = -90000;
constexpr int32_t kAlignCenter = -100000;
constexpr int32_t kAlignRight = -80000;
constexpr int32_t kMaxTabStops = 32;
constexpr size_t kMaxWordWrapTable = 32767;

struct TextRequest {
  std::string text;
  int32_t align = kAlignLeft;
  int32_t wordWrap = 0;  // pixels, 0 = no wrapping
  int32_t encoding = kEncodingIso8859_1;
  TextStyle style;
  bool tags = true;  // measuring commands see tags as plain text
  // Print: the line starts at the left margin, the first one at the cursor, and the wrap
  // width is the space between the margins.
  bool print = false;
  int32_t cursorX = 0;
  int32_t leftMargin = 0;
  int32_t rightMargin = 0;
  std::vector<int32_t> tabStops;  // ascending, relative to the left margin
  // Filled by the first layout and obeyed by later ones, so re-rendering gives the same lines.
  std::vector<int32_t> wordWrapTable;  // word counts before which a line was broken
  bool haveWordWrapTable = false;
  std::vector<int32_t> tabTable;  // per tab: the stop used, or -1 for a line break
  bool haveTabTable = false;
};

// A piece of text on one line in one style. Coordinates are relative to the text origin
// (the top-left of the first line, at the left margin for Print).
struct TextRun {
  int32_t line = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;  // pen advance
  std::string text;
  RunStyle style;
};

struct TextLayout {
  std::vector<TextRun> runs;
  int32_t lineCount = 1;
  int32_t lineHeight = 0;
  int32_t baseline = 0;
  int32_t blockWidth = 0;  // right edge of the widest line
  // The picture box, relative to the text origin: every run's ink with the synthesised
  // styles, shadow and edge, and the advance box of all lines.
  int32_t boxLeft = 0;
  int32_t boxTop = 0;
  int32_t boxRight = 0;   // exclusive
  int32_t boxBottom = 0;  // exclusive
  // Where the cursor goes after Print: end of the last line and its top.
  int32_t endX = 0;
  int32_t endY = 0;
};

// Lays a request out with its font. The tables of the request are filled on first use.
// Tag errors abort before anything is laid out.
ErrorCode LayoutText(TextRequest& request, const ConstantLookup& lookup, TextLayout& out);

// Pen advance of a string in one font and style (bold and italic pick the font's own designs
// where it has them), kerning included; `previous` carries the last code point across calls
// (0 = none). Sums saturate instead of overflowing.
int64_t MeasureAdvance(FontRecord& font, uint32_t style, std::string_view text, int32_t encoding,
                       bool antialias, uint32_t& previous);

// Width of a string laid out without tags (TextWidth). ERR_WRONGUSAGE for an unknown encoding.
ErrorCode MeasureTextWidth(const TextStyle& style, std::string_view text, int32_t encoding,
                           int32_t& width);

// Ink extents relative to the origin and the advance box (TextExtent).
struct TextExtent {
  int32_t minX = 0;
  int32_t maxX = 0;
  int32_t minY = 0;
  int32_t maxY = 0;
  int32_t width = 0;
  int32_t height = 0;
};
ErrorCode MeasureTextExtent(const TextStyle& style, std::string_view text, int32_t encoding,
                            TextExtent& out);

// The underline bar of a font: first row and thickness.
void UnderlineRows(const FontRecord& font, int32_t& top, int32_t& thickness);

}  // namespace tembrovia::text
