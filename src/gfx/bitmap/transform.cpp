/*
 * Maps a source rectangle through a 2x2 matrix into a new picture sized to the mapped rectangle's
 * bounding box. TransformBitmap checks the source and matrix, sizes and allocates the result, then
 * walks each destination row. For each row it inverts the matrix to get the source position as a
 * linear function of the column, and uses NarrowRun to keep only columns whose source position
 * lies inside the rectangle. Sampler then writes each such pixel, nearest or interpolated,
 * together with its mask bit or alpha byte.
 */
#include "gfx/bitmap/transform.h"

#include <algorithm>
#include <cmath>

namespace tembrovia::gfx {
namespace {

// Slack on both ends, so a source position that lands on an edge through rounding still counts as
// inside.
constexpr double kTolerance = 1e-10;

// Narrows [lo, hi) to the X where -tolerance <= a * X + b < size + tolerance.
void NarrowRun(double a, double b, double size, double& lo, double& hi) {
  // With a near-zero slope the position does not depend on X: the run is either left as it is or
  // emptied.
  if (std::fabs(a) < 1e-300) {
    if (!(b >= -kTolerance && b < size + kTolerance)) hi = lo;  // empty
    return;
  }
  // Solving -tol <= aX + b and aX + b < size + tol for X; a negative a reverses both inequalities,
  // hence the swap.
  double x1 = (-kTolerance - b) / a;
  double x2 = (size + kTolerance - b) / a;
  if (a < 0) std::swap(x1, x2);
  lo = std::max(lo, x1);
  hi = std::min(hi, x2);
}

// A position on one axis as a whole pixel index inside 0..size-1 (NaN gives 0).
int32_t ClampIndex(double v, int32_t size) {
  // Written as negations so NaN fails both tests; v at or past size-1 gives the last index, other
  // values truncate, which for v >= 0 is floor.
  if (!(v >= 0)) return 0;
  if (!(v < size - 1)) return size - 1;
  return static_cast<int32_t>(v);
}

// round(v) as the smooth sampler rounds: + 0.5 and truncation.
uint32_t Round8(double v) { return static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); }

// Bilinear blend: fx weights the right column (c01, c11), fy weights the lower row (c10, c11).
double Mix(double c00, double c01, double c10, double c11, double fx, double fy) {
  return (c00 * (1 - fx) + c01 * fx) * (1 - fy) + (c10 * (1 - fx) + c11 * fx) * fy;
}

// Source position (u, v) = (au * X + bu, av * X + bv) along one destination row.
struct Inverse {
  double au, bu, av, bv;
};

// Holds references to the source description and the result, so both must outlive it;
// TransformBitmap's local copy of the source does.
class Sampler {
 public:
  Sampler(const ScaleSource& src, Bitmap& out, bool smooth)
      : src_(src), out_(out), smooth_(smooth) {}

  // (u, v) is a position inside the source rectangle in pixel units; writes the result's pixel
  // (col, row) and its transparency.
  void Pixel(int32_t col, int32_t row, double u, double v) {
    const int32_t nx = ClampIndex(u, src_.width), ny = ClampIndex(v, src_.height);
    if (!smooth_) {
      out_.pixels->At(col, row) = Source(nx, ny);
      CopyTransparency(col, row, nx, ny);
      return;
    }
    // Pixel centres sit at index + 0.5.
    const double x = u - 0.5, y = v - 0.5;
    // Example: u = 3.75 gives x = 3.25, x0 = 3, x1 = 4, fx = 0.25; at the edges ClampIndex repeats
    // the border pixel.
    const double flx = std::floor(x), fly = std::floor(y);
    const double fx = x - flx, fy = y - fly;
    const int32_t x0 = ClampIndex(flx, src_.width), x1 = ClampIndex(flx + 1, src_.width);
    const int32_t y0 = ClampIndex(fly, src_.height), y1 = ClampIndex(fly + 1, src_.height);
    const int32_t xs[4] = {x0, x1, x0, x1};
    const int32_t ys[4] = {y0, y0, y1, y1};
    uint32_t p[4];
    for (int i = 0; i < 4; ++i) p[i] = Source(xs[i], ys[i]);
    // Transparent neighbours take the colour of the first opaque one, so a hidden colour never
    // bleeds into the blend.
    if (src_.mask) {
      bool opaque[4];
      int first = -1;
      for (int i = 0; i < 4; ++i) {
        opaque[i] = src_.mask->Get(src_.x + xs[i], src_.y + ys[i]);
        if (opaque[i] && first < 0) first = i;
      }
      // All four neighbours transparent: the pixel is only marked transparent and keeps its
      // cleared colour.
      if (first < 0) {
        out_.mask->Set(col, row, false);
        return;
      }
      for (int i = 0; i < 4; ++i) {
        if (!opaque[i]) p[i] = p[first];
      }
    }
    uint32_t word = 0;
    // Shifts 0, 8 and 16 cover the three colour bytes; the top byte of the written word stays 0.
    for (int shift = 0; shift <= 16; shift += 8) {
      const auto c = [&](int i) { return static_cast<double>((p[i] >> shift) & 0xFF); };
      word |= Round8(Mix(c(0), c(1), c(2), c(3), fx, fy)) << shift;
    }
    out_.pixels->At(col, row) = word;
    // Alpha is blended from the same four neighbours; the mask, when present, follows the nearest
    // pixel instead.
    if (src_.alpha) {
      const auto a = [&](int i) {
        return static_cast<double>(src_.alpha->Row(src_.y + ys[i])[src_.x + xs[i]]);
      };
      out_.alpha->Row(row)[col] = static_cast<uint8_t>(Round8(Mix(a(0), a(1), a(2), a(3), fx, fy)));
    } else {
      CopyTransparency(col, row, nx, ny);
    }
  }

