// Every bitmap operation with hostile coordinates, sizes, modes and matrices on small
// pictures: nothing may read or write outside the planes, and what succeeds has the size it
// promises.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "gfx/bitmap/argb.h"
#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/planes.h"
#include "gfx/bitmap/scale.h"
#include "gfx/bitmap/transform.h"

namespace tembrovia::gfx {
namespace {

// Mostly near the pictures, sometimes anywhere in 32 bits.
int32_t Coordinate(FuzzedDataProvider& in) {
  // Once the input is used up, the provider returns the low end of each range: ConsumeBool gives
  // false and this returns INT32_MIN, so an exhausted input still drives the operations with an
  // extreme coordinate.
  return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-50, 50)
                          : in.ConsumeIntegral<int32_t>();
}

// Each of NaN, infinity, 1e300 and zero comes one time in eight, and a finite value in [-6, 6] the
// other half, so most matrices are usable while degenerate ones stay common.
double Entry(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return 1e300;
    case 3: return 0;
    default: return in.ConsumeFloatingPointInRange(-6.0, 6.0);
  }
}

// Sizes of 1 to 40 keep each operation cheap. The pixels, the mask bits and the alpha bytes all
// come from the input, so every plane starts with arbitrary content.
Bitmap Picture(FuzzedDataProvider& in) {
  Bitmap b;
  const int32_t w = in.ConsumeIntegralInRange(1, 40), h = in.ConsumeIntegralInRange(1, 40);
  // A size in this range is expected to be created; a failure here is treated as a finding rather
  // than a skipped input.
  if (CreatePixelBuffer(w, h, b.pixels) != ERR_NONE) std::abort();
  for (int32_t i = 0; i < b.pixels->PixelsPerRow() * (h + 1); ++i) {
    b.pixels->pixels[i] = in.ConsumeIntegral<uint32_t>();
  }
  CreateMaskPlane(w, h, false, b.mask);
  CreateAlphaPlane(w, h, false, b.alpha);
  // Both loops fill whole rows by bytesPerRow, including any padding bytes past the width.
  for (int32_t i = 0; i < b.mask->bytesPerRow * h; ++i) b.mask->bits[i] = in.ConsumeIntegral<uint8_t>();
  for (int32_t i = 0; i < b.alpha->bytesPerRow * h; ++i) b.alpha->bytes[i] = in.ConsumeIntegral<uint8_t>();
  return b;
}

