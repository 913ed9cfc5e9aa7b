#include "gfx/display/output_planes.h"

#include <algorithm>

namespace tembrovia::gfx {
namespace {

// The drawing's own alpha at a source pixel: its alpha byte, 255 or 0 by its mask bit, 255
// without either.
inline uint8_t SourceAlpha(const CoverageSource& src, int32_t x, int32_t y) {
  if (src.alpha) return src.alpha->Row(y)[x];
  if (src.mask) return src.mask->Get(x, y) ? 255 : 0;
  return 255;
}

// The rectangle cut to the planes it touches (the callers clip to the pictures already).
CopyRect CutToPlanes(const CoverageSource& src, CopyRect r, const MaskPlane* mask,
                     const AlphaPlane* alpha) {
  auto limit = [&r](int32_t x, int32_t y, int32_t width, int32_t height) {
    r.width = std::min(r.width, width - x);
    r.height = std::min(r.height, height - y);
  };
  if (src.alpha) limit(r.srcX, r.srcY, src.alpha->width, src.alpha->height);
  if (src.mask) limit(r.srcX, r.srcY, src.mask->width, src.mask->height);
  if (mask) limit(r.dstX, r.dstY, mask->width, mask->height);
  if (alpha) limit(r.dstX, r.dstY, alpha->width, alpha->height);
  return r;
}

void WriteMask(const CoverageSource& src, const CopyRect& r, MaskPlane& mask, MaskMode mode) {
  if (src.mask) {
    BltMaskPlane(*src.mask, r.srcX, r.srcY, mask, r.dstX, r.dstY, r.width, r.height, mode);
  } else if (!src.alpha) {
    FillMaskRectangle(mask, r.dstX, r.dstY, r.width, r.height, mode);
  } else {
    const bool clearsUncovered = mode == MaskMode::kVanillaCopy || mode == MaskMode::kAnd;
    for (int32_t row = 0; row < r.height; ++row) {
      const uint8_t* in = src.alpha->Row(r.srcY + row) + r.srcX;
      for (int32_t col = 0; col < r.width; ++col) {
        if (in[col] != 0) {
          WriteMaskPixel(mask, r.dstX + col, r.dstY + row, mode);
        } else if (clearsUncovered) {
          mask.Set(r.dstX + col, r.dstY + row, false);
        }
      }
    }
  }
}

void WriteAlpha(const CoverageSource& src, const CopyRect& r, AlphaPlane& alpha,
                AlphaWrite write, int32_t intensity) {
  // A selected channel, and a drawing without alpha, write the intensity where covered;
  // #VANILLACOPY and a combo selection's own alpha keep the drawing's value.
  const bool useIntensity = intensity >= 0 && (write == AlphaWrite::kIntensity || !src.alpha);
  const auto level = static_cast<uint8_t>(std::clamp(intensity, 0, 255));
  const bool everywhere = write == AlphaWrite::kCopyAll && src.alpha;
  for (int32_t row = 0; row < r.height; ++row) {
    uint8_t* out = alpha.Row(r.dstY + row) + r.dstX;
    for (int32_t col = 0; col < r.width; ++col) {
      const uint8_t own = SourceAlpha(src, r.srcX + col, r.srcY + row);
      if (own != 0 || everywhere) out[col] = useIntensity ? level : own;
    }
  }
}

}  // namespace

void WriteOutputPlanes(const CoverageSource& src, const CopyRect& given, MaskPlane* mask,
                       MaskMode maskMode, AlphaPlane* alpha, AlphaWrite write,
                       int32_t intensity) {
  if (given.srcX < 0 || given.srcY < 0 || given.dstX < 0 || given.dstY < 0) return;
  const CopyRect r = CutToPlanes(src, given, mask, alpha);
  if (r.width <= 0 || r.height <= 0) return;
  if (mask) WriteMask(src, r, *mask, maskMode);
  if (alpha) WriteAlpha(src, r, *alpha, write, intensity);
}

}  // namespace tembrovia::gfx
