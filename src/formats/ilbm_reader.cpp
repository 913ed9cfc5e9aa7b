// IFF ILBM pictures: 1-8 planes through a colour map (with extra-half-brite and HAM6/HAM8),
// and deep 24/32-plane pictures whose planes hold red, green and blue directly.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/byte_cursor.h"
#include "formats/byte_run1.h"
#include "formats/codecs.h"

namespace tembrovia::formats {
namespace {

// Extra-half-brite fills entries 32-63 with halved copies of 0-31; HAM turns the top two bits of
// each pixel value into a control code.
constexpr uint32_t kCamgExtraHalfBrite = 0x80;
constexpr uint32_t kCamgHam = 0x800;

// Byte j of an entry is bit 7 - j of the index: eight pixels of one plane byte side by side.
const std::array<uint64_t, 256> kExpandBits = [] {
  // Example: index $81 has bits 7 and 0 set, so its entry is $0100000000000001, with byte 0 and
  // byte 7 equal to 1.
  std::array<uint64_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    for (int j = 0; j < 8; ++j)
      if ((b >> (7 - j)) & 1) table[b] |= uint64_t{1} << (8 * j);
  return table;
}();

struct Header {
  uint32_t width = 0, height = 0, planes = 0, masking = 0, compression = 0, transparent = 0;
};

// The pointers point into the caller's data and are only valid while it lives; camg stays 0 unless
// a CAMG chunk of at least 4 bytes comes before BODY.
struct Chunks {
  const uint8_t* bmhd = nullptr;
  const uint8_t* body = nullptr;
  size_t bodySize = 0;
  const uint8_t* cmap = nullptr;
  size_t cmapSize = 0;
  uint32_t camg = 0;
};

bool Is(const uint8_t* id, const char* name) { return std::memcmp(id, name, 4) == 0; }

// Walks the chunks after the 12-byte FORM header and stops at BODY, so chunks after it are never
// seen; a repeated BMHD or CMAP replaces the earlier one.
ErrorCode FindChunks(const uint8_t* data, size_t size, Chunks& chunks) {
  ByteCursor cursor(data, size);
  uint32_t formSize = 0;
  if (!cursor.Skip(4) || !cursor.U32BE(formSize) || !cursor.Skip(4)) return ERR_IMAGEERROR;
  // A FORM size that claims more than the file holds is read up to the file's end.
  const size_t end = static_cast<size_t>(std::min<uint64_t>(size, uint64_t{formSize} + 8));
  while (cursor.Position() + 8 <= end) {
    const uint8_t* id = cursor.Here();
    uint32_t chunkSize = 0;
    // These reads are unchecked because the loop condition already guarantees the eight bytes they
    // take, with end never past size.
    cursor.Skip(4);
    cursor.U32BE(chunkSize);
    const uint8_t* body = cursor.Here();
    // Written as a subtraction so a chunk size near 4 GiB cannot overflow the sum; Position is at
    // most end here.
    if (chunkSize > end - cursor.Position()) {
      return ERR_IMAGEERROR;  // a chunk running past the file
    }
    if (Is(id, "BMHD")) {
      // A BMHD shorter than 20 bytes is rejected before ParseHeader reads from it.
      if (chunkSize < 20) return ERR_IMAGEERROR;
      chunks.bmhd = body;
    } else if (Is(id, "CMAP")) {
      chunks.cmap = body;
      chunks.cmapSize = chunkSize;
    } else if (Is(id, "CAMG")) {
      if (chunkSize >= 4) {
        chunks.camg = (uint32_t{body[0]} << 24) | (uint32_t{body[1]} << 16) |
                      (uint32_t{body[2]} << 8) | body[3];
      }
    } else if (Is(id, "BODY")) {
      chunks.body = body;
      chunks.bodySize = chunkSize;
      // BODY ends the walk: pixel rows are read from it directly, and its size bounds every later
      // row read.
      break;
    }
    // Chunks of odd size are followed by a pad byte.
    const size_t next = cursor.Position() + chunkSize + (chunkSize & 1);
    // Clamping to end lets a final odd chunk with no pad byte still end the loop instead of
    // failing.
    if (!cursor.Seek(std::min(next, end))) return ERR_IMAGEERROR;
  }
  if (chunks.bmhd == nullptr || chunks.body == nullptr) return ERR_IMAGEERROR;
  return ERR_NONE;
}

// Fields are big-endian; bytes 4-7 (origin) and 11 (pad) are skipped.
Header ParseHeader(const uint8_t* b) {
  Header h;
  h.width = (uint32_t{b[0]} << 8) | b[1];
  h.height = (uint32_t{b[2]} << 8) | b[3];
  h.planes = b[8];
  h.masking = b[9];
  h.compression = b[10];
  h.transparent = (uint32_t{b[12]} << 8) | b[13];
  return h;
}

// Eight pixels of up to eight planes starting at `first`, from plane byte `i`: byte j of the
// result is the value of pixel 8i + j.
inline uint64_t GatherPlanes(const uint8_t* row, size_t planeBytes, uint32_t first, uint32_t count, size_t i) {
  uint64_t pixels = 0;
  const uint8_t* p = row + static_cast<size_t>(first) * planeBytes + i;
  // Shifting by k moves plane k into bit k of every pixel byte. Example: plane 0 and plane 1 bytes
  // both $80 make pixel 8i equal 3.
  for (uint32_t k = 0; k < count; ++k, p += planeBytes) pixels |= kExpandBits[*p] << k;
  return pixels;
}

void PlanesToChunky(const uint8_t* row, size_t planeBytes, uint32_t count, uint64_t* chunky) {
  // chunky[i] holds pixels 8i to 8i+7; a mask plane stored after the colour planes is never read,
  // because count stops short of it.
  for (size_t i = 0; i < planeBytes; ++i) chunky[i] = GatherPlanes(row, planeBytes, 0, count, i);
}

// Deep rows: planes 0-7 red, 8-15 green, 16-23 blue.
void DeepRow(const uint8_t* row, size_t planeBytes, uint32_t width, uint32_t* out) {
  // For 32 planes, the planes after 23 are skipped; the last group of a row may be partial, with
  // count below 8.
  for (size_t i = 0; i * 8 < width; ++i) {
    const uint64_t red = GatherPlanes(row, planeBytes, 0, 8, i);
    const uint64_t green = GatherPlanes(row, planeBytes, 8, 8, i);
    const uint64_t blue = GatherPlanes(row, planeBytes, 16, 8, i);
    const uint32_t count = std::min<uint32_t>(8, width - static_cast<uint32_t>(i * 8));
    uint32_t* o = out + i * 8;
#if defined(__SSE2__)
    if (count == 8) {
      // Interleave the bytes into blue, green, red, 0 words, eight pixels at once.
      const __m128i zero = _mm_setzero_si128();
      const __m128i bg = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(blue)),
                                           _mm_cvtsi64_si128(static_cast<long long>(green)));
      const __m128i r0 = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(red)), zero);
      // Little-endian words come out as $00RRGGBB, the same layout the scalar loop below builds.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(bg, r0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi16(bg, r0));
      continue;
    }
