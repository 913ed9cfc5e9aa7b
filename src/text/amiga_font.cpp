/*
 * Reads Amiga disk fonts into glyph images: ParseAmigaContents lists the sizes in a contents file,
 * FindAmigaSize picks one, and ParseAmigaFontFile turns that size's file into an AmigaFontData
 * whose offsets are checked against the file through Segment. For colour-styled fonts
 * ReadColorPlanes merges the bit planes into one RGB image. MakeAmigaFont wraps the data in a
 * FontRecord whose AmigaFace renders every glyph once at construction and afterwards only returns
 * pointers into that vector. OpenAmigaFont chains these steps from a path, and MakeTopazFont feeds
 * a built-in table through the same MakeAmigaFont step.
 */
#include "text/amiga_font.h"

#include <cstring>

#include "files/byte_order.h"
#include "files/file_stream.h"

namespace tembrovia::text {
namespace {

constexpr size_t kContentsEntrySize = 260;
constexpr size_t kSegmentStart = 32;   // segment data begins after the hunk header
constexpr size_t kTextFontStart = 110;
constexpr size_t kColorFontEnd = 186;  // last byte of the colour fields + 1
// Both the contents file and the bitmap file are refused by ReadFontFile above 16 MiB.
constexpr int64_t kMaxFontFileBytes = int64_t{16} << 20;
constexpr int32_t kMaxYSize = 2048;
// Real fonts are far smaller; these bounds keep a hostile header from asking for gigabytes.
constexpr uint64_t kMaxGlyphPixels = uint64_t{1} << 22;  // all glyphs together
constexpr uint64_t kMaxColorPixels = uint64_t{1} << 22;

// A bounds-checked view of the segment: offsets are relative to the segment data.
class Segment {
 public:
  explicit Segment(std::span<const uint8_t> file) : file_(file) {}
  // True when `length` bytes at segment offset `pointer` lie inside the file.
  bool Has(uint64_t pointer, uint64_t length) const {
    // Done in 64 bits and tested as length <= size - start, so nothing wraps; for a 100-byte file,
    // pointer 60 and length 10 give start 92, and 10 <= 8 fails.
    const uint64_t start = pointer + kSegmentStart;
    return start <= file_.size() && length <= file_.size() - start;
  }
  const uint8_t* At(uint64_t pointer) const { return file_.data() + kSegmentStart + pointer; }

