/*
 * Resampling and neighbourhood effects on a Bitmap's pixels together with its mask or alpha plane.
 * Swirl and WaterRipple first copy the whole picture into a Snapshot with Take. They then compute
 * a source position for each destination pixel and pull that pixel and its transparency back with
 * CopyFrom, so every read sees the unchanged picture. Both use the sine table that SharedTables
 * builds once on first use, which callers also reach through SineTable and CosineTable. Pixelate
 * works in place block by block, OilPaint works from its own copy of the pixels, and Charcoal
 * chains the point operations with the convolution filter.
 */
#include "gfx/effects/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>

#include "gfx/effects/filter.h"
#include "gfx/effects/point_ops.h"

namespace tembrovia::gfx::effects {
namespace {

// A full copy of the bitmap's pixels and plane, taken before a resampling effect.
struct Snapshot {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> trans;  // 0/1 for a mask, bytes for alpha; empty without a plane
  int32_t w = 0, h = 0;
};

// Copies every pixel into row-major vectors (index y * w + x) and, when the bitmap has a plane,
// its transparency; alpha is preferred over a mask, the same rule CopyFrom uses. Both vectors are
// sized before copying, so a failed allocation returns ERR_MEM before anything is read.
ErrorCode Take(const Bitmap& b, Snapshot& s) {
  s.w = b.Width();
  s.h = b.Height();
  const size_t n = static_cast<size_t>(s.w) * s.h;
  try {
    s.pixels.resize(n);
    if (b.mask || b.alpha) s.trans.resize(n);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  for (int32_t y = 0; y < s.h; ++y)
    for (int32_t x = 0; x < s.w; ++x) {
      const size_t i = static_cast<size_t>(y) * s.w + x;
      s.pixels[i] = b.pixels->At(x, y);
      if (b.alpha) s.trans[i] = b.alpha->Row(y)[x];
      else if (b.mask) s.trans[i] = b.mask->Get(x, y) ? 1 : 0;
    }
  return ERR_NONE;
}

// Writes snapshot pixel (sx, sy) to (x, y) and drops the colour's top byte; the plane goes back by
// the alpha-before-mask rule, so trans is read as the kind Take stored.
void CopyFrom(Bitmap& b, const Snapshot& s, int32_t x, int32_t y, int32_t sx, int32_t sy) {
  const size_t i = static_cast<size_t>(sy) * s.w + sx;
  b.pixels->At(x, y) = s.pixels[i] & 0xFFFFFF;
  if (b.alpha) b.alpha->Row(y)[x] = s.trans[i];
  else if (b.mask) b.mask->Set(x, y, s.trans[i] != 0);
}

struct Tables {
  std::vector<double> sine, cosine;
  // The argument is summed in 0.001 steps rather than computed as k * 0.001, so later entries
  // carry the accumulated rounding. 6300 entries reach past 2*pi (about 6.283), so every angle in
  // 0..2*pi has an index.
  Tables() : sine(kSineEntries), cosine(kSineEntries) {
    double arg = 0;
    for (int32_t k = 0; k < kSineEntries; ++k, arg += 0.001) {
      sine[k] = std::sin(arg);
      cosine[k] = std::cos(arg);
    }
  }
};
const Tables& SharedTables() {
  // A function-local static is initialised once, thread-safely, on the first call.
  static const Tables t;
  return t;
}

// Floor of the square root; the two loops correct the double estimate where it rounds the wrong
// way, so IntSqrt(99) is 9.
int64_t IntSqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = static_cast<int64_t>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

}  // namespace

const std::vector<double>& SineTable() { return SharedTables().sine; }
const std::vector<double>& CosineTable() { return SharedTables().cosine; }

ErrorCode Swirl(Bitmap& b, int32_t degrees) {
  if (!b.pixels) return ERR_LOCKBMAP;
  degrees = std::clamp(degrees, -359, 359);
  Snapshot s;
  if (ErrorCode e = Take(b, s)) return e;
  const int32_t w = s.w, h = s.h;
  // The swirl covers the disc of radius max(cx, cy); sx and sy stretch the shorter axis so that it
  // spans the disc. For 200 x 100, sx = 1 and sy = 2, so a pixel on the top edge (dy = 2 * -50 =
  // -100) lies exactly on the radius and is left alone.
  const double cx = w / 2.0, cy = h / 2.0, radius = std::max(cx, cy);
  const double sx = h >= w ? static_cast<double>(h) / w : 1.0;
  const double sy = h >= w ? 1.0 : static_cast<double>(w) / h;
  const double a = degrees * std::numbers::pi / 180;
  const Tables& t = SharedTables();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const double dx = sx * (x - cx), dy = sy * (y - cy), d = dx * dx + dy * dy;
      int32_t px = x, py = y;
      if (d < radius * radius) {
        const double r = static_cast<double>(IntSqrt(static_cast<int64_t>(d)));
        // Rotation falls off with the square of the distance, with f = 1 at the centre and 0 at
        // the radius. On 100 x 100 at 90 degrees, a pixel 25 from the centre gets f = 0.5 and
        // theta = pi/8, about 0.393, which is table index 392.
        const double f = 1 - r / radius, theta = a * f * f;
        double sn, cs;
        // Positive angles are at most 359 degrees (about 6.266 rad) and stay inside the table;
        // negative ones would clamp to index 0, so they take sin and cos directly.
        if (degrees >= 0) {
          const int32_t k = std::clamp(static_cast<int32_t>(theta / 0.001), 0, kSineEntries - 1);
          sn = t.sine[k];
          cs = t.cosine[k];
        } else {
          sn = std::sin(theta);
          cs = std::cos(theta);
        }
        // Rotates the stretched offset, undoes the stretch and clamps the result, so the source
        // always lies inside the picture.
        px = std::clamp(static_cast<int32_t>(cx + (dx * cs - dy * sn) / sx), 0, w - 1);
        py = std::clamp(static_cast<int32_t>(cy + (dx * sn + dy * cs) / sy), 0, h - 1);
      }
      CopyFrom(b, s, x, y, px, py);
    }
  return ERR_NONE;
}

ErrorCode WaterRipple(Bitmap& b, const RippleParams& p) {
  if (!b.pixels) return ERR_LOCKBMAP;
  const int32_t w = b.Width(), h = b.Height();
  const double lambda = std::max(p.wavelength, 1);
  // Fractions kept within 0..1 (NaN as 0) before they become pixel positions.
  auto fraction = [](double f) { return !(f > 0) ? 0.0 : f > 1 ? 1.0 : f; };
  // The centre is truncated to whole pixels. The radius is the larger centre coordinate, not the
  // distance to a corner, so pixels farther out than it get a negative fade factor below.
  const int32_t cx = static_cast<int32_t>(w * fraction(p.centerX));
  const int32_t cy = static_cast<int32_t>(h * fraction(p.centerY));
  const int32_t radius = std::max(cx, cy);
  if (radius == 0 || p.amplitude == 0) return ERR_NONE;  // no centre distance to fade over
  Snapshot s;
  if (ErrorCode e = Take(b, s)) return e;
  std::vector<int32_t> dist;
  try {
    // Integer distances from the centre, computed once before the wave pass.
    dist.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int64_t dx = x - cx, dy = y - cy;
      dist[static_cast<size_t>(y) * w + x] = static_cast<int32_t>(IntSqrt(dx * dx + dy * dy));
    }
  const double twoPi = 2 * std::numbers::pi;
  const std::vector<double>& sine = SineTable();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const int32_t d = dist[static_cast<size_t>(y) * w + x];
      // Wave phase at this distance, brought into 0..2*pi so that it indexes the sine table in
      // thousandths.
      double theta = std::fmod(twoPi * d / lambda - p.phase, twoPi);
      if (theta < 0) theta += twoPi;
      const int32_t k = std::clamp(static_cast<int32_t>(theta * 1000), 0, kSineEntries - 1);
      // The displacement fades linearly to 0 at the radius. Dividing by d below turns u into a
      // factor on (x - cx, y - cy), so the shift is radial. Example: lambda 32, d 8, phase 0,
      // amplitude 1, radius 50 give theta = pi/2 and sine about 1, so u = 0.84 * 32 / 8 = 3.36 and
      // the source lies about 27 pixels farther out.
      double u = p.amplitude * sine[k] * (radius - d) / radius;
      // At the centre both d and the offset are 0, so u is left as it is.
      if (d != 0) u = u * lambda / d;
      const double fx = u * (x - cx) + x, fy = u * (y - cy) + y;
      // Clamped in double before the cast, so positions off either edge land on the border pixel.
      const int32_t sx = fx <= 0 ? 0 : fx >= w - 1 ? w - 1 : static_cast<int32_t>(fx);
      const int32_t sy = fy <= 0 ? 0 : fy >= h - 1 ? h - 1 : static_cast<int32_t>(fy);
      CopyFrom(b, s, x, y, sx, sy);
    }
  return ERR_NONE;
}