#endif
    // Handles the partial last group, and every group when SSE2 is absent.
    for (uint32_t j = 0; j < count; ++j) {
      o[j] = static_cast<uint32_t>((red >> (8 * j)) & 0xFF) << 16 | static_cast<uint32_t>((green >> (8 * j)) & 0xFF) << 8 |
             static_cast<uint32_t>((blue >> (8 * j)) & 0xFF);
    }
  }
}

inline uint8_t PixelByte(const uint64_t* chunky, uint32_t x) {
  // Example: x = 10 reads chunky[1], byte 2.
  return static_cast<uint8_t>(chunky[x >> 3] >> (8 * (x & 7)));
}

void HamRow(const uint64_t* chunky, uint32_t width, bool ham8, const uint32_t* palette, uint32_t* out) {
  const int valueBits = ham8 ? 6 : 4;
  const uint32_t valueMask = (1u << valueBits) - 1;
  const int scale = 8 - valueBits;
  uint32_t r = 0, g = 0, b = 0;  // each row starts from black
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t v = PixelByte(chunky, x);
    // The modify value is shifted up with its low bits left zero: in HAM6, $A becomes $A0.
    const uint32_t component = (v & valueMask) << scale;
    // Code 0 loads a palette colour, 1 sets blue, 2 red, 3 green; the other two components are
    // held from the previous pixel. Example HAM6 $2A: code 2, red becomes $A0.
    switch (v >> valueBits) {
      case 0: {
        const uint32_t c = palette[v & valueMask];
        r = (c >> 16) & 0xFF; g = (c >> 8) & 0xFF; b = c & 0xFF;
        break;
      }
      case 1: b = component; break;
      case 2: r = component; break;
      default: g = component; break;
    }
    out[x] = (r << 16) | (g << 8) | b;
  }
}

}  // namespace

