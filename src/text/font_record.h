// The font record every engine fills, and the glyph images the text renderer draws.
//
// An engine hands out glyphs one code point at a time; the layout and the renderer work only
// with these images and never with engine types, so bitmap, system and scalable fonts go
// through the same code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/error_codes.h"

namespace tembrovia::text {

// Font kinds.
enum class FontKind : int32_t { Amiga = 1, AmigaColor = 2, Native = 3, Inbuilt = 4 };

// Engines a script may ask for.
constexpr int32_t kFontEngineNative = 0;
constexpr int32_t kFontEngineInbuilt = 4;

// Text encodings.
constexpr int32_t kEncodingIso8859_1 = 0;
constexpr int32_t kEncodingUtf8 = 1;

// One rendered glyph. Rows run top to bottom; the image's top-left pixel lies at
// (pen x + offsetX, line top + offsetY).
struct GlyphImage {
  enum class Format : uint8_t { Mono, Gray, Color };
  Format format = Format::Mono;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;    // bytes per row of `bits`
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t advance = 0;  // pen movement in pixels
  // Mono and Color: one bit per pixel, most significant bit leftmost (Color: the visibility
  // mask). Gray: one coverage byte per pixel, 255 = fully covered.
  std::vector<uint8_t> bits;
  std::vector<uint32_t> colors;  // Color only: 0x00RRGGBB per pixel, width per row

  // Coverage 0..255 of one pixel of the image.
  uint8_t Coverage(int32_t x, int32_t y) const {
    if (format == Format::Gray) return bits[static_cast<size_t>(y) * pitch + x];
    return ((bits[static_cast<size_t>(y) * pitch + (x >> 3)] >> (7 - (x & 7))) & 1) ? 255 : 0;
  }
};

// What an engine provides for one opened font at one size.
class FontFace {
 public:
  virtual ~FontFace() = default;
  // The glyph of a code point (the font's fallback glyph for one it lacks), or null when the
  // font has nothing to draw for it. The pointer stays valid until the glyph cache is
  // emptied or the scale changes.
  virtual const GlyphImage* Glyph(uint32_t codepoint, bool antialias) = 0;
  // Extra pen movement in pixels between two code points (0 without kerning).
  virtual int32_t Kerning(uint32_t /*left*/, uint32_t /*right*/) { return 0; }
  virtual bool HasKerning() const { return false; }
  // Scalable kinds re-render at the scale; height and baseline come back through the record.
  virtual ErrorCode SetScale(double /*sx*/, double /*sy*/, int32_t& /*height*/,
                             int32_t& /*baseline*/) {
    return ERR_NONE;
  }
  virtual void FreeGlyphCache() {}
  // The face that draws a style with its own design: this face for the plain style, null
  // when bold or italic must be synthesised.
  virtual FontFace* Variant(bool bold, bool italic) { return bold || italic ? nullptr : this; }
};

// One opened font at one size.
struct FontRecord {
  std::string name;
  FontKind kind = FontKind::Amiga;
  int32_t size = 0;
  int32_t height = 0;
  int32_t baseline = 0;
  int32_t unscaledHeight = 0;
  int32_t unscaledBaseline = 0;
  bool antialias = false;
  bool scalable = false;
  double scaleX = 1.0;
  double scaleY = 1.0;
  std::unique_ptr<FontFace> face;

  // Applies a scale to a scalable font (1.0, 1.0 restores the opened size).
  ErrorCode SetScale(double sx, double sy);
};

}  // namespace tembrovia::text