 private:
  std::span<const uint8_t> file_;
};

std::vector<int16_t> ReadWordTable(const Segment& seg, uint32_t pointer, size_t count, bool& ok) {
  std::vector<int16_t> table;
  // A zero pointer means the table is absent: the result is empty and ok is left alone, so callers
  // can share one flag across several tables.
  if (pointer == 0) return table;
  if (!seg.Has(pointer, uint64_t{count} * 2)) {
    ok = false;
    return table;
  }
  table.resize(count);
  for (size_t i = 0; i < count; ++i) table[i] = static_cast<int16_t>(LoadBE16(seg.At(pointer) + i * 2));
  return table;
}

// Builds the colour image from the selected planes; false when a table or plane is outside.
bool ReadColorPlanes(std::span<const uint8_t> file, const Segment& seg, AmigaFontData& font) {
  if (file.size() < kColorFontEnd) return false;
  const uint8_t* p = file.data() + 142;
  // At most eight planes are read, which keeps every plane bit inside a uint8_t index and the
  // plane pointers at p + 12 … p + 43, inside the kColorFontEnd check.
  const int depth = std::min<int>(p[2], 8);
  const uint8_t planePick = p[6];
  const uint32_t colorTable = LoadBE32(p + 8);
  if (!seg.Has(colorTable, 8)) return false;
  const uint16_t count = LoadBE16(seg.At(colorTable) + 2);
  const uint32_t colorPointer = LoadBE32(seg.At(colorTable) + 4);
  if (!seg.Has(colorPointer, uint64_t{count} * 2)) return false;
  std::vector<uint32_t> palette(count);
  for (size_t i = 0; i < count; ++i) {
    const uint16_t rgb = LoadBE16(seg.At(colorPointer) + i * 2);
    const uint32_t r = (rgb >> 8) & 15, g = (rgb >> 4) & 15, b = rgb & 15;
    // Each 4-bit channel is scaled by 0x11 to 8 bits, so 0x0F84 becomes 0xFF8844.
    palette[i] = (r * 0x11) << 16 | (g * 0x11) << 8 | (b * 0x11);
  }
  // Palette entry 0 is the transparent key, so index-0 pixels read as off in AmigaFace::Build.
  if (!palette.empty()) palette[0] = kAmigaColorKey;

  const size_t planeBytes = static_cast<size_t>(font.modulo) * font.ysize;
  // The merged image has 8 pixels per plane byte; bounding it here stops a huge modulo times ysize
  // from allocating.
  if (uint64_t{planeBytes} * 8 > kMaxColorPixels) return false;
  std::vector<uint8_t> index(planeBytes * 8, 0);
  for (int plane = 0; plane < depth; ++plane) {
    if (!(planePick & (1u << plane))) continue;
    const uint32_t pointer = LoadBE32(p + 12 + plane * 4);
    if (!seg.Has(pointer, planeBytes)) return false;
    const uint8_t* bits = seg.At(pointer);
    for (size_t i = 0; i < planeBytes * 8; ++i) {
      // Bits are taken most significant first: pixel 10 is bit 5 of byte 1.
      if ((bits[i >> 3] >> (7 - (i & 7))) & 1) index[i] |= static_cast<uint8_t>(1u << plane);
    }
  }
  font.colorImage.resize(index.size());
  for (size_t i = 0; i < index.size(); ++i) {
    // Indexes past the palette, including every pixel when count is 0, become transparent.
    font.colorImage[i] = index[i] < palette.size() ? palette[index[i]] : kAmigaColorKey;
  }
  return true;
}

class AmigaFace final : public FontFace {
 public:
  // All glyphs are built here, so Glyph never allocates and its pointers stay valid for the face's
  // lifetime.
  explicit AmigaFace(AmigaFontData data) : data_(std::move(data)) {
    const size_t count = data_.charloc.size();
    glyphs_.resize(count);
    for (size_t i = 0; i < count; ++i) glyphs_[i] = Build(i);
  }

  const GlyphImage* Glyph(uint32_t codepoint, bool) override {
    // charloc has one entry past hichar - lochar, and that last glyph is returned for codepoints
    // outside the range.
    size_t index = glyphs_.size() - 1;  // the glyph for undefined characters
    if (codepoint >= data_.lochar && codepoint <= data_.hichar) {
      index = codepoint - data_.lochar;
      // A zero-width entry also falls back to the last glyph, but only when there is no charspace
      // table to give it an advance.
      if ((data_.charloc[index] & 0xFFFF) == 0 && data_.charspace.empty()) {
        index = glyphs_.size() - 1;
      }
    }
    return &glyphs_[index];
  }

 private:
  GlyphImage Build(size_t i) const {
    GlyphImage g;
    const uint32_t bitOffset = data_.charloc[i] >> 16;
    const int32_t width = static_cast<int32_t>(data_.charloc[i] & 0xFFFF);
    g.width = width;
    g.height = data_.ysize;
    // Rows are padded to whole bytes: width 10 gives pitch 2.
    g.pitch = (width + 7) / 8;
    g.offsetX = data_.charkern.empty() ? 0 : data_.charkern[i];
    g.offsetY = 0;
    g.advance = data_.charspace.empty() ? data_.xsize : data_.charspace[i];
    const bool color = !data_.colorImage.empty();
    g.format = color ? GlyphImage::Format::Color : GlyphImage::Format::Mono;
    g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
    if (color) g.colors.assign(static_cast<size_t>(width) * g.height, 0);
    // colorImage is as wide as the bitmap row in pixels, so the glyph's bit offset indexes it
    // directly.
    const size_t imageWidth = static_cast<size_t>(data_.modulo) * 8;
    for (int32_t y = 0; y < g.height; ++y) {
      const uint8_t* row = data_.bitmap.data() + static_cast<size_t>(y) * data_.modulo;
      for (int32_t x = 0; x < width; ++x) {
        const size_t bit = bitOffset + static_cast<size_t>(x);
        bool on;
        if (color) {
          const uint32_t rgb = data_.colorImage[static_cast<size_t>(y) * imageWidth + bit];
          g.colors[static_cast<size_t>(y) * width + x] = rgb;
          on = rgb != kAmigaColorKey;
        } else {
          // ParseAmigaFontFile has already checked that bitOffset + width fits in modulo * 8 bits,
          // so this byte lies inside the row.
          on = (row[bit >> 3] >> (7 - (bit & 7))) & 1;
        }
        if (on) g.bits[static_cast<size_t>(y) * g.pitch + (x >> 3)] |= static_cast<uint8_t>(0x80u >> (x & 7));
      }
    }
    return g;
  }

