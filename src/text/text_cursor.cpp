/*
 * Implements the rules of the text commands as functions over plain data. SetMargins, Locate and
 * AddTabStop change a TextCursor; ApplyFontStyle changes a RunStyle. A Print takes a snapshot of
 * the cursor with PrintRequest, is laid out elsewhere, and AdvanceCursor then moves the cursor
 * from the layout's end position. ScaleRequest adjusts a request for horizontally scaled text, and
 * InputAccepts filters keys by input type.
 */
#include "text/text_cursor.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace tembrovia::text {
namespace {

// NaN fails the test and gives 1; otherwise truncates, so 0.5 gives 1, 3.9 gives 3 and 70 with max
// 64 gives 64.
int32_t ClampSize(double v, int32_t max) {
  if (!(v >= 1)) return 1;
  return v > max ? max : static_cast<int32_t>(v);
}

// NaN or anything outside 0..7 gives 3; 6.9 gives 6.
int32_t Direction(double v) { return v >= 0 && v <= 7 ? static_cast<int32_t>(v) : 3; }

uint32_t Color(double v) {
  if (!std::isfinite(v)) return 0;
  // Truncates and wraps modulo 2^32, so -1 gives 4294967295; non-finite values give 0.
  return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(v), 4294967296.0)));
}

// Within reach of one of the given position constants.
bool IsConstant(int32_t value, std::initializer_list<int32_t> constants) {
  // Compared in 64 bits so the ±4999 window cannot overflow near the int32 limits.
  return std::any_of(constants.begin(), constants.end(), [&](int32_t c) {
    return int64_t{value} >= int64_t{c} - 4999 && int64_t{value} <= int64_t{c} + 4999;
  });
}

int32_t ScaleLength(int32_t v, double s) {
  // Multiplied in double and kept within ±2^30 before truncation.
  return static_cast<int32_t>(std::clamp(std::trunc(v * s), -1073741824.0, 1073741824.0));
}

}  // namespace

ErrorCode ApplyFontStyle(RunStyle& style, uint32_t bits, std::span<const double> extra) {
  // The normal bit wins over any other bits passed with it and replaces the whole style.
  if (bits & kStyleNormal) {
    if (!extra.empty()) return ERR_TOOMANYARGS;
    style.style = kStyleNormal;
    return ERR_NONE;
  }
  if (bits == kStyleShadow) {
    if (extra.size() > 3) return ERR_TOOMANYARGS;
    if (extra.size() >= 1) style.shadowColor = Color(extra[0]);
    if (extra.size() >= 2) style.shadowSize = ClampSize(extra[1], kMaxShadowSize);
    if (extra.size() >= 3) style.shadowDir = Direction(extra[2]);
  } else if (bits == kStyleEdge) {
    if (extra.size() > 2) return ERR_TOOMANYARGS;
    if (extra.size() >= 1) style.edgeColor = Color(extra[0]);
    if (extra.size() >= 2) style.edgeSize = ClampSize(extra[1], kMaxEdgeSize);
  } else if (!extra.empty()) {
    return ERR_TOOMANYARGS;
  }
  // Clears the normal bit and adds the new ones; colours and sizes set above stay even when no
  // extra values are passed.
  style.style = (style.style & ~kStyleNormal) | bits;
  return ERR_NONE;
}

ErrorCode SetMargins(TextCursor& cursor, int32_t left, int32_t right, int32_t pictureWidth) {
  left = std::max(left, 0);
  // Example: a picture 640 wide limits a right margin of 1000 to 639.
  right = std::min(right, pictureWidth - 1);
  if (left >= right) return ERR_WRONGUSAGE;
  cursor.leftMargin = left;
  cursor.rightMargin = right;
  cursor.x = left;
  cursor.y = 0;
  return ERR_NONE;
}

ErrorCode Locate(TextCursor& cursor, int32_t x, int32_t y) {
  if (IsConstant(x, {kAlignCenter, kAlignLeft, kAlignRight}) || IsConstant(y, {kAlignCenter, -70000, -60000})) {
    return ERR_NOCOORDCST;
  }
  // y is taken as given.
  cursor.x = x < cursor.leftMargin || x > cursor.rightMargin ? cursor.leftMargin : x;
  cursor.y = y;
  return ERR_NONE;
}

ErrorCode AddTabStop(TextCursor& cursor, int32_t position) {
  if (position < 0) return ERR_NEGCOORDS;
  if (cursor.tabStops.size() >= static_cast<size_t>(kMaxTabStops)) return ERR_INTERNAL;
  // upper_bound keeps the list ascending and places a duplicate after its equals.
  cursor.tabStops.insert(std::upper_bound(cursor.tabStops.begin(), cursor.tabStops.end(), position), position);
  return ERR_NONE;
}

TextRequest PrintRequest(const TextCursor& cursor, std::string text, const TextStyle& style) {
  TextRequest request;
  request.text = std::move(text);
  request.style = style;
  request.encoding = cursor.encoding;
  request.print = true;
  request.cursorX = cursor.x;
  request.leftMargin = cursor.leftMargin;
  request.rightMargin = cursor.rightMargin;
  request.tabStops = cursor.tabStops;
  return request;
}

void AdvanceCursor(TextCursor& cursor, const TextLayout& layout) {
  // The layout's endX counts from the left margin, so the margin is added back; both sums use 64
  // bits and are clamped to int32.
  cursor.x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{cursor.leftMargin} + layout.endX, INT32_MIN, INT32_MAX));
  cursor.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{cursor.y} + layout.endY, INT32_MIN, INT32_MAX));
}

void ScaleRequest(TextRequest& request, double scaleX) {
  // A zero, negative, NaN or infinite scale leaves the request unchanged.
  if (!(scaleX > 0) || !std::isfinite(scaleX)) return;
  request.cursorX = ScaleLength(request.cursorX, scaleX);
  request.leftMargin = ScaleLength(request.leftMargin, scaleX);
  request.rightMargin = ScaleLength(request.rightMargin, scaleX);
  // Kept non-negative because LayoutText rejects a negative word wrap.
  request.wordWrap = std::max(0, ScaleLength(request.wordWrap, scaleX));
  for (int32_t& stop : request.tabStops) stop = ScaleLength(stop, scaleX);
  RunStyle& s = request.style.run;
  // Example: a shadow size 4 at scale 0.2 gives 0.8, truncated to 0 and raised to 1.
  s.shadowSize = ClampSize(std::trunc(s.shadowSize * scaleX), kMaxShadowSize);
  s.edgeSize = ClampSize(std::trunc(s.edgeSize * scaleX), kMaxEdgeSize);
}

bool InputAccepts(int32_t type, unsigned char c) {
  // Letters follow the current C locale's classification; digits are tested as ASCII only.
  const bool letter = std::isalpha(c) != 0;
  const bool digit = c >= '0' && c <= '9';
  switch (type) {
    case kInputAll: return std::isprint(c) != 0 || c == ' ';
    case kInputAlphanumerical: return letter || digit || c == ' ';
    case kInputAlphabetical: return letter || c == ' ';
    case kInputNumerical: return digit;
    case kInputHexNumerical: return std::isxdigit(c) != 0;
    default: return false;
  }
}

}  // namespace tembrovia::text
