/*
 * Copies, flips and transparency handling for whole bitmaps made of pixels with an optional mask
 * and alpha plane. CopyBitmapRect builds a complete copy of a clipped rectangle in a local bitmap
 * and moves it out only on success; AddMask, AddAlpha and ChangeTransparency likewise build a new
 * plane before replacing the old one. FlipBitmap and VisibleBounds work in place or read only, and
 * RotationMatrix produces a Matrix2 for TransformBitmap.
 */
#include "gfx/brush/brush_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/bitmap/planes.h"

namespace tembrovia::gfx {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Swaps whole rows of bytesPerRow bytes, so it serves mask bits and alpha bytes alike; with an odd
// height the middle row stays put.
template <class Plane>
void FlipPlaneRows(Plane& plane) {
  for (int32_t top = 0, bottom = plane.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(plane.Row(top), plane.Row(top) + plane.bytesPerRow, plane.Row(bottom));
  }
}

}  // namespace

ErrorCode CopyBitmapRect(const Bitmap& src, int32_t x, int32_t y, int32_t width, int32_t height,
                         Bitmap& out) {
  if (!src.pixels) return ERR_LOCKBMAP;
  // Only the part Intersect returns is copied, so a request reaching past the picture gives a
  // smaller copy.
  const PixelRect r = Intersect({x, y, width, height}, {0, 0, src.Width(), src.Height()});
  if (r.width < 1 || r.height < 1) return ERR_BADDIMENSIONS;
  Bitmap copy;
  if (ErrorCode e = CreatePixelBuffer(r.width, r.height, copy.pixels)) return e;
  ClearPixelBuffer(*copy.pixels, true);
  for (int32_t row = 0; row < r.height; ++row) {
    // Source rows are read from r's origin; copy rows start at 0.
    std::copy_n(src.pixels->Row(r.y + row) + r.x, r.width, copy.pixels->Row(row));
  }
  // Copied bit by bit, since r.x need not fall on a byte boundary of the mask.
  if (src.mask) {
    if (ErrorCode e = CreateMaskPlane(r.width, r.height, true, copy.mask)) return e;
    for (int32_t row = 0; row < r.height; ++row) {
      for (int32_t col = 0; col < r.width; ++col) {
        copy.mask->Set(col, row, src.mask->Get(r.x + col, r.y + row));
      }
    }
  }
  // Both planes are copied when the source has both.
  if (src.alpha) {
    if (ErrorCode e = CreateAlphaPlane(r.width, r.height, true, copy.alpha)) return e;
    for (int32_t row = 0; row < r.height; ++row) {
      std::copy_n(src.alpha->Row(r.y + row) + r.x, r.width, copy.alpha->Row(row));
    }
  }
  // Any earlier failure returns before this, leaving `out` untouched.
  out = std::move(copy);
  return ERR_NONE;
}

ErrorCode CopyBitmap(const Bitmap& src, Bitmap& out) {
  return CopyBitmapRect(src, 0, 0, src.Width(), src.Height(), out);
}

// `horizontal` false swaps rows (upside down); true mirrors each row left to right.
void FlipBitmap(Bitmap& bitmap, bool horizontal) {
  if (!bitmap.pixels) return;
  PixelBuffer& p = *bitmap.pixels;
  if (!horizontal) {
    for (int32_t top = 0, bottom = p.height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(p.Row(top), p.Row(top) + p.width, p.Row(bottom));
    }
    if (bitmap.mask) FlipPlaneRows(*bitmap.mask);
    if (bitmap.alpha) FlipPlaneRows(*bitmap.alpha);
    return;
  }
  for (int32_t y = 0; y < p.height; ++y) {
    std::reverse(p.Row(y), p.Row(y) + p.width);
    // Only the first `width` alpha bytes are reversed, so padding stays at the end.
    if (bitmap.alpha) std::reverse(bitmap.alpha->Row(y), bitmap.alpha->Row(y) + p.width);
    if (bitmap.mask) {
      MaskPlane& m = *bitmap.mask;
      // Mask bits are swapped one pair at a time; the middle bit of an odd width stays.
      for (int32_t l = 0, r = p.width - 1; l < r; ++l, --r) {
        const bool a = m.Get(l, y), b = m.Get(r, y);
        m.Set(l, y, b);
        m.Set(r, y, a);
      }
    }
  }
}