ErrorCode ReadIlbm(const uint8_t* data, size_t size, const LoadOptions& options, LoadedPicture& picture) {
  // Needs the 12-byte FORM, size, ILBM header before FindChunks skips past it.
  if (size < 12 || std::memcmp(data, "FORM", 4) != 0 || std::memcmp(data + 8, "ILBM", 4) != 0) {
    return ERR_LOADPICTURE2;
  }
  Chunks chunks;
  if (ErrorCode error = FindChunks(data, size, chunks)) return error;
  const Header header = ParseHeader(chunks.bmhd);
  const bool deep = header.planes == 24 || header.planes == 32;
  if (header.planes == 0 || (header.planes > 8 && !deep)) return ERR_LOADPICTURE2;
  // Only 0 (stored) and 1 (ByteRun1) are taken.
  if (header.compression > 1) return ERR_LOADPICTURE2;
  if (ErrorCode error = CheckPictureSize(header.width, header.height)) return error;

  // 256 zeroed entries cover every 8-bit plane value, so indices past the CMAP count come out
  // black.
  std::vector<uint32_t> palette(256, 0);
  const bool paletted = !deep;
  const bool ham = paletted && (chunks.camg & kCamgHam) != 0;
  // 7 or 8 planes mean HAM8 with 6-bit values; fewer mean HAM6 with 4-bit values.
  const bool ham8 = ham && header.planes > 6;
  int paletteCount = 0;
  if (paletted) {
    if (chunks.cmap != nullptr) {
      // A trailing partial entry is dropped by the division; more than 256 entries are rejected.
      if (chunks.cmapSize / 3 > 256) return ERR_IMAGEERROR;
      paletteCount = static_cast<int>(chunks.cmapSize / 3);
      for (int i = 0; i < paletteCount; ++i) {
        const uint8_t* c = chunks.cmap + 3 * i;
        palette[i] = (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
      }
    } else {
      // No colour map: a grey ramp over the plane values.
      paletteCount = 1 << header.planes;
      for (int i = 0; i < paletteCount; ++i) {
        const uint32_t grey = paletteCount > 1 ? static_cast<uint32_t>(i * 255 / (paletteCount - 1)) : 0;
        palette[i] = grey * 0x010101;
      }
    }
    if ((chunks.camg & kCamgExtraHalfBrite) != 0 && !ham) {
      // The mask clears the bit each channel gets from the one above: $FF8001 becomes $7F4000.
      for (int i = 0; i < 32; ++i) palette[32 + i] = (palette[i] >> 1) & 0x7F7F7F;
      paletteCount = std::max(paletteCount, 64);
    }
  }

  int64_t key = -1;
  if (options.transparency && paletted && !ham) {
    // In single-plane pictures, colour 0 is the key.
    if (header.planes == 1) {
      key = palette[0];
    } else if (header.masking == 2) {
      const int limit = std::min(paletteCount, 1 << header.planes);
      if (static_cast<int>(header.transparent) >= limit) return ERR_IMAGEERROR;
      const int index = static_cast<int>(header.transparent);
      // The entry is replaced so no other index within limit shares the key colour, and only
      // pixels of this index match it.
      palette[index] = UniqueKeyColour(palette.data(), limit, index);
      key = palette[index];
    }
  }

  LoadedPicture result;
  if (ErrorCode error = CreatePicturePixels(header.width, header.height, result)) return error;
  // Each plane row is padded to whole 16-bit words: width 10 gives 2 bytes, width 17 gives 4.
  const size_t planeBytes = ((header.width + 15) / 16) * 2;
  // Masking 1 stores a mask plane after the colour planes of each row; it is counted here only so
  // rows stay aligned.
  const uint32_t storedPlanes = header.planes + (header.masking == 1 ? 1 : 0);
  const size_t rowBytes = planeBytes * storedPlanes;
  std::vector<uint8_t> rowBuffer;
  std::vector<uint64_t> chunky;
  try {
    rowBuffer.resize(rowBytes);
    chunky.resize(planeBytes);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }

  size_t position = 0;
  for (uint32_t y = 0; y < header.height; ++y) {
    const uint8_t* row;
    if (header.compression == 1) {
      // position carries across rows, so each call continues where the previous row's data ended.
      if (!UnpackByteRun1(chunks.body, chunks.bodySize, &position, rowBuffer.data(), rowBytes)) {
        return ERR_IMAGEERROR;
      }
      row = rowBuffer.data();
    } else {
      // position never passes bodySize, so this subtraction cannot wrap.
      if (rowBytes > chunks.bodySize - position) return ERR_IMAGEERROR;
      row = chunks.body + position;
      position += rowBytes;
    }
    uint32_t* out = result.pixels->Row(static_cast<int32_t>(y));
    if (deep) {
      DeepRow(row, planeBytes, header.width, out);
    } else {
      PlanesToChunky(row, planeBytes, header.planes, chunky.data());
      if (ham) {
        HamRow(chunky.data(), header.width, ham8, palette.data(), out);
      } else {
        // Plane values index the 256-entry palette directly.
        for (uint32_t x = 0; x < header.width; ++x) out[x] = palette[PixelByte(chunky.data(), x)];
      }
    }
  }

  // -1 means no key colour.
  result.keyColour = key;
  if (paletted) result.palette = std::move(palette);
  result.format = ImageFormat::Ilbm;
  // picture is only assigned here, so every error return leaves it unchanged.
  picture = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::formats
