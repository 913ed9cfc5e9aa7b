/*
 * Wraps a FreeType face as a FontFace, reading font data from memory or through the file layer.
 * Open builds the face and keeps the file and stream record alive beside it. The caller then sets
 * the pixel size and baseline. Glyph and Kerning cache their results, and SetScale and
 * FreeGlyphCache clear those caches and pass the same change on to the bold and italic variant
 * faces.
 */
#include "text/freetype_face.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "text/font_names.h"

namespace tembrovia::text {
namespace {

// Reads through the file layer, so linked files and windows of collections work.
unsigned long StreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count) {
  auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
  if (file->Seek(static_cast<int64_t>(offset), SeekOrigin::Start) < 0 ||
      file->Position() != static_cast<int64_t>(offset)) {
    // A failed seek reports 1 for a pure seek and 0 bytes for a read, so FreeType sees failure
    // either way.
    return count == 0 ? 1 : 0;  // FreeType reads a non-zero result of a pure seek as failure
  }
  if (count == 0) return 0;
  return static_cast<unsigned long>(file->Read(buffer, count));
}

void StreamClose(FT_Stream) {}

GlyphImage ConvertBitmap(const FT_GlyphSlot slot, int32_t baseline) {
  const FT_Bitmap& bm = slot->bitmap;
  GlyphImage g;
  // The advance is 26.6 fixed point, rounded to the nearest pixel: 650 becomes (650+32)>>6 = 10.
  g.advance = static_cast<int32_t>(std::clamp<FT_Pos>((slot->advance.x + 32) >> 6, -32768, 32767));
  // Pixel modes other than mono and gray give an empty image that still advances the pen.
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
  g.width = static_cast<int32_t>(bm.width);
  g.height = static_cast<int32_t>(bm.rows);
  g.offsetX = slot->bitmap_left;
  // This gives the offset from the line top: baseline 12 and bitmap_top 9 put the first row at
  // offsetY 3.
  g.offsetY = baseline - slot->bitmap_top;
  const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  g.format = mono ? GlyphImage::Format::Mono : GlyphImage::Format::Gray;
  g.pitch = mono ? (g.width + 7) / 8 : g.width;
  g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
  for (int32_t y = 0; y < g.height; ++y) {
    // A negative pitch means rows are stored bottom-up, so rows are flipped into top-down order.
    // Only `g.pitch` bytes are copied, which skips any padding in the source rows.
    const unsigned char* src = bm.pitch >= 0
                                   ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                                   : bm.buffer + static_cast<ptrdiff_t>(g.height - 1 - y) * -bm.pitch;
    std::memcpy(&g.bits[static_cast<size_t>(y) * g.pitch], src, static_cast<size_t>(g.pitch));
  }
  return g;
}

}  // namespace

std::string FreeTypeFaceName(FT_Face face) {
  std::string name = face->family_name ? face->family_name : "";
  const char* style = face->style_name;
  // The style is appended only when it is not plain, so "Regular" faces are named by family alone.
  if (style && !IsPlainStyleName(style)) {
    name += ' ';
    name += style;
  }
  return name;
}

int32_t FreeTypeFace::LoadFlags(bool antialias, bool hinted) {
  int32_t flags = FT_LOAD_RENDER | (hinted ? 0 : FT_LOAD_NO_AUTOHINT);
  if (!antialias) flags |= FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
  return flags;
}

FreeTypeFace::FreeTypeFace(FreeTypeLibrary library, FT_Face face, std::unique_ptr<FileStream> file,
                           std::unique_ptr<FT_StreamRec> stream, bool hinted)
    : library_(std::move(library)), face_(face), file_(std::move(file)), stream_(std::move(stream)),
      hinted_(hinted) {}

// The destructor body runs before the members are destroyed, so the file and stream record outlive
// FT_Done_Face.
FreeTypeFace::~FreeTypeFace() { FT_Done_Face(face_); }

std::unique_ptr<FreeTypeFace> FreeTypeFace::Open(InbuiltSource source, bool hinted) {
  FreeTypeLibrary library = SharedFreeTypeLibrary();
  if (!library) return nullptr;
  FT_Open_Args args{};
  std::unique_ptr<FT_StreamRec> stream;
  if (source.stream) {
    const int64_t length = source.stream->Size();
    // Streams that are empty or report no size are refused, as are those over 2 GiB, which also
    // keeps the length within `unsigned long`.
    if (length <= 0 || length > int64_t{1} << 31) return nullptr;
    stream = std::make_unique<FT_StreamRec>();
    // Fields FreeType may read but this code does not set start zeroed.
    std::memset(stream.get(), 0, sizeof(FT_StreamRec));
    stream->size = static_cast<unsigned long>(length);
    stream->descriptor.pointer = source.stream.get();
    stream->read = StreamRead;
    stream->close = StreamClose;
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.get();
  } else {
    if (source.memory.empty()) return nullptr;
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = source.memory.data();
    args.memory_size = static_cast<FT_Long>(source.memory.size());
  }
  // The face index must fit in 16 bits, matching the limit on collection face counts.
  if (source.faceIndex < 0 || source.faceIndex > 0xFFFF) return nullptr;
  FT_Face face = nullptr;
  if (FT_Open_Face(library.get(), &args, source.faceIndex, &face) != 0 || !face) return nullptr;
  // The face is wrapped before the scalable check, so an unscalable face is released by the
  // wrapper's destructor on the null return.
  std::unique_ptr<FreeTypeFace> result(
      new FreeTypeFace(std::move(library), face, std::move(source.stream), std::move(stream), hinted));
  if (!FT_IS_SCALABLE(face)) return nullptr;
  return result;
}

ErrorCode FreeTypeFace::SetPixelSize(int32_t pixels) {
  // Out-of-range sizes are clamped to 1..65535, and Kerning scales with the clamped value.
  pixelSize_ = std::clamp(pixels, 1, 65535);
  return FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize_)) == 0 ? ERR_NONE : ERR_OPENFONT;
}

void FreeTypeFace::SetBaseline(int32_t height, int32_t baseline) {
  unscaledHeight_ = height;
  unscaledBaseline_ = baseline;
  baseline_ = baseline;
  // Cached glyph offsets depend on the baseline, so they are discarded.
  FreeGlyphCache();
}

bool FreeTypeFace::LoadRendered(uint32_t glyphIndex, bool antialias) {
  if (FT_Load_Glyph(face_, glyphIndex, LoadFlags(antialias, hinted_)) != 0) return false;
  return face_->glyph->format == FT_GLYPH_FORMAT_BITMAP;
}

void FreeTypeFace::SetVariants(std::unique_ptr<FreeTypeFace> bold, std::unique_ptr<FreeTypeFace> italic,
                               std::unique_ptr<FreeTypeFace> boldItalic) {
  variants_ = {std::move(bold), std::move(italic), std::move(boldItalic)};
}

FontFace* FreeTypeFace::Variant(bool bold, bool italic) {
  if (!bold && !italic) return this;
  return variants_[bold && italic ? 2 : italic ? 1 : 0].get();
}

const GlyphImage* FreeTypeFace::Glyph(uint32_t codepoint, bool antialias) {
  const int variant = antialias ? 1 : 0;
  // Results are cached per code point and antialias setting. Code points below 256 use the fixed
  // table.
  Slot& slot = codepoint < 256 ? low_[codepoint][variant] : high_[codepoint][variant];
  if (!slot.loaded) {
    // Marked loaded before the attempt, so a code point with no glyph stays null without retrying
    // until the cache is freed.
    slot.loaded = true;
    if (LoadRendered(FT_Get_Char_Index(face_, codepoint), antialias)) {
      slot.image = ConvertBitmap(face_->glyph, baseline_);
      slot.present = true;
    }
  }
  return slot.present ? &slot.image : nullptr;
}

bool FreeTypeFace::HasKerning() const { return FT_HAS_KERNING(face_); }

int32_t FreeTypeFace::Kerning(uint32_t left, uint32_t right) {
  if (!FT_HAS_KERNING(face_)) return 0;
  if (left >= 256 || right >= 256) return KerningUncached(left, right);
  // The 256 by 256 table is created on first use. 'A' (65) then 'V' (86) uses slot 65<<8|86 =
  // 16726.
  if (latinKerning_.empty()) latinKerning_.assign(256 * 256, kUnknownKerning);
  int16_t& cached = latinKerning_[left << 8 | right];
  if (cached == kUnknownKerning) cached = static_cast<int16_t>(KerningUncached(left, right));
  return cached;
}

int32_t FreeTypeFace::KerningUncached(uint32_t left, uint32_t right) {
  if (face_->units_per_EM == 0) return 0;
  FT_Vector delta{};
  if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right),
                     FT_KERNING_UNSCALED, &delta) != 0) {
    return 0;
  }
  // In floating point: a hostile kerning table cannot overflow the product.
  const double scaled = static_cast<double>(pixelSize_) * scaleX_ * static_cast<double>(delta.x) /
                        face_->units_per_EM;
  return static_cast<int32_t>(std::clamp(std::trunc(scaled), -32767.0, 32767.0));
}

ErrorCode FreeTypeFace::SetScale(double sx, double sy, int32_t& height, int32_t& baseline) {
  // The scales become 16.16 fixed-point values.
  FT_Matrix matrix{static_cast<FT_Fixed>(sx * 65536.0), 0, 0, static_cast<FT_Fixed>(sy * 65536.0)};
  FT_Set_Transform(face_, &matrix, nullptr);
  scaleX_ = sx;
  // Clearing also empties the kerning table, whose values depend on scaleX_.
  FreeGlyphCache();
  // Height rounds up: sy 1.5 on an unscaled height of 13 gives 20.
  height = static_cast<int32_t>(std::ceil(sy * unscaledHeight_));
  baseline = static_cast<int32_t>(std::ceil(sy * unscaledBaseline_));
  baseline_ = baseline;
  for (auto& v : variants_) {
    int32_t h = 0, b = 0;
    // Variants take the same scale. Their heights are discarded, since the record uses this
    // face's.
    if (v) v->SetScale(sx, sy, h, b);
  }
  return ERR_NONE;
}

void FreeTypeFace::FreeGlyphCache() {
  for (auto& pair : low_) pair = {};
  latinKerning_.clear();
  high_.clear();
  for (auto& v : variants_) {
    if (v) v->FreeGlyphCache();
  }
}

}  // namespace tembrovia::text
