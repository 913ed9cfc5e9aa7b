/*
 * Per-pixel colour operations on pixel buffers and their mask and alpha planes, plus single-pixel
 * reads and writes, a flood fill and size checks. ForEachPixel applies a word-to-word function
 * over every pixel, and most colour operations are built on it. Channel and Pack split and join
 * the three colour bytes; Pack leaves the top byte 0. ReadBitmapPixel, WriteBitmapPixel and
 * FloodFill go through CheckInside before touching any pixel.
 */
#include "gfx/brush/brush_pixels.h"

#include <algorithm>
#include <new>
#include <vector>

namespace tembrovia::gfx {
namespace {

// The three colour bytes; the top byte of a word is left out of every colour comparison.
constexpr uint32_t kRgb = 0xFFFFFF;

// Visits rows top to bottom and only the first `width` words of each row.
template <class F>
void ForEachPixel(PixelBuffer& buffer, F&& f) {
  for (int32_t y = 0; y < buffer.height; ++y) {
    uint32_t* row = buffer.Row(y);
    for (int32_t x = 0; x < buffer.width; ++x) row[x] = f(row[x]);
  }
}

int32_t Channel(uint32_t rgb, int shift) { return static_cast<int32_t>((rgb >> shift) & 0xFF); }

uint32_t Pack(int32_t r, int32_t g, int32_t b) {
  return (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

}  // namespace

void TintPixels(PixelBuffer& buffer, uint32_t tint, int32_t level) {
  // Example: c = 100, tint = 200, level 128 gives 100 + (100 * 128 >> 8) = 150; a negative
  // difference shifts towards the lower value, 200 towards 100 also giving 150.
  const int32_t a = std::clamp(level, 0, 255);
  ForEachPixel(buffer, [&](uint32_t p) {
    auto mix = [&](int shift) {
      const int32_t c = Channel(p, shift);
      return c + (((Channel(tint, shift) - c) * a) >> 8);
    };
    return Pack(mix(16), mix(8), mix(0));
  });
}

void MixPixels(PixelBuffer& first, const PixelBuffer& second, const MaskPlane* mask2,
               int32_t level) {
  const int32_t w = std::min(first.width, second.width);
  const int32_t h = std::min(first.height, second.height);
  // level 0 keeps almost all of `first`; level 255 makes keep 0, so `first` takes `second`'s
  // colour outright.
  const int32_t keep = 255 - std::clamp(level, 0, 255);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = first.Row(y);
    const uint32_t* other = second.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      // The mask is read at the same (x, y), since both pictures are aligned at their top-left
      // corner; unmasked pixels are left as they are.
      if (mask2 && !mask2->Get(x, y)) continue;
      auto mix = [&](int shift) {
        const int32_t c1 = Channel(row[x], shift), c2 = Channel(other[x], shift);
        return c2 + (((c1 - c2) * keep) >> 8);
      };
      row[x] = Pack(mix(16), mix(8), mix(0));
    }
  }
}

uint32_t GrayOf(uint32_t rgb) {
  // The weights sum to 1000, so white stays 255; the result repeats one grey byte in all three
  // channels with a top byte of 0.
  const uint32_t g = (Channel(rgb, 16) * 299u + Channel(rgb, 8) * 587u + Channel(rgb, 0) * 114u) / 1000u;
  return (g << 16) | (g << 8) | g;
}

void GrayPixels(PixelBuffer& buffer) { ForEachPixel(buffer, GrayOf); }

void ReplacePixelColors(PixelBuffer& buffer, std::span<const uint32_t> pairs) {
  // An odd last entry has no partner and is ignored.
  const size_t n = pairs.size() / 2;
  if (n == 0) return;
  ForEachPixel(buffer, [&](uint32_t p) {
    for (size_t i = 0; i < n; ++i) {
      // With pairs (A, B), (B, C) a pixel of A ends as C; only replaced pixels lose their top
      // byte.
      if ((p & kRgb) == (pairs[2 * i] & kRgb)) p = pairs[2 * i + 1] & kRgb;
    }
    return p;
  });
}

void InvertPixels(PixelBuffer& buffer) {
  // The top byte is inverted as well.
  ForEachPixel(buffer, [](uint32_t p) { return ~p; });
}

void InvertMaskPlane(MaskPlane& mask) {
  for (int32_t y = 0; y < mask.height; ++y) {
    uint8_t* row = mask.Row(y);
    // Padding bits past the width are inverted with the rest.
    for (int32_t i = 0; i < mask.bytesPerRow; ++i) row[i] = static_cast<uint8_t>(~row[i]);
  }
}

void InvertAlphaPlane(AlphaPlane& alpha) {
  for (int32_t y = 0; y < alpha.height; ++y) {
    uint8_t* row = alpha.Row(y);
    for (int32_t i = 0; i < alpha.bytesPerRow; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
  }
}

ErrorCode CheckInside(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Negative coordinates are tested first, so (-1, width) reports ERR_NEGCOORDS.
  if (x < 0 || y < 0) return ERR_NEGCOORDS;
  if (x >= width || y >= height) return ERR_COORDSRANGE;
  return ERR_NONE;
}

PixelRead ReadBitmapPixel(const Bitmap& bitmap, int32_t x, int32_t y) {
  PixelRead read;
  if (!bitmap.pixels || CheckInside(x, y, bitmap.Width(), bitmap.Height()) != ERR_NONE) {
    return read;
  }
  // The top byte is masked off, so the colour is 0..0xFFFFFF and -1 stays free for "outside".
  read.color = bitmap.pixels->At(x, y) & kRgb;
  // With both planes present, the mask is the one read.
  if (bitmap.mask) {
    read.transparency = bitmap.mask->Get(x, y) ? 1 : 0;
  } else if (bitmap.alpha) {
    read.transparency = bitmap.alpha->Row(y)[x];
  }
  return read;
}

ErrorCode WriteBitmapPixel(Bitmap& bitmap, int32_t x, int32_t y, uint32_t color,
                           int32_t transparency) {
  if (!bitmap.pixels) return ERR_LOCKBMAP;
  if (ErrorCode e = CheckInside(x, y, bitmap.Width(), bitmap.Height())) return e;
  bitmap.pixels->At(x, y) = color & kRgb;
  // With both planes present, both are written.
  if (transparency != -1) {
    if (bitmap.mask) bitmap.mask->Set(x, y, transparency != 0);
    if (bitmap.alpha) bitmap.alpha->Row(y)[x] = static_cast<uint8_t>(transparency & 0xFF);
  }
  return ERR_NONE;
}

ErrorCode FloodFill(PixelBuffer& buffer, int32_t x, int32_t y, uint32_t border, uint32_t fill) {
  if (ErrorCode e = CheckInside(x, y, buffer.width, buffer.height)) return e;
  border &= kRgb;
  fill &= kRgb;
  const uint32_t start = buffer.At(x, y) & kRgb;
  // Nothing is filled, not even the start pixel.
  if (start == border) return ERR_NONE;
  // A span reaches over everything but the border colour; a new span starts only on a pixel
  // that is neither border nor fill colour, so every span turns at least its seed and no
  // pixel seeds twice.
  auto passable = [&](const uint32_t* row, int32_t i) { return (row[i] & kRgb) != border; };
  // The `first` flag below lets the start seed run even when its pixel already has the fill
  // colour, which open rejects.
  auto open = [&](const uint32_t* row, int32_t i) {
    const uint32_t c = row[i] & kRgb;
    return c != border && c != fill;
  };
  bool first = true;
  struct Seed {
    int32_t x, y;
  };
  std::vector<Seed> stack;
  try {
    stack.push_back({x, y});
    while (!stack.empty()) {
      const Seed s = stack.back();
      stack.pop_back();
      uint32_t* row = buffer.Row(s.y);
      // A seed may have been covered by another span after it was pushed; such seeds are skipped.
      if (!first && !open(row, s.x)) continue;
      first = false;
      int32_t left = s.x, right = s.x;
      while (left > 0 && passable(row, left - 1)) --left;
      while (right + 1 < buffer.width && passable(row, right + 1)) ++right;
      // Only the colour bytes change; the top byte of each filled word is kept.
      for (int32_t i = left; i <= right; ++i) row[i] = (row[i] & ~kRgb) | fill;
      for (int32_t ny : {s.y - 1, s.y + 1}) {
        if (ny < 0 || ny >= buffer.height) continue;
        const uint32_t* next = buffer.Row(ny);
        bool inRun = false;
        // One seed per run of open pixels above and below the span, pushed at the run's left end.
        for (int32_t i = left; i <= right; ++i) {
          const bool o = open(next, i);
          if (o && !inRun) stack.push_back({i, ny});
          inRun = o;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Pixels filled before the stack failed stay filled.
    return ERR_MEM;
  }
  return ERR_NONE;
}

ErrorCode CheckArraySize(int64_t width, int64_t height, int64_t entries) {
  if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
  // The inputs are 64-bit, so 65536 * 65536 * 4 cannot overflow; the dimension test comes first,
  // then the caps, then the table size.
  if (width > (int64_t{1} << 16) || height > (int64_t{1} << 16) ||
      width * height * 4 > kMaxPlaneBytes) {
    return ERR_MEM;
  }
  if (entries < width * height) return ERR_WRONGUSAGE;
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