  AmigaFontData data_;
  std::vector<GlyphImage> glyphs_;
};

}  // namespace

std::optional<AmigaContents> ParseAmigaContents(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  AmigaContents contents;
  contents.id = LoadBE16(bytes.data());
  if (contents.id == kAmigaContentsIdOutline) return contents;
  if (contents.id != kAmigaContentsId && contents.id != kAmigaContentsIdColor) return std::nullopt;
  const size_t count = LoadBE16(bytes.data() + 2);
  // Each entry takes 260 bytes after the 4-byte header; a 1044-byte file allows at most 4.
  if (count > (bytes.size() - 4) / kContentsEntrySize) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = bytes.data() + 4 + i * kContentsEntrySize;
    AmigaContentsEntry entry;
    // The name field is 256 bytes, ended by the first NUL or, without one, all 256 bytes.
    const void* nul = std::memchr(e, 0, 256);
    entry.name.assign(reinterpret_cast<const char*>(e),
                      nul ? static_cast<const uint8_t*>(nul) - e : 256);
    entry.ysize = LoadBE16(e + 256);
    entry.style = e[258];
    entry.flags = e[259];
    contents.entries.push_back(std::move(entry));
  }
  return contents;
}

const AmigaContentsEntry* FindAmigaSize(const AmigaContents& contents, int32_t size) {
  for (const AmigaContentsEntry& e : contents.entries) {
    // A "::incomplete" entry is skipped even when its size matches.
    if (e.ysize == size && e.name != "::incomplete") return &e;
  }
  return nullptr;
}

std::optional<AmigaFontData> ParseAmigaFontFile(std::span<const uint8_t> bytes) {
  if (bytes.size() < 142 || LoadBE16(bytes.data() + 50) != 0x0F80) return std::nullopt;
  const uint8_t* t = bytes.data() + kTextFontStart;
  AmigaFontData font;
  font.ysize = LoadBE16(t);
  font.style = t[2];
  font.flags = t[3];
  font.xsize = LoadBE16(t + 4);
  font.baseline = LoadBE16(t + 6);
  font.lochar = t[12];
  font.hichar = t[13];
  const uint32_t chardata = LoadBE32(t + 14);
  font.modulo = LoadBE16(t + 18);
  const uint32_t charloc = LoadBE32(t + 20);
  const uint32_t charspace = LoadBE32(t + 24);
  const uint32_t charkern = LoadBE32(t + 28);
  if (font.ysize < 1 || font.ysize > kMaxYSize || font.lochar > font.hichar) return std::nullopt;

  const Segment seg(bytes);
  // One entry per character plus the fallback glyph: lochar 32 and hichar 255 give 225.
  const size_t count = static_cast<size_t>(font.hichar - font.lochar) + 2;
  const uint64_t bitmapBytes = uint64_t{static_cast<uint32_t>(font.modulo)} * font.ysize;
  if (!seg.Has(chardata, bitmapBytes) || !seg.Has(charloc, uint64_t{count} * 4)) return std::nullopt;
  font.bitmap.assign(seg.At(chardata), seg.At(chardata) + bitmapBytes);
  font.charloc.resize(count);
  const uint64_t rowBits = uint64_t{static_cast<uint32_t>(font.modulo)} * 8;
  uint64_t glyphPixels = 0;
  for (size_t i = 0; i < count; ++i) {
    font.charloc[i] = LoadBE32(seg.At(charloc) + i * 4);
    // Every glyph's columns must lie inside a bitmap row.
    if (uint64_t{font.charloc[i] >> 16} + (font.charloc[i] & 0xFFFF) > rowBits) return std::nullopt;
    // Summed over all glyphs, including zero-width ones, so kMaxGlyphPixels bounds what
    // AmigaFace's constructor allocates.
    glyphPixels += uint64_t{font.charloc[i] & 0xFFFF} * font.ysize;
  }
  if (glyphPixels > kMaxGlyphPixels) return std::nullopt;
  bool ok = true;
  // Both tables write into the same flag, so a bad pointer in either one fails the parse.
  font.charspace = ReadWordTable(seg, charspace, count, ok);
  font.charkern = ReadWordTable(seg, charkern, count, ok);
  if (!ok) return std::nullopt;
  // Only the style bit decides whether colour planes are required; a colour font whose planes do
  // not fit is rejected outright.
  if ((font.style & kAmigaStyleColorFont) && !ReadColorPlanes(bytes, seg, font)) return std::nullopt;
  return font;
}

