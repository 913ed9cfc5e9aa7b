/*
 * Distorts a whole picture by mapping each destination pixel centre back into the source and
 * sampling there. DistortBitmap first builds a Source that holds one alpha byte per pixel. It then
 * passes one Make function and its mapping type to MakeAndRender. The Make function checks the
 * numbers, fills in the mapping's coefficients and sizes the destination Frame, usually from a
 * Bounds of mapped points. Render then visits every destination pixel, calls Map and, when smooth,
 * Derive, and takes the Nearest or Elliptical sample. The caller's `out` is assigned only after
 * the whole new Bitmap exists.
 */
#include "gfx/effects/distort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <vector>

namespace tembrovia::gfx::effects {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kEpsilon = 1e-6;
// Size of the weight table, and also the value the scaled ellipse quadratic takes on the ellipse's
// edge.
constexpr int32_t kWeights = 1024;
// A distorted picture larger than this on a side is refused before anything is allocated.
constexpr double kLargestSide = 1 << 20;

double Radians(double degrees) { return degrees * kPi / 180; }

// Partial derivatives of the destination-to-source mapping at one point.
struct Jacobian {
  double dux = 0, duy = 0, dvx = 0, dvy = 0;
};

// The destination area: the first pixel's position in the mapping's plane and the size.
struct Frame {
  double x0 = 0, y0 = 0;
  int32_t width = 0, height = 0;
};

struct Bounds {
  // Starting at the infinities lets the first Add set all four sides; a box that never got a point
  // stays infinite and ToFrame refuses it.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  void Add(double x, double y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  // Pads half a pixel and rounds outward, e.g. minX 0, maxX 10 give x0 = floor(-0.5) = -1 and
  // width = ceil(10 + 1 + 0.5) = 12.
  ErrorCode ToFrame(Frame& f) const {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) ||
        !std::isfinite(maxY))
      return ERR_WRONGUSAGE;
    f.x0 = std::floor(minX - 0.5);
    f.y0 = std::floor(minY - 0.5);
    const double w = std::ceil(maxX - f.x0 + 0.5), h = std::ceil(maxY - f.y0 + 0.5);
    // Written negated so that NaN is refused too, and checked before the casts to int32_t.
    if (!(w <= kLargestSide && h <= kLargestSide)) return ERR_MEM;
    // At least one pixel on each side.
    f.width = std::max(1, static_cast<int32_t>(w));
    f.height = std::max(1, static_cast<int32_t>(h));
    return ERR_NONE;
  }
};

// The mappings: Map() gives the source point of a destination point, false beyond a
// perspective's horizon; Derive() the partial derivatives there for the elliptical average.

struct Perspective {
  // The first eight entries, row by row, of the 3 x 3 destination-to-source matrix whose last
  // entry is 1.
  std::array<double, 8> c{};
  double c8 = 1;
  bool Map(double x, double y, double& u, double& v) const {
    const double p = c[6] * x + c[7] * y + 1;
    // c8 is the sign of the denominator at the destination point of source corner (0,0); a
    // denominator of the other sign, or zero, lies beyond the horizon.
    if (p * c8 <= 0) return false;
    u = (c[0] * x + c[1] * y + c[2]) / p;
    v = (c[3] * x + c[4] * y + c[5]) / p;
    return true;
  }
  // Quotient rule, reusing u and v from Map at the same point.
  void Derive(double x, double y, double u, double v, Jacobian& j) const {
    const double p = c[6] * x + c[7] * y + 1;
    j.dux = (c[0] - u * c[6]) / p;
    j.duy = (c[1] - u * c[7]) / p;
    j.dvx = (c[3] - v * c[6]) / p;
    j.dvy = (c[4] - v * c[7]) / p;
  }
};