 private:
  uint32_t Source(int32_t x, int32_t y) const { return src_.pixels->At(src_.x + x, src_.y + y); }

  // An alpha byte wins over a mask bit; with neither plane in the source, every written pixel is
  // marked opaque in the result's mask.
  void CopyTransparency(int32_t col, int32_t row, int32_t x, int32_t y) {
    if (src_.alpha) {
      out_.alpha->Row(row)[col] = src_.alpha->Row(src_.y + y)[src_.x + x];
    } else if (src_.mask) {
      out_.mask->Set(col, row, src_.mask->Get(src_.x + x, src_.y + y));
    } else {
      out_.mask->Set(col, row, true);
    }
  }

  const ScaleSource& src_;
  Bitmap& out_;
  bool smooth_;
};

}  // namespace

ErrorCode TransformBitmap(const ScaleSource& src, const Matrix2& m, bool smooth, Bitmap& out) {
  out = Bitmap{};
  if (ErrorCode error = CheckScaleSource(src)) return error;
  // With X = x*m0 + y*m2 and Y = x*m1 + y*m3 this is the matrix's determinant.
  const double det = m.m0 * m.m3 - m.m2 * m.m1;
  const double idet = 1.0 / det;
  // Also rejects a determinant so small that its reciprocal overflows.
  if (!std::isfinite(m.m0) || !std::isfinite(m.m1) || !std::isfinite(m.m2) ||
      !std::isfinite(m.m3) || det == 0 || !std::isfinite(det) || !std::isfinite(idet)) {
    return ERR_WRONGUSAGE;
  }
  const double w = src.width, h = src.height;
  // The mapped corners (0,0), (w,0), (w,h), (0,h); their extremes give the bounding box.
  const double cx[4] = {0, w * m.m0, w * m.m0 + h * m.m2, h * m.m2};
  const double cy[4] = {0, w * m.m1, w * m.m1 + h * m.m3, h * m.m3};
  const double min_x = *std::min_element(cx, cx + 4), max_x = *std::max_element(cx, cx + 4);
  const double min_y = *std::min_element(cy, cy + 4), max_y = *std::max_element(cy, cy + 4);
  // Rounds with halves going down: 10.5 gives 10, 10.6 gives 11; a 10 x 10 rotated by 45 degrees
  // spans 14.14 and gives 14.
  const double extent_x = std::ceil(max_x - min_x - 0.5);
  const double extent_y = std::ceil(max_y - min_y - 0.5);
  // The negated test also turns a NaN extent into ERR_MEM.
  if (!(extent_x <= kMaxTransformSide) || !(extent_y <= kMaxTransformSide)) return ERR_MEM;
  // A very small scale can round the extent to 0; the result is still at least one pixel.
  const int32_t width = std::max(1, static_cast<int32_t>(extent_x));
  const int32_t height = std::max(1, static_cast<int32_t>(extent_y));

  Bitmap result;
  // `result` is local, so an allocation failure leaves `out` empty.
  if (ErrorCode error = CreatePixelBuffer(width, height, result.pixels)) return error;
  ClearPixelBuffer(*result.pixels, false);
  if (src.alpha) {
    if (ErrorCode error = CreateAlphaPlane(width, height, true, result.alpha)) return error;
  } else {
    if (ErrorCode error = CreateMaskPlane(width, height, true, result.mask)) return error;
  }

  // The result starts at (0, 0): destination (X, Y) = M (x, y) - (min_x, min_y).
  const double tx = -min_x, ty = -min_y;
  // Rows from ceil(minY' - 0.5) = 0 to floor(maxY' + 0.5), inside the result.
  const int32_t first_row = 0;
  // max_y + ty is the full vertical extent; floor(extent + 0.5) is clamped to the last row.
  const int32_t last_row =
      std::min<int32_t>(height - 1, static_cast<int32_t>(std::floor(max_y + ty + 0.5)));
  // A picture never carries both planes; should one do, its alpha plane is the one that counts.
  ScaleSource source = src;
  if (source.alpha) source.mask = nullptr;
  Sampler sampler(source, result, smooth);
  for (int32_t row = first_row; row <= last_row; ++row) {
    // The row's pixel centre in mapped coordinates before the shift by (tx, ty).
    const double yc = row + 0.5 - ty;
    // The inverse matrix times (X - tx, yc), split into slope and offset in X, so each column
    // costs two multiply-adds.
    Inverse inv{m.m3 * idet, (-m.m3 * tx - m.m2 * yc) * idet, -m.m1 * idet,
                (m.m1 * tx + m.m0 * yc) * idet};
    // Starts a little wider than the row; the two narrowings cut it to where both u and v fall
    // inside the rectangle.
    double lo = -1, hi = width + 1.0;
    NarrowRun(inv.au, inv.bu, w, lo, hi);
    NarrowRun(inv.av, inv.bv, h, lo, hi);
    if (!(lo < hi)) continue;
    // Columns whose centre col + 0.5 lies in [lo, hi): lo = 2.3 gives column 2 (centre 2.5), hi =
    // 7.5 ends before column 7 (centre 7.5).
    const int32_t c0 = static_cast<int32_t>(std::max(0.0, std::ceil(lo - 0.5)));
    const int32_t c1 = static_cast<int32_t>(std::min<double>(width, std::ceil(hi - 0.5)));
    for (int32_t col = c0; col < c1; ++col) {
      const double xc = col + 0.5;
      sampler.Pixel(col, row, inv.au * xc + inv.bu, inv.av * xc + inv.bv);
    }
  }
  // Reached only on success, so `out` holds either a complete result or nothing.
  out = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx
