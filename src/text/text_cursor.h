// The text state of a display as plain data, and the rules of the commands that change it:
// the cursor and margins of Print, the tab stops, the style settings of SetFontStyle, the
// scaling of a request for transformed text, and the keys InKeyStr accepts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/error_codes.h"
#include "text/text_layout.h"
#include "text/text_style.h"

namespace tembrovia::text {

struct TextCursor {
  int32_t x = 0;
  int32_t y = 0;
  int32_t leftMargin = 0;
  int32_t rightMargin = 639;
  std::vector<int32_t> tabStops;  // ascending, at most kMaxTabStops
  int32_t encoding = kEncodingIso8859_1;
};

// SetFontStyle: `#NORMAL` alone resets; `#SHADOW` alone takes colour, size and direction,
// `#EDGE` alone colour and size; any other style with extra values is ERR_TOOMANYARGS.
// Bits accumulate; sizes are kept within 1..64 and a direction outside 0..7 becomes 3.
ErrorCode ApplyFontStyle(RunStyle& style, uint32_t bits, std::span<const double> extra);

// SetMargins: a negative left margin becomes 0 and the right one is limited to the picture's
// last column before they are compared (left >= right: ERR_WRONGUSAGE, nothing changes);
// the cursor then moves to (left, 0).
ErrorCode SetMargins(TextCursor& cursor, int32_t left, int32_t right, int32_t pictureWidth);

// Locate: the coordinate constants that have no meaning for a cursor are ERR_NOCOORDCST; an
// x outside the margins becomes the left margin.
ErrorCode Locate(TextCursor& cursor, int32_t x, int32_t y);

// AddTab: inserted after equal stops; a 33rd stop is ERR_INTERNAL, a negative one
// ERR_NEGCOORDS (nothing changes on failure).
ErrorCode AddTabStop(TextCursor& cursor, int32_t position);

// A Print request at the cursor, and the cursor after the laid-out text.
TextRequest PrintRequest(const TextCursor& cursor, std::string text, const TextStyle& style);
void AdvanceCursor(TextCursor& cursor, const TextLayout& layout);

// Transformed text: margins, tab stops, shadow and edge sizes follow the horizontal scale
// (sizes kept within 1..64).
void ScaleRequest(TextRequest& request, double scaleX);

// InKeyStr's input types.
constexpr int32_t kInputAll = 0;
constexpr int32_t kInputAlphanumerical = 1;
constexpr int32_t kInputAlphabetical = 2;
constexpr int32_t kInputNumerical = 3;
constexpr int32_t kInputHexNumerical = 4;
// Whether a character (the single-byte code of a key) is accepted by an input type.
bool InputAccepts(int32_t type, unsigned char c);

}  // namespace tembrovia::text
