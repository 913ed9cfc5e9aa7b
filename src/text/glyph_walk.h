// Walks the glyphs of a string with their pen positions: the one loop that measuring, the
// picture box and drawing share, so they always agree.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/font_record.h"
#include "text/text_decode.h"
#include "text/text_style.h"

namespace tembrovia::text {

// Pens are kept within this range, whatever advances and kerning a font reports.
constexpr int64_t kPenLimit = int64_t{1} << 30;

// Calls visit(glyph, penX) for each drawable glyph, pen starting at `pen`; returns the pen
// after the last glyph. `previous` carries the last code point for kerning (0 = none).
// The face that draws a style with its own design, and the style bits left to synthesise.
inline FontFace& StyleFace(FontRecord& font, uint32_t style, uint32_t& synthesised) {
  if (FontFace* face = font.face->Variant(style & kStyleBold, style & kStyleItalic)) {
    synthesised = style & ~(kStyleBold | kStyleItalic);
    return *face;
  }
  synthesised = style;
  return *font.face;
}

template <typename Visit>
int64_t WalkGlyphs(FontFace& face, std::string_view text, int32_t encoding, bool antialias,
                   uint32_t& previous, int64_t pen, Visit&& visit) {
  const bool kerning = face.HasKerning();
  size_t pos = 0;
  while (pos < text.size()) {
    const uint32_t c = NextCodepoint(text, pos, encoding);
    if (kerning && previous != 0) pen += face.Kerning(previous, c);
    previous = c;
    const GlyphImage* glyph = face.Glyph(c, antialias);
    if (!glyph) continue;
    visit(*glyph, pen);
    pen = std::clamp<int64_t>(pen + glyph->advance, -kPenLimit, kPenLimit);
  }
  return pen;
}

}  // namespace tembrovia::text
