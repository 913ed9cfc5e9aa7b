// A FreeType face at one pixel size with its glyph cache: what the inbuilt and the native
// engine both hand to the text renderer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>
#include <climits>

#include "common/error_codes.h"
#include "files/file_stream.h"
#include "text/font_record.h"
#include "text/freetype_library.h"

namespace tembrovia::text {

// Where a face's file comes from: bytes that outlive the font (the embedded faces), or a
// stream the font takes over. `faceIndex` picks a face of a collection.
struct InbuiltSource {
  std::span<const uint8_t> memory;
  std::unique_ptr<FileStream> stream;
  long faceIndex = 0;
};

class FreeTypeFace final : public FontFace {
 public:
  // Null when FreeType cannot open the source as a scalable face.
  static std::unique_ptr<FreeTypeFace> Open(InbuiltSource source, bool hinted);
  ~FreeTypeFace() override;

  FT_Face face() const { return face_; }
  int32_t pixelSize() const { return pixelSize_; }
  int32_t baseline() const { return baseline_; }
  // FreeType's load flags for our glyphs, so callers can render the same glyphs themselves.
  static int32_t LoadFlags(bool antialias, bool hinted);

  ErrorCode SetPixelSize(int32_t pixels);
  // Glyph tops are placed `baseline` rows below the line's top.
  void SetBaseline(int32_t height, int32_t baseline);
  // Loads and renders one glyph into face()->glyph; false when it has no bitmap.
  bool LoadRendered(uint32_t glyphIndex, bool antialias);
  // Faces with real bold and italic designs (null entries are synthesised).
  void SetVariants(std::unique_ptr<FreeTypeFace> bold, std::unique_ptr<FreeTypeFace> italic,
                   std::unique_ptr<FreeTypeFace> boldItalic);

  const GlyphImage* Glyph(uint32_t codepoint, bool antialias) override;
  bool HasKerning() const override;
  int32_t Kerning(uint32_t left, uint32_t right) override;
  ErrorCode SetScale(double sx, double sy, int32_t& height, int32_t& baseline) override;
  void FreeGlyphCache() override;
  FontFace* Variant(bool bold, bool italic) override;

 private:
  struct Slot {
    bool loaded = false;
    bool present = false;
    GlyphImage image;
  };
  FreeTypeFace(FreeTypeLibrary library, FT_Face face, std::unique_ptr<FileStream> file,
               std::unique_ptr<FT_StreamRec> stream, bool hinted);

  FreeTypeLibrary library_;  // outlives the face: members go in reverse order
  FT_Face face_;
  std::unique_ptr<FileStream> file_;
  std::unique_ptr<FT_StreamRec> stream_;
  bool hinted_;
  int32_t pixelSize_ = 0;
  int32_t baseline_ = 0;
  int32_t unscaledHeight_ = 0;
  int32_t unscaledBaseline_ = 0;
  double scaleX_ = 1.0;
  std::array<std::array<Slot, 2>, 256> low_{};
  std::unordered_map<uint32_t, std::array<Slot, 2>> high_;
  std::array<std::unique_ptr<FreeTypeFace>, 3> variants_;  // bold, italic, bold italic
  // Kerning of Latin-1 pairs, filled as pairs are met (kUnknownKerning = not yet asked).
  static constexpr int16_t kUnknownKerning = INT16_MIN;
  std::vector<int16_t> latinKerning_;
  int32_t KerningUncached(uint32_t left, uint32_t right);
};

// The family name followed by the style name unless that is a plain one.
std::string FreeTypeFaceName(FT_Face face);

}  // namespace tembrovia::text