struct Arc {
  double c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0, width = 0;
  bool Map(double x, double y, double& u, double& v) const {
    // Angle from c0 as a fraction of a full turn; subtracting the rounded value wraps it into
    // [-0.5, 0.5].
    double s = (std::atan2(y, x) - c0) / kTwoPi;
    s -= std::round(s);
    // After MakeArc, c1 is 2 pi w over the arc angle, so the angle in radians is scaled to columns
    // and centred on c4; the 0.5 puts pixel centres at k + 0.5.
    u = s * c1 + c4 + 0.5;
    // Distance below the top radius c2, scaled by c3, which by then is h over the radial
    // thickness.
    v = (c2 - std::hypot(x, y)) * c3;
    return true;
  }
  void Derive(double x, double y, double, double, Jacobian& j) const {
    const double r = std::hypot(x, y);
    // Only the diagonal is set: the rate along the circle and the rate along the radius. At the
    // centre the angle's rate has no bound, so 2 * width is used there.
    j = {r > kEpsilon ? c1 / (kTwoPi * r) : 2 * width, 0, 0, c3};
  }
};

struct Polar {
  double cx = 0, cy = 0, start = 0, end = 0, rmin = 0, c6 = 0, c7 = 0, width = 0;
  bool Map(double x, double y, double& u, double& v) const {
    const double dx = x - cx, dy = y - cy;
    // The arguments are (dx, dy), so the angle is measured from the +y axis, relative to the
    // middle of start..end.
    double s = (std::atan2(dx, dy) - (start + end) / 2) / kTwoPi;
    s -= std::round(s);
    // c6 is w over the angle span, so the span covers w columns centred on width / 2.
    u = kTwoPi * s * c6 + width / 2;
    v = (std::hypot(dx, dy) - rmin) * c7;
    return true;
  }
  void Derive(double x, double y, double, double, Jacobian& j) const {
    const double r = std::hypot(x - cx, y - cy);
    j = {r > kEpsilon ? c6 / (kTwoPi * r) : 2 * width, 0, 0, c7};
  }
};

struct Barrel {
  double cx = 0, cy = 0;
  std::array<double, 4> xs{}, ys{};
  // Horner form of c0 r^3 + c1 r^2 + c2 r + c3; Slope is its derivative.
  static double Poly(const std::array<double, 4>& c, double r) {
    return ((c[0] * r + c[1]) * r + c[2]) * r + c[3];
  }
  static double Slope(const std::array<double, 4>& c, double r) {
    return (3 * c[0] * r + 2 * c[1]) * r + c[2];
  }
  bool Map(double x, double y, double& u, double& v) const {
    // The source point is the centre plus the offset scaled by the polynomial of the radius; the
    // coefficients were pre-scaled in MakeBarrel, so r stays in pixels here.
    const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
    if (r > kEpsilon) {
      u = dx * Poly(xs, r) + cx;
      v = dy * Poly(ys, r) + cy;
    } else {
      u = cx;
      v = cy;
    }
    return true;
  }
  void Derive(double x, double y, double, double, Jacobian& j) const {
    const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
    if (r <= kEpsilon) {
      // As r goes to 0, dx * Poly(r) has slope Poly(0), the constant term.
      j = {xs[3], 0, 0, ys[3]};
      return;
    }
    const double fx = Poly(xs, r), fy = Poly(ys, r);
    const double gx = Slope(xs, r) / r, gy = Slope(ys, r) / r;
    // Product rule: d(dx * P(r))/dx = P + dx * P'(r) * dx / r, and likewise for the cross and y
    // terms.
    j = {fx + dx * gx * dx, dx * gx * dy, dy * gy * dx, fy + dy * gy * dy};
  }
};