std::unique_ptr<FontRecord> MakeAmigaFont(AmigaFontData data, std::string name, int32_t size) {
  auto font = std::make_unique<FontRecord>();
  font->name = std::move(name);
  font->kind = data.colorImage.empty() ? FontKind::Amiga : FontKind::AmigaColor;
  font->size = size;
  font->height = font->unscaledHeight = data.ysize;
  font->baseline = font->unscaledBaseline = data.baseline;
  font->face = std::make_unique<AmigaFace>(std::move(data));
  return font;
}

std::optional<std::vector<uint8_t>> ReadFontFile(std::string_view path, int64_t limit) {
  auto stream = FileStream::Open(path, OpenMode::Read);
  if (!stream) return std::nullopt;
  const int64_t size = stream->Size();
  // The whole file is read at once, so the size limit is checked before the buffer is allocated.
  if (size < 0 || size > limit) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // A short read counts as failure instead of returning a truncated font.
  if (stream->Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
}

ErrorCode OpenAmigaFont(const std::string& contentsPath, std::string name, int32_t size,
                        std::unique_ptr<FontRecord>& out) {
  out.reset();
  if (size <= 0) return ERR_WRONGUSAGE;
  auto contentsBytes = ReadFontFile(contentsPath, kMaxFontFileBytes);
  if (!contentsBytes) return ERR_OPENFONT;
  auto contents = ParseAmigaContents(*contentsBytes);
  if (!contents || contents->id == kAmigaContentsIdOutline) return ERR_OPENFONT;
  const AmigaContentsEntry* entry = FindAmigaSize(*contents, size);
  if (!entry) return ERR_OPENFONT;
  // Entry names are relative to the contents file's folder: "fonts/a.font" gives "fonts/", and a
  // path without '/' uses the name unchanged.
  const size_t slash = contentsPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : contentsPath.substr(0, slash + 1);
  auto fontBytes = ReadFontFile(folder + entry->name, kMaxFontFileBytes);
  if (!fontBytes) return ERR_OPENFONT;
  auto data = ParseAmigaFontFile(*fontBytes);
  if (!data) return ERR_OPENFONT;
  out = MakeAmigaFont(std::move(*data), std::move(name), size);
  return ERR_NONE;
}

std::unique_ptr<FontRecord> MakeTopazFont() {
  static constexpr uint8_t kGlyphs[224][8] = {
#include "text/topaz_glyphs.inc"
  };
  // Laid out as a disk font would be: one bitmap row of all glyphs side by side, then an
  // outlined box for undefined characters.
  AmigaFontData data;
  data.ysize = 8;
  data.xsize = 8;
  data.baseline = 6;
  data.lochar = 32;
  data.hichar = 255;
  // 224 glyph bytes (codepoints 32 to 255) plus one byte for the box.
  data.modulo = 225;
  data.bitmap.assign(static_cast<size_t>(data.modulo) * 8, 0);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t c = 0; c < 224; ++c) data.bitmap[y * data.modulo + c] = kGlyphs[c][y];
    data.bitmap[y * data.modulo + 224] = (y == 0 || y == 6) ? 0x7E : (y < 6 ? 0x42 : 0);
  }
  // Glyph i sits at bit i * 8 with width 8; entry 224 is the box at byte 224, used as the fallback
  // glyph.
  for (uint32_t i = 0; i < 225; ++i) data.charloc.push_back((i * 8) << 16 | 8);
  return MakeAmigaFont(std::move(data), "topaz", 8);
}

}  // namespace tembrovia::text