std::optional<PixelRect> VisibleBounds(const Bitmap& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  // Without a plane every pixel counts as visible.
  if (!bitmap.mask && !bitmap.alpha) return PixelRect{0, 0, w, h};
  int32_t left = w, right = -1, top = h, bottom = -1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // A mask wins over alpha; any alpha above 0 counts as visible.
      const bool visible = bitmap.mask ? bitmap.mask->Get(x, y) : bitmap.alpha->Row(y)[x] != 0;
      if (!visible) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // No visible pixel at all; a visible span from x = 2 to x = 5 would give width 4.
  if (right < 0) return std::nullopt;
  return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

Matrix2 RotationMatrix(double angle, double scaleX, double scaleY) {
  // fmod keeps the sign, so -90 gives t = 450 degrees, the same as 90; the net effect is a
  // rotation by -angle.
  const double t = (360.0 - std::fmod(angle, 360.0)) * kPi / 180.0;
  // Example: angle 90 gives t = 270 degrees, so (1, 0) maps to about (0, -scaleX) and (0, 1) to
  // (scaleY, 0).
  return {scaleX * std::cos(t), scaleX * std::sin(t), -scaleY * std::sin(t), scaleY * std::cos(t)};
}

// Replaces any existing mask and leaves an alpha plane alone.
ErrorCode AddMask(Bitmap& bitmap, bool clear) {
  std::unique_ptr<MaskPlane> mask;
  if (ErrorCode e = CreateMaskPlane(bitmap.Width(), bitmap.Height(), true, mask)) return e;
  // Every byte is set to 0xFF, padding bits included, so every pixel starts opaque.
  if (!clear) {
    for (int32_t y = 0; y < mask->height; ++y) std::memset(mask->Row(y), 0xFF, mask->bytesPerRow);
  }
  bitmap.mask = std::move(mask);
  return ERR_NONE;
}

ErrorCode AddAlpha(Bitmap& bitmap, bool clear) {
  std::unique_ptr<AlphaPlane> alpha;
  if (ErrorCode e = CreateAlphaPlane(bitmap.Width(), bitmap.Height(), true, alpha)) return e;
  if (!clear) {
    for (int32_t y = 0; y < alpha->height; ++y) std::memset(alpha->Row(y), 0xFF, alpha->bytesPerRow);
  }
  bitmap.alpha = std::move(alpha);
  return ERR_NONE;
}

ErrorCode ChangeTransparency(Bitmap& bitmap, int32_t kind) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  switch (kind) {
    // Drops both planes.
    case -1:
      bitmap.mask.reset();
      bitmap.alpha.reset();
      return ERR_NONE;
    case kTransparencyMask: {
      // Without alpha an existing mask is kept, otherwise a fully opaque one is added.
      if (!bitmap.alpha) return bitmap.mask ? ERR_NONE : AddMask(bitmap, false);
      std::unique_ptr<MaskPlane> mask;
      if (ErrorCode e = CreateMaskPlane(w, h, true, mask)) return e;
      for (int32_t y = 0; y < h; ++y) {
        // Only fully opaque alpha 255 sets a mask bit; 254 and below become transparent.
        for (int32_t x = 0; x < w; ++x) mask->Set(x, y, bitmap.alpha->Row(y)[x] == 255);
      }
      bitmap.mask = std::move(mask);
      bitmap.alpha.reset();
      return ERR_NONE;
    }
    case kTransparencyAlpha: {
      // Without a mask an existing alpha plane is kept, otherwise a fully opaque one is added.
      if (!bitmap.mask) return bitmap.alpha ? ERR_NONE : AddAlpha(bitmap, false);
      std::unique_ptr<AlphaPlane> alpha;
      if (ErrorCode e = CreateAlphaPlane(w, h, true, alpha)) return e;
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) alpha->Row(y)[x] = bitmap.mask->Get(x, y) ? 255 : 0;
      }
      bitmap.alpha = std::move(alpha);
      bitmap.mask.reset();
      return ERR_NONE;
    }
    // Any kind other than -1 and the two plane kinds is refused and the bitmap is unchanged.
    default:
      return ERR_WRONGUSAGE;
  }
}

}  // namespace tembrovia::gfx