void Pixelate(Bitmap& b, int32_t size) {
  if (!b.pixels || size <= 1) return;
  const int32_t w = b.Width(), h = b.Height();
  for (int32_t by = 0; by < h; by += size)
    for (int32_t bx = 0; bx < w; bx += size) {
      const uint32_t color = b.pixels->At(bx, by);
      // Visibility and alpha of the block's top-left pixel; without a plane, every block counts as
      // shown and opaque.
      const bool shown = b.mask ? b.mask->Get(bx, by) : true;
      const uint8_t alpha = b.alpha ? b.alpha->Row(by)[bx] : 255;
      // The last block in each row or column is cut off at the picture edge.
      for (int32_t y = by; y < std::min(by + size, h); ++y)
        for (int32_t x = bx; x < std::min(bx + size, w); ++x) {
          if (b.alpha) b.alpha->Row(y)[x] = alpha;
          if (b.mask) b.mask->Set(x, y, shown);
          // A block that becomes invisible keeps its colours.
          if ((b.mask && !shown) || (b.alpha && alpha == 0)) continue;
          b.pixels->At(x, y) = color;
        }
    }
}

ErrorCode OilPaint(PixelBuffer& px, double radius) {
  // Window of n x n, with n from the two-dimensional width rule at sigma 0.5; a negative radius
  // counts as 0.
  const int32_t n = KernelWidth2D(radius < 0 ? 0 : radius, 0.5), half = n / 2;
  const int32_t w = px.width, h = px.height;
  std::vector<uint32_t> src;
  std::vector<uint8_t> level;
  try {
    src.resize(static_cast<size_t>(w) * h);
    level.resize(src.size());
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      src[i] = px.At(x, y);
      // The truncated intensity is the histogram bucket of each pixel.
      level[i] = static_cast<uint8_t>(static_cast<int32_t>(Intensity(src[i])) & 0xFF);
    }
  std::array<int32_t, 256> hist{};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      hist.fill(0);
      int32_t best = 0;
      // chosen moves to whichever window pixel first lifts any level's count above the best so
      // far. At the end it is therefore the pixel at which the winning level reached its top
      // count, and ties go to the level that got there first in top-to-bottom, left-to-right
      // order. Example: levels 5, 7, 7 choose the third pixel.
      size_t chosen = static_cast<size_t>(y) * w + x;
      for (int32_t v = -half; v <= half; ++v) {
        // Edge rows and columns are repeated, so near the border those pixels are counted several
        // times.
        const size_t row = static_cast<size_t>(std::clamp(y + v, 0, h - 1)) * w;
        for (int32_t u = -half; u <= half; ++u) {
          const size_t i = row + std::clamp(x + u, 0, w - 1);
          const int32_t count = ++hist[level[i]];
          if (count > best) {
            best = count;
            chosen = i;
          }
        }
      }
      // Windows read from src, so results already written never feed later windows.
      px.At(x, y) = src[chosen] & 0xFFFFFF;
    }
  return ERR_NONE;
}

ErrorCode Charcoal(PixelBuffer& px, double radius) {
  // Greyed first so that the edge and blur filters act on a single intensity; the final GreyPixels
  // leaves equal channels whatever the steps before produced. A filter error stops the chain and
  // leaves the picture partly processed.
  GreyPixels(px);
  if (ErrorCode e = FilterBitmap(FilterKind::kEdge, &px, nullptr, px.width, px.height, radius, 0.5))
    return e;
  if (ErrorCode e = FilterBitmap(FilterKind::kBlur, &px, nullptr, px.width, px.height, radius, 1.0))
    return e;
  NormalizeTwoAndNinetyNine(px);
  InvertPixels(px);
  GreyPixels(px);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::effects
