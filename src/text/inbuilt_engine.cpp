#include "text/inbuilt_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "common/latin1_case.h"
#include "text/freetype_library.h"

namespace tembrovia::text {
namespace {

// Reads through the file layer, so linked files and windows of collections work.
unsigned long StreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count) {
  auto* file = static_cast<FileStream*>(stream->descriptor.pointer);
  if (file->Seek(static_cast<int64_t>(offset), SeekOrigin::Start) < 0 ||
      file->Position() != static_cast<int64_t>(offset)) {
    return count == 0 ? 1 : 0;  // FreeType reads a non-zero result of a pure seek as failure
  }
  if (count == 0) return 0;
  return static_cast<unsigned long>(file->Read(buffer, count));
}

void StreamClose(FT_Stream) {}

bool IsPlainStyle(const char* style) {
  static constexpr const char* kPlain[] = {"regular", "plain", "normal", "book", "roman"};
  if (!style || !*style) return true;
  return std::any_of(std::begin(kPlain), std::end(kPlain),
                     [&](const char* p) { return Latin1EqualNoCase(p, style); });
}

GlyphImage ConvertBitmap(const FT_GlyphSlot slot, int32_t baseline) {
  const FT_Bitmap& bm = slot->bitmap;
  GlyphImage g;
  g.width = static_cast<int32_t>(bm.width);
  g.height = static_cast<int32_t>(bm.rows);
  g.offsetX = slot->bitmap_left;
  g.offsetY = baseline - slot->bitmap_top;
  g.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
  const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
  g.format = mono ? GlyphImage::Format::Mono : GlyphImage::Format::Gray;
  g.pitch = mono ? (g.width + 7) / 8 : g.width;
  g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) {
    g.width = g.height = g.pitch = 0;  // formats we never ask for draw nothing
    g.bits.clear();
    return g;
  }
  for (int32_t y = 0; y < g.height; ++y) {
    const unsigned char* src = bm.pitch >= 0
                                   ? bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch
                                   : bm.buffer + static_cast<ptrdiff_t>(g.height - 1 - y) * -bm.pitch;
    std::memcpy(&g.bits[static_cast<size_t>(y) * g.pitch], src, static_cast<size_t>(g.pitch));
  }
  return g;
}

class InbuiltFace final : public FontFace {
 public:
  InbuiltFace(FT_Face face, std::unique_ptr<FileStream> file, std::unique_ptr<FT_StreamRec> stream)
      : face_(face), file_(std::move(file)), stream_(std::move(stream)) {}
  ~InbuiltFace() override { FT_Done_Face(face_); }

  FT_Face face() const { return face_; }