// Gauss-Jordan elimination with partial pivoting on the normal equations of the eight
// perspective equations; false when they are singular.
bool SolvePerspective(const double (&dst)[8], double w, double h, std::array<double, 8>& c) {
  // The source corners; the unknowns solve u = (c0 x + c1 y + c2) / (c6 x + c7 y + 1) and the
  // matching v from destination to source.
  const double src[8] = {0, 0, w, 0, w, h, 0, h};
  double rows[8][8], rhs[8];
  for (int32_t i = 0; i < 4; ++i) {
    const double x = dst[2 * i], y = dst[2 * i + 1], u = src[2 * i], v = src[2 * i + 1];
    // u times the denominator, moved to one side: linear in the eight unknowns.
    const double ru[8] = {x, y, 1, 0, 0, 0, -u * x, -u * y};
    const double rv[8] = {0, 0, 0, x, y, 1, -v * x, -v * y};
    std::copy_n(ru, 8, rows[2 * i]);
    std::copy_n(rv, 8, rows[2 * i + 1]);
    rhs[2 * i] = u;
    rhs[2 * i + 1] = v;
  }
  // m is the augmented matrix [A^T A | A^T b].
  double m[8][9] = {};
  double largest = 0;
  for (int32_t r = 0; r < 8; ++r) {
    for (int32_t k = 0; k < 8; ++k) {
      for (int32_t e = 0; e < 8; ++e) m[r][k] += rows[e][r] * rows[e][k];
      largest = std::max(largest, std::fabs(m[r][k]));
    }
    for (int32_t e = 0; e < 8; ++e) m[r][8] += rows[e][r] * rhs[e];
  }
  // Negated so that NaN also fails; an all-zero matrix gives largest 0.
  if (!(largest > 0) || !std::isfinite(largest)) return false;
  for (int32_t col = 0; col < 8; ++col) {
    int32_t pivot = col;
    for (int32_t r = col + 1; r < 8; ++r)
      if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
    // The pivot must stand out against the matrix's own scale, not against an absolute value.
    if (!(std::fabs(m[pivot][col]) > largest * 1e-14)) return false;
    if (pivot != col) std::swap(m[pivot], m[col]);
    const double inv = 1 / m[col][col];
    for (int32_t k = col; k < 9; ++k) m[col][k] *= inv;
    for (int32_t r = 0; r < 8; ++r) {
      // Rows above the pivot are also cleared, so the last column ends up holding the solution
      // directly.
      if (r == col || m[r][col] == 0) continue;
      const double f = m[r][col];
      for (int32_t k = col; k < 9; ++k) m[r][k] -= f * m[col][k];
    }
  }
  for (int32_t i = 0; i < 8; ++i) c[i] = m[i][8];
  return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

// The source as it is sampled: colours and an alpha per pixel (a mask counts as 0 or 255, no
// plane as 255).
struct Source {
  // Not owned; the pixel buffer must outlive the Source.
  const PixelBuffer* px = nullptr;
  std::vector<uint8_t> alpha;
  int32_t w = 0, h = 0;

  bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  uint32_t Color(int64_t x, int64_t y) const {
    // Drops the top byte, leaving 0xRRGGBB.
    return px->At(static_cast<int32_t>(x), static_cast<int32_t>(y)) & 0xFFFFFF;
  }
  // Row-major, w * h bytes, with no bounds check: callers test Inside first.
  uint8_t Alpha(int64_t x, int64_t y) const { return alpha[static_cast<size_t>(y) * w + x]; }
};

struct Sample {
  uint32_t color = 0;
  uint8_t alpha = 0;
};

uint8_t Byte(double v) {
  // NaN and non-positive values give 0; other values are truncated.
  if (!(v > 0)) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(v);
}

// Sums of weighted colours and alphas; pixels outside the source add weight only.
struct Accumulator {
  double r = 0, g = 0, b = 0, a = 0, weight = 0;
  // The weight of an outside pixel still counts, so averages near an edge fall toward transparent
  // black.
  void Add(const Source& s, int64_t x, int64_t y, double wgt) {
    weight += wgt;
    if (!s.Inside(x, y)) return;
    const uint32_t c = s.Color(x, y);
    r += wgt * ((c >> 16) & 0xFF);
    g += wgt * ((c >> 8) & 0xFF);
    b += wgt * (c & 0xFF);
    a += wgt * s.Alpha(x, y);
  }
  // No division: the four bilinear weights already sum to 1.
  Sample Plain() const {
    return {(uint32_t{Byte(r)} << 16) | (uint32_t{Byte(g)} << 8) | Byte(b), Byte(a)};
  }
  // Needs a positive weight; Elliptical only calls it with at least 1.
  Sample Divided() const {
    return {(uint32_t{Byte(r / weight)} << 16) | (uint32_t{Byte(g / weight)} << 8) |
                Byte(b / weight),
            Byte(a / weight)};
  }
};

// A sample position within a hair of a whole pixel is taken as that pixel: the solved and
// trigonometric coefficients carry rounding noise, and truncation would otherwise turn
// -1 + 1e-15 into pixel 0 or 3 - 1e-15 into pixel 2.
double Snap(double v) {
  const double r = std::round(v);
  return std::fabs(v - r) < 1e-9 ? r : v;
}

bool Reachable(const Source& s, double x, double y) {
  // A quick reject before any pixel is read; Inside still checks each pixel.
  return x > -2 && y > -2 && x < s.w + 1 && y < s.h + 1;  // false for NaN too
}

Sample Nearest(const Source& s, double x, double y) {
  x = Snap(x);
  y = Snap(y);
  if (!Reachable(s, x, y)) return {};
  const int64_t ix = static_cast<int64_t>(x), iy = static_cast<int64_t>(y);  // toward zero
  if (!s.Inside(ix, iy)) return {};
  return {s.Color(ix, iy), s.Alpha(ix, iy)};
}

Sample Bilinear(const Source& s, double x, double y) {
  x = Snap(x);
  y = Snap(y);
  if (!Reachable(s, x, y)) return {};
  // E.g. x = 2.25 gives ix = 2, fx = 0.25, weights 0.75 on column 2 and 0.25 on column 3.
  const double fx0 = std::floor(x), fy0 = std::floor(y);
  const double fx = x - fx0, fy = y - fy0;
  const int64_t ix = static_cast<int64_t>(fx0), iy = static_cast<int64_t>(fy0);
  Accumulator acc;
  acc.Add(s, ix, iy, (1 - fx) * (1 - fy));
  acc.Add(s, ix + 1, iy, fx * (1 - fy));
  acc.Add(s, ix, iy + 1, (1 - fx) * fy);
  acc.Add(s, ix + 1, iy + 1, fx * fy);
  return acc.Plain();
}

// The elliptical weighted average about (x, y); bilinear where the ellipse is too small, too
// large, or catches too little.
Sample Elliptical(const Source& s, const std::array<double, kWeights>& table, double x, double y,
                  const Jacobian& j) {
  // The quadratic Q(du, dv) = a du^2 + b du dv + c dv^2 of the ellipse, with 1 added for the unit
  // reconstruction filter; f is its determinant. An identity Jacobian gives a = c = 2, b = 0, f =
  // 4, so the bilinear path runs.
  double a = j.dvx * j.dvx + j.dvy * j.dvy + 1;
  double b = -2 * (j.dux * j.dvx + j.duy * j.dvy);
  double c = j.dux * j.dux + j.duy * j.duy + 1;
  const double f = a * c - b * b / 4;
  // F is exactly 4 where the mapping keeps the scale; solved coefficients carry noise.
  if (!(f > 4 + 1e-9) || f > 1e6 || !Reachable(s, x, y) ||
      double(s.w) * s.h * 20 < (std::sqrt(f / a) + 1) * (std::sqrt(a) + 1) * 4)
    return Bilinear(s, x, y);
  // The ellipse reaches sqrt(c) across and sqrt(a) down; after scaling its edge is Q = 1024.
  const double reachU = std::sqrt(c), reachV = std::sqrt(a);
  const double scale = kWeights / f;
  a *= scale;
  b *= scale;
  c *= scale;
  Accumulator acc;
  int32_t count = 0;
  // Rows within the ellipse's vertical reach.
  const int64_t v0 = static_cast<int64_t>(std::ceil(y - reachV)),
                v1 = static_cast<int64_t>(std::floor(y + reachV));
  for (int64_t py = v0; py <= v1; ++py) {
    const double dv = py - y;
    // Only the columns where the quadratic can be below 1024 on this row.
    const double disc = b * b * dv * dv - 4 * a * (c * dv * dv - kWeights);
    if (disc < 0) continue;
    const double root = std::sqrt(disc);
    const double lo = x + (-b * dv - root) / (2 * a), hi = x + (-b * dv + root) / (2 * a);
    const int64_t u0 = static_cast<int64_t>(std::max(std::ceil(lo) - 1, std::ceil(x - reachU)));
    const int64_t u1 = static_cast<int64_t>(std::min(std::floor(hi) + 1, std::floor(x + reachU)));
    for (int64_t px = u0; px <= u1; ++px) {
      const double du = px - x;
      const double q = a * du * du + b * du * dv + c * dv * dv;
      // Negated so that NaN is skipped.
      if (!(q < kWeights)) continue;
      // Weight 2^(-q/256): 1 at the centre, 1/16 at the edge.
      acc.Add(s, px, py, table[static_cast<size_t>(std::max(q, 0.0))]);
      ++count;
    }
  }
  // Too few pixels or too little weight gives an unsteady average.
  if (count < 4 || acc.weight < 1) return Bilinear(s, x, y);
  return acc.Divided();
}

template <typename Mapping>
ErrorCode Render(const Mapping& map, const Frame& frame, const Source& src, bool smooth,
                 bool maskOut, Bitmap& out) {
  Bitmap made;
  // Everything is built into `made`, so an early return leaves `out` as it was.
  if (ErrorCode e = CreatePixelBuffer(frame.width, frame.height, made.pixels)) return e;
  ClearPixelBuffer(*made.pixels, true);
  if (maskOut) {
    if (ErrorCode e = CreateMaskPlane(frame.width, frame.height, true, made.mask)) return e;
  } else if (ErrorCode e = CreateAlphaPlane(frame.width, frame.height, true, made.alpha)) {
    return e;
  }
  std::array<double, kWeights> table{};
  // The same table as the comment on the weights: index q gives 2^(-q/256).
  for (int32_t q = 0; q < kWeights; ++q) table[q] = std::exp2(-q / 256.0);
  for (int32_t j = 0; j < frame.height; ++j) {
    uint32_t* row = made.pixels->Row(j);
    for (int32_t i = 0; i < frame.width; ++i) {
      // Pixel centres in the mapping's plane; the samplers get u - 0.5, v - 0.5, so source pixel
      // k's centre is at k + 0.5.
      const double x = frame.x0 + i + 0.5, y = frame.y0 + j + 0.5;
      double u = 0, v = 0;
      Sample sample;
      // A point beyond the horizon keeps the empty Sample: colour 0, alpha 0.
      if (map.Map(x, y, u, v)) {
        if (!smooth) {
          sample = Nearest(src, u - 0.5, v - 0.5);
        } else {
          Jacobian jac;
          map.Derive(x, y, u, v, jac);
          sample = Elliptical(src, table, u - 0.5, v - 0.5, jac);
        }
      }
      row[i] = sample.color;
      // The mask bit is set for any nonzero alpha.
      if (made.mask) made.mask->Set(i, j, sample.alpha != 0);
      else made.alpha->Row(j)[i] = sample.alpha;
    }
  }
  out = std::move(made);
  return ERR_NONE;
}

ErrorCode MakePerspective(std::span<const double> n, int32_t w, int32_t h, Perspective& p,
                          Frame& frame) {
  if (n.size() != 8) return ERR_WRONGUSAGE;
  double dst[8];
  std::copy_n(n.begin(), 8, dst);
  if (!SolvePerspective(dst, w, h, p.c)) return ERR_WRONGUSAGE;
  // Sign of the denominator at the destination point of source corner (0,0).
  p.c8 = p.c[6] * dst[0] + p.c[7] * dst[1] + 1 < 0 ? -1 : 1;
  // The source-to-destination mapping: the inverse of the 3 x 3 matrix, by its adjugate.
  const auto& c = p.c;
  // Adjugate of the matrix whose ninth entry is 1.
  double inv[9] = {c[4] - c[5] * c[7],        c[2] * c[7] - c[1],        c[1] * c[5] - c[2] * c[4],
                   c[5] * c[6] - c[3],        c[0] - c[2] * c[6],        c[2] * c[3] - c[0] * c[5],
                   c[3] * c[7] - c[4] * c[6], c[1] * c[6] - c[0] * c[7], c[0] * c[4] - c[1] * c[3]};
  // Normalised so the last entry is 1, unless it is near zero.
  if (std::fabs(inv[8]) > 1e-300)
    for (double& e : inv) e /= inv[8];
  Bounds bounds;
  const double corners[8] = {0, 0, double(w), 0, double(w), double(h), 0, double(h)};
  for (int32_t k = 0; k < 4; ++k) {
    const double u = corners[2 * k], v = corners[2 * k + 1];
    double d = inv[6] * u + inv[7] * v + inv[8];
    // A corner mapped toward infinity is divided by 1 instead of by zero.
    if (std::fabs(d) < kEpsilon) d = 1;
    bounds.Add((inv[0] * u + inv[1] * v + inv[2]) / d, (inv[3] * u + inv[4] * v + inv[5]) / d);
  }
  return bounds.ToFrame(frame);
}

ErrorCode MakeArc(std::span<const double> n, int32_t w, int32_t h, Arc& arc, Frame& frame) {
  // The negated comparisons also refuse NaN angles and radii.
  if (n.size() > 4) return ERR_WRONGUSAGE;
  if (n.size() >= 1 && !(n[0] >= kEpsilon)) return ERR_WRONGUSAGE;
  if (n.size() >= 3 && !(n[2] >= kEpsilon)) return ERR_WRONGUSAGE;
  arc.width = w;
  // c1 holds the arc angle in radians here, 90 degrees by default; it is turned into the column
  // factor after the bounds.
  arc.c1 = n.size() >= 1 ? Radians(n[0]) : kPi / 2;
  // A rotation of 0 centres the arc at -90 degrees; the next line wraps c0 into [-pi, pi].
  arc.c0 = (n.size() >= 2 ? Radians(n[1]) : 0) - kPi / 2;
  arc.c0 -= kTwoPi * std::round(arc.c0 / kTwoPi);
  arc.c3 = h - 1.0;
  // c3 starts as the thickness h - 1. The default top radius is w / angle + thickness / 2, so the
  // middle circle, of radius w / angle, has arc length w.
  arc.c2 = w / arc.c1 + arc.c3 / 2;
  if (n.size() == 3) {
    // With only a top radius the thickness keeps its proportion, e.g. w 100, h 21, angle pi/2: c3
    // 20, c2 about 73.7, and a top radius of 200 gives a thickness of about 54.3.
    arc.c3 = arc.c3 * n[2] / arc.c2;
    arc.c2 = n[2];
  } else if (n.size() == 4) {
    arc.c3 = n[2] - n[3];
    arc.c2 = n[2];
  }
  // Centre column of the source.
  arc.c4 = (w - 1) / 2.0;
  Bounds bounds;
  // The four corners of the arc: both edge angles at the top and bottom radii.
  const double lo = arc.c0 - arc.c1 / 2, hi = arc.c0 + arc.c1 / 2;
  for (double angle : {lo, hi})
    for (double r : {arc.c2, arc.c2 - arc.c3}) bounds.Add(r * std::cos(angle), r * std::sin(angle));
  if (hi - lo >= kTwoPi + kPi) {
    // Every direction of the circle is inside the angle.
    for (int32_t k = 0; k < 4; ++k)
      bounds.Add(arc.c2 * std::cos(k * kPi / 2), arc.c2 * std::sin(k * kPi / 2));
  } else if (std::isfinite(lo) && std::isfinite(hi)) {
    // Adds the outer circle's points at each multiple of 90 degrees strictly inside (lo, hi). E.g.
    // lo = -135 and hi = -45 degrees: k starts at -2, -180 is not above lo, -90 is added, and 0
    // ends the loop.
    for (double k = std::floor(lo / (kPi / 2)); k * (kPi / 2) < hi; ++k) {
      const double angle = k * (kPi / 2);
      if (angle > lo) bounds.Add(arc.c2 * std::cos(angle), arc.c2 * std::sin(angle));
    }
  }
  if (ErrorCode e = bounds.ToFrame(frame)) return e;
  // Turned into the factors Map uses only now, since the bounds needed the raw angle and
  // thickness.
  arc.c1 = kTwoPi * w / arc.c1;
  arc.c3 = h / arc.c3;
  return ERR_NONE;
}

ErrorCode MakePolar(std::span<const double> n, int32_t w, int32_t h, Polar& p, Frame& frame) {
  // Allowed counts are 0, 1, 2, 4, 5 and 6.
  if (n.size() == 3 || n.size() > 6) return ERR_WRONGUSAGE;
  double rmax = n.size() >= 1 ? n[0] : 0;
  p.rmin = n.size() >= 2 ? n[1] : 0;
  p.cx = n.size() >= 4 ? n[2] : w / 2.0;
  p.cy = n.size() >= 4 ? n[3] : h / 2.0;
  p.start = n.size() >= 5 ? Radians(n[4]) : -kPi;
  // end defaults to start; the next line then makes any empty span a full turn.
  p.end = n.size() >= 6 ? Radians(n[5]) : p.start;
  if (std::fabs(p.start - p.end) < kEpsilon) p.end += kTwoPi;
  if (rmax < kEpsilon) {
    // rmax 0 means the distance to the nearest edge from the centre; -1 means the farthest corner.
    if (std::fabs(rmax) < kEpsilon)
      rmax = std::min({std::fabs(p.cx), std::fabs(p.cy), std::fabs(p.cx - w), std::fabs(p.cy - h)});
    if (std::fabs(-1 - rmax) < kEpsilon) {
      double far = 0;
      for (double x : {p.cx, p.cx - w})
        for (double y : {p.cy, p.cy - h}) far = std::max(far, x * x + y * y);
      rmax = std::sqrt(far);
    }
  }
  // Negated so that NaN fails; rmax must be positive and above rmin, which may be zero.
  if (!(rmax >= kEpsilon) || !(p.rmin >= -kEpsilon) || !(rmax - p.rmin >= kEpsilon))
    return ERR_WRONGUSAGE;
  p.c6 = w / (p.end - p.start);
  p.c7 = h / (rmax - p.rmin);
  p.width = w;
  // With fewer than two numbers the mapping is centred on the plane's origin, so the frame below
  // spans -rmax to rmax.
  if (n.size() < 2) p.cx = p.cy = 0;
  Bounds bounds;
  // The square around the full circle.
  bounds.Add(p.cx - rmax, p.cy - rmax);
  bounds.Add(p.cx + rmax, p.cy + rmax);
  return bounds.ToFrame(frame);
}

ErrorCode MakeBarrel(std::span<const double> n, int32_t w, int32_t h, Barrel& b, Frame& frame) {
  const size_t count = n.size();
  if (count != 3 && count != 4 && count != 5 && count != 6 && count != 8 && count != 10)
    return ERR_WRONGUSAGE;
  // k maps half the shorter side to 1, e.g. w 200, h 100: k = 0.02, so r = 50 is radius 1. Scaling
  // A, B, C by k^3, k^2, k makes the polynomial in pixels equal the polynomial of k r.
  const double k = 2.0 / std::min(w, h);
  auto scaled = [k](double a, double bb, double c, double d) {
    return std::array<double, 4>{a * k * k * k, bb * k * k, c * k, d};
  };
  b.cx = (w - 1) / 2.0;
  b.cy = (h - 1) / 2.0;
  if (count >= 8) {
    b.xs = scaled(n[0], n[1], n[2], n[3]);
    b.ys = scaled(n[4], n[5], n[6], n[7]);
    if (count == 10) b.cx = n[8], b.cy = n[9];
  } else {
    const bool givenD = count == 4 || count == 6;
    // A missing D is 1 - A - B - C, so the polynomial is 1 at radius 1 and that circle stays put.
    b.xs = scaled(n[0], n[1], n[2], givenD ? n[3] : 1 - n[0] - n[1] - n[2]);
    b.ys = b.xs;
    if (count == 5) b.cx = n[3], b.cy = n[4];
    if (count == 6) b.cx = n[4], b.cy = n[5];
  }
  // Same size, origin at 0, so destination and source pixels line up.
  frame = {0, 0, w, h};
  return ERR_NONE;
}

// The mapping's coefficients and the destination frame from the numbers, then the picture.
template <typename Mapping>
using MakeMapping = ErrorCode (*)(std::span<const double>, int32_t, int32_t, Mapping&, Frame&);

template <typename Mapping>
ErrorCode MakeAndRender(MakeMapping<Mapping> make, std::span<const double> numbers,
                        const Source& src, bool smooth, bool maskOut, Bitmap& out) {
  Mapping mapping;
  Frame frame;
  // The Make function gets the source size.
  if (ErrorCode e = make(numbers, src.w, src.h, mapping, frame)) return e;
  return Render(mapping, frame, src, smooth, maskOut, out);
}

}  // namespace