// Turns a failed promise into an abort, which the fuzzer records as a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Six coordinates and one mode are read before the case is chosen, so every case gets the same
// kind of arguments. The mode, from -1 to 9, is reused as a MaskMode, as a CoverageMode or as a
// plain int, so negative modes reach each primitive. Picture a is read from and b is written to,
// so later operations see what earlier ones left in b.
void Operation(FuzzedDataProvider& in, Bitmap& a, Bitmap& b) {
  const int32_t sx = Coordinate(in), sy = Coordinate(in), dx = Coordinate(in), dy = Coordinate(in);
  const int32_t w = Coordinate(in), h = Coordinate(in);
  const int32_t mode = in.ConsumeIntegralInRange(-1, 9);
  const MaskMode mask_mode = static_cast<MaskMode>(mode);
  switch (in.ConsumeIntegralInRange(0, 17)) {
    case 0: BltBitMap(*a.pixels, sx, sy, b.pixels.get(), dx, dy, w, h); break;
    case 1: BltMask(*a.pixels, sx, sy, b.pixels.get(), dx, dy, w, h, *a.mask); break;
    case 2: BltTemplate({a.mask->bits, a.mask->bytesPerRow, a.mask->width, a.mask->height}, sx, sy,
                        b.pixels.get(), dx, dy, w, h, 7);
      break;
    case 3: FillRectangle(*b.pixels, dx, dy, w, h, 9); break;
    case 4: BltAlphaBitmap(*a.pixels, sx, sy, b.pixels.get(), dx, dy, w, h, *a.alpha); break;
    case 5: CopyThroughAlpha(*a.pixels, sx, sy, *b.pixels, dx, dy, w, h, *a.alpha); break;
    case 6: {
      // The map covers the rectangle as asked; the primitive cuts it to the destination.
      const int32_t mw = in.ConsumeIntegralInRange(0, 48), mh = in.ConsumeIntegralInRange(0, 48);
      // The extra element keeps data() pointing at storage even when mw or mh is zero. Each vector
      // holds one repeated value.
      std::vector<uint8_t> bytes(size_t(mw) * mh + 1, uint8_t(in.ConsumeIntegral<uint8_t>()));
      std::vector<uint16_t> words(size_t(mw) * mh + 1, in.ConsumeIntegral<uint16_t>());
      std::vector<uint32_t> colours(size_t(mw) * mh + 1, 0x123456);
      const bool array = in.ConsumeBool();
      // A flag chooses between a per-pixel colour array and the single colour 0xABCDEF, and the
      // alpha destination is given only half the time.
      BltAlphaChannel({bytes.data(), words.data(), mw}, {0xABCDEF, array ? colours.data() : nullptr, mw},
                      b.pixels.get(), in.ConsumeBool() ? b.alpha.get() : nullptr, dx, dy, mw, mh,
                      static_cast<CoverageMode>(mode), Coordinate(in));
      break;
    }
    case 7: BltMaskPlane(*a.mask, sx, sy, *b.mask, dx, dy, w, h, mask_mode); break;
    case 8: FillMaskRectangle(*b.mask, dx, dy, w, h, mask_mode); break;
    case 9: WriteMaskPixel(*b.mask, dx, dy, mask_mode); ReadMaskPixel(*b.mask, sx, sy); break;
    case 10: BltAlphaPlane(*a.alpha, sx, sy, *b.alpha, dx, dy, w, h, mode, Coordinate(in)); break;
    case 11: FillAlphaRectangle(*b.alpha, dx, dy, w, h, 3); break;
    case 12:
      MaskToAlpha(*a.mask, sx, sy, *b.alpha, dx, dy, w, h, 5);
      MaskToAlphaBothWays(*a.mask, sx, sy, *b.alpha, dx, dy, w, h, 6);
      AlphaToMask(*a.alpha, sx, sy, *b.mask, dx, dy, w, h, mask_mode);
      break;
    case 13: ScaleAlpha(*a.alpha, *b.alpha, Coordinate(in)); ReadPixel(*a.pixels, sx, sy); break;
    case 14: {
      std::vector<uint32_t> words;
      Check(ExportARGB(*a.pixels, in.ConsumeBool() ? a.mask.get() : nullptr,
                       in.ConsumeBool() ? a.alpha.get() : nullptr, 1, in.ConsumeBool(),
                       words) == ERR_NONE);
      Bitmap back;
      // Only a prefix of the exported words is imported, of random length from zero to all, with a
      // width and height that need not match it. The import must reject data too short for its
      // size, and any success must have exactly the requested size.
      if (ImportARGB(std::span(words).first(in.ConsumeIntegralInRange<size_t>(0, words.size())),
                     w, h, Coordinate(in), in.ConsumeBool() ? -1 : 0x123456, back) == ERR_NONE) {
        Check(back.Width() == w && back.Height() == h);
      }
      break;
    }
    case 15:
    // Two labels give scaling twice the weight of the other cases.
    case 16: {
      const ScaleSource src{a.pixels.get(), in.ConsumeBool() ? a.mask.get() : nullptr,
                            in.ConsumeBool() ? a.alpha.get() : nullptr, sx, sy, w, h};
      const int32_t tw = in.ConsumeIntegralInRange(-2, 300), th = in.ConsumeIntegralInRange(-2, 300);
      const bool smooth = in.ConsumeBool();
      Bitmap out;
      if (ScaleBitmap(src, tw, th, smooth, out) == ERR_NONE) {
        Check(out.Width() == tw && out.Height() == th);
        // A scaled copy carries a mask or alpha plane exactly when the source had one.
        Check(!src.mask == !out.mask && !src.alpha == !out.alpha);
      }
      ScaleBitmapInto(src, tw, th, smooth, *b.pixels);
      break;
    }
    case 17: {
      const ScaleSource src{a.pixels.get(), in.ConsumeBool() ? a.mask.get() : nullptr,
                            in.ConsumeBool() ? a.alpha.get() : nullptr, sx, sy, w, h};
      const Matrix2 m{Entry(in), Entry(in), Entry(in), Entry(in)};
      Bitmap out;
      if (TransformBitmap(src, m, in.ConsumeBool(), out) == ERR_NONE) {
        Check(out.Width() >= 1 && out.Height() >= 1);
        // The result keeps alpha exactly when the source had it, and has a mask exactly when the
        // source had no alpha.
        Check(!src.alpha == !out.alpha && !out.mask == !!src.alpha);
      }
      break;
    }
  }
}

}  // namespace
}  // namespace tembrovia::gfx

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tembrovia::gfx;
  FuzzedDataProvider in(data, size);
  Bitmap a = Picture(in);
  Bitmap b = Picture(in);
  // Up to eight operations on the same pair run while input remains.
  for (int i = 0; i < 8 && in.remaining_bytes() > 0; ++i) Operation(in, a, b);
  return 0;
}