  // Sets the pixel size for a requested size; returns the baseline.
  ErrorCode Size(int32_t size, int32_t& baseline) {
    if (FT_Set_Char_Size(face_, 0, 100 * 64, 72, 72) != 0) return ERR_OPENFONT;
    int64_t ascent = 0;
    int64_t descent = 0;
    for (uint32_t c = 33; c <= 255; ++c) {
      FT_UInt index = FT_Get_Char_Index(face_, c);
      if (index == 0 || !LoadRendered(index, true)) continue;
      ascent = std::max<int64_t>(ascent, face_->glyph->bitmap_top);
      descent = std::max<int64_t>(descent, static_cast<int64_t>(face_->glyph->bitmap.rows) -
                                               face_->glyph->bitmap_top);
    }
    // A face without Latin-1 ink (symbol fonts) has no extent to divide by: it keeps the size.
    int64_t pixels = ascent + descent > 0 ? int64_t{size} * 100 / (ascent + descent) - 1 : size;
    pixelSize_ = static_cast<int32_t>(std::clamp<int64_t>(pixels, 1, 65535));
    if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize_)) != 0) return ERR_OPENFONT;
    baseline = ComputeBaseline(size);
    return ERR_NONE;
  }

  const GlyphImage* Glyph(uint32_t codepoint, bool antialias) override {
    const int variant = antialias ? 1 : 0;
    Slot* slot = nullptr;
    if (codepoint < 256) {
      slot = &low_[codepoint][variant];
    } else {
      slot = &high_[codepoint][variant];
    }
    if (!slot->loaded) {
      slot->loaded = true;
      FT_UInt index = FT_Get_Char_Index(face_, codepoint);
      if (LoadRendered(index, antialias)) {
        slot->image = ConvertBitmap(face_->glyph, baseline_);
        slot->present = true;
      }
    }
    return slot->present ? &slot->image : nullptr;
  }

  bool HasKerning() const override { return FT_HAS_KERNING(face_); }

  int32_t Kerning(uint32_t left, uint32_t right) override {
    if (!FT_HAS_KERNING(face_) || face_->units_per_EM == 0) return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_, FT_Get_Char_Index(face_, left), FT_Get_Char_Index(face_, right),
                       FT_KERNING_UNSCALED, &delta) != 0) {
      return 0;
    }
    // 64-bit all the way: a hostile kerning table cannot overflow the product.
    const double scaled = static_cast<double>(pixelSize_) * scaleX_ * static_cast<double>(delta.x) /
                          face_->units_per_EM;
    return static_cast<int32_t>(std::clamp(std::trunc(scaled), -32768.0, 32767.0));
  }

  ErrorCode SetScale(double sx, double sy, int32_t& height, int32_t& baseline) override {
    FT_Matrix matrix{static_cast<FT_Fixed>(sx * 65536.0), 0, 0, static_cast<FT_Fixed>(sy * 65536.0)};
    FT_Set_Transform(face_, &matrix, nullptr);
    scaleX_ = sx;
    FreeGlyphCache();
    height = static_cast<int32_t>(std::ceil(sy * unscaledHeight_));
    baseline = static_cast<int32_t>(std::ceil(sy * unscaledBaseline_));
    baseline_ = baseline;
    return ERR_NONE;
  }

  void FreeGlyphCache() override {
    for (auto& pair : low_) pair = {};
    high_.clear();
  }

  void SetUnscaled(int32_t height, int32_t baseline) {
    unscaledHeight_ = height;
    unscaledBaseline_ = baseline;
    baseline_ = baseline;
  }

  int32_t pixelSize() const { return pixelSize_; }

 private:
  struct Slot {
    bool loaded = false;
    bool present = false;
    GlyphImage image;
  };

  bool LoadRendered(FT_UInt index, bool antialias) {
    if (FT_Load_Glyph(face_, index, InbuiltLoadFlags(antialias)) != 0) return false;
    return face_->glyph->format == FT_GLYPH_FORMAT_BITMAP;
  }

  int32_t ComputeBaseline(int32_t size) {
    static constexpr uint32_t kProbe[] = {'A', 0xC0, 0xC4, 'q'};
    int32_t ascent = 0;
    int32_t descent = 0;
    bool any = false;
    for (uint32_t c : kProbe) {
      FT_UInt index = FT_Get_Char_Index(face_, c);
      if (index == 0 || !LoadRendered(index, true)) continue;
      any = true;
      ascent = std::max(ascent, face_->glyph->bitmap_top);
      descent = std::max(descent, static_cast<int32_t>(face_->glyph->bitmap.rows) -
                                      face_->glyph->bitmap_top);
    }
    if (!any) return static_cast<int32_t>(int64_t{size} * 3 / 4);
    return static_cast<int32_t>((int64_t{ascent} + size - descent + 1) / 2);
  }

  FT_Face face_;
  std::unique_ptr<FileStream> file_;
  std::unique_ptr<FT_StreamRec> stream_;
  int32_t pixelSize_ = 0;
  int32_t baseline_ = 0;
  int32_t unscaledHeight_ = 0;
  int32_t unscaledBaseline_ = 0;
  double scaleX_ = 1.0;
  std::array<std::array<Slot, 2>, 256> low_{};
  std::unordered_map<uint32_t, std::array<Slot, 2>> high_;
};

}  // namespace

int32_t InbuiltLoadFlags(bool antialias) {
  return antialias ? (FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT)
                   : (FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
}

ErrorCode OpenInbuiltFont(InbuiltSource source, int32_t size, std::unique_ptr<FontRecord>& out) {
  out.reset();
  if (size <= 0) return ERR_WRONGUSAGE;
  FT_Library library = SharedFreeTypeLibrary();
  if (!library) return ERR_OPENFONT;

  FT_Open_Args args{};
  std::unique_ptr<FT_StreamRec> stream;
  if (source.stream) {
    const int64_t length = source.stream->Size();
    if (length <= 0 || length > int64_t{1} << 31) return ERR_OPENFONT;
    stream = std::make_unique<FT_StreamRec>();
    std::memset(stream.get(), 0, sizeof(FT_StreamRec));
    stream->size = static_cast<unsigned long>(length);
    stream->descriptor.pointer = source.stream.get();
    stream->read = StreamRead;
    stream->close = StreamClose;
    args.flags = FT_OPEN_STREAM;
    args.stream = stream.get();
  } else {
    if (source.memory.empty()) return ERR_OPENFONT;
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = source.memory.data();
    args.memory_size = static_cast<FT_Long>(source.memory.size());
  }
  FT_Face ftFace = nullptr;
  if (FT_Open_Face(library, &args, source.faceIndex, &ftFace) != 0 || !ftFace) return ERR_OPENFONT;
  auto face = std::make_unique<InbuiltFace>(ftFace, std::move(source.stream), std::move(stream));
  if (!FT_IS_SCALABLE(ftFace)) return ERR_OPENFONT;

  int32_t baseline = 0;
  if (ErrorCode err = face->Size(size, baseline)) return err;
  face->SetUnscaled(size, baseline);

  auto font = std::make_unique<FontRecord>();
  font->name = ftFace->family_name ? ftFace->family_name : "";
  if (!IsPlainStyle(ftFace->style_name)) {
    font->name += ' ';
    font->name += ftFace->style_name;
  }
  font->kind = FontKind::Inbuilt;
  font->size = size;
  font->height = font->unscaledHeight = size;
  font->baseline = font->unscaledBaseline = baseline;
  font->antialias = true;
  font->scalable = true;
  font->face = std::move(face);
  out = std::move(font);
  return ERR_NONE;
}

FT_Face InbuiltFaceOf(const FontRecord& font) {
  if (font.kind != FontKind::Inbuilt || !font.face) return nullptr;
  return static_cast<const InbuiltFace*>(font.face.get())->face();
}

}  // namespace tembrovia::text