int32_t DistortMaxNumbers(DistortMethod method) {
  switch (method) {
    case DistortMethod::kPerspective: return 8;
    case DistortMethod::kArc: return 4;
    case DistortMethod::kPolar: return 6;
    case DistortMethod::kBarrel: return 10;
  }
  // Reached only for values outside the enum's four.
  return 0;
}

ErrorCode DistortBitmap(DistortMethod method, std::span<const double> numbers,
                        const Bitmap& source, bool smooth, Bitmap& out) {
  // Only 4-byte pixels are handled.
  if (!source.pixels || source.pixels->bytesPerPixel != 4) return ERR_LOCKBMAP;
  const int32_t w = source.Width(), h = source.Height();
  if (w < 1 || h < 1) return ERR_LOCKBMAP;
  // A mask result for a masked source, or for an opaque source without smoothing, where every
  // sample is either visible or empty.
  const bool maskOut = source.mask || (!source.alpha && !smooth);
  try {
    Source src;
    src.px = source.pixels.get();
    src.w = w;
    src.h = h;
    // 255 where there is no plane; an alpha plane takes precedence over a mask.
    src.alpha.assign(static_cast<size_t>(w) * h, 255);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        uint8_t& a = src.alpha[static_cast<size_t>(y) * w + x];
        if (source.alpha) a = source.alpha->Row(y)[x];
        else if (source.mask) a = source.mask->Get(x, y) ? 255 : 0;
      }
    switch (method) {
      case DistortMethod::kPerspective:
        return MakeAndRender<Perspective>(MakePerspective, numbers, src, smooth, maskOut, out);
      case DistortMethod::kArc:
        return MakeAndRender<Arc>(MakeArc, numbers, src, smooth, maskOut, out);
      case DistortMethod::kPolar:
        return MakeAndRender<Polar>(MakePolar, numbers, src, smooth, maskOut, out);
      case DistortMethod::kBarrel:
        return MakeAndRender<Barrel>(MakeBarrel, numbers, src, smooth, maskOut, out);
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  // Reached only for a method value outside the enum.
  return ERR_WRONGUSAGE;
}

}  // namespace tembrovia::gfx::effects
