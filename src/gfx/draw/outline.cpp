/*
 * Builds shape outlines as integer vertex lists. Curves are sampled from 16.16 sine and cosine
 * tables at a step chosen by the radius. A vertex may be mapped by the shape transform about a
 * pivot placed at the anchor fractions of the shape size. Consecutive duplicates are dropped and
 * outlines are closed by repeating the first point. NormalizeOutline moves the points so their
 * minimum is 0,0, records the size and adds the move to the shift.
 */
#include "gfx/draw/outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tembrovia::gfx::draw {
namespace {

// Built once, on first use through Tables(). Each entry is round(sin or cos · 65536) for the whole
// degrees 0..360.
struct FixedTables {
  std::array<int32_t, 361> sin{};
  std::array<int32_t, 361> cos{};
  FixedTables() {
    for (int32_t d = 0; d <= 360; ++d) {
      const double t = d * std::numbers::pi / 180.0;
      sin[d] = static_cast<int32_t>(std::lround(std::sin(t) * 65536.0));
      cos[d] = static_cast<int32_t>(std::lround(std::cos(t) * 65536.0));
    }
  }
};

const FixedTables& Tables() {
  static const FixedTables tables;
  return tables;
}

// % keeps the sign of the dividend, so -90 stays -90 and is then raised to 270.
int32_t Wrap360(int32_t d) {
  d %= 360;
  return d < 0 ? d + 360 : d;
}

IPoint Pivot(int32_t w, int32_t h, const ShapeTransform& t) {
  return {static_cast<int32_t>(w * t.anchorX), static_cast<int32_t>(h * t.anchorY)};
}

// Integer vertex from an exact point: floor without a transform, else mapped about the pivot
// and truncated.
IPoint Place(double x, double y, const ShapeTransform* t, IPoint pivot) {
  // floor rather than truncation, so -0.5 becomes -1.
  if (!t) return {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))};
  const double dx = x - pivot.x;
  const double dy = y - pivot.y;
  const Matrix2& m = t->matrix;
  // The matrix applies to the offset from the pivot, and the result is truncated toward zero.
  return {pivot.x + static_cast<int32_t>(m.m0 * dx + m.m2 * dy),
          pivot.y + static_cast<int32_t>(m.m1 * dx + m.m3 * dy)};
}

void Push(std::vector<IPoint>& out, IPoint p) {
  if (out.empty() || !(out.back() == p)) out.push_back(p);
}

void Close(std::vector<IPoint>& pts) {
  if (pts.size() > 1 && !(pts.front() == pts.back())) pts.push_back(pts.front());
}

const ShapeTransform* ActiveTransform(const ShapeTransform& t) {
  return t.IsIdentity() ? nullptr : &t;
}

}  // namespace

int32_t FixedSin(int32_t degrees) { return Tables().sin[Wrap360(degrees)]; }
int32_t FixedCos(int32_t degrees) { return Tables().cos[Wrap360(degrees)]; }

// Larger radii get finer steps: radius 2 gives 4 segments per circle, radius 10 gives 20 and
// radius 20 gives 72.
int32_t ArcStepDegrees(int32_t r) {
  if (r <= 2) return 90;
  if (r <= 9) return 30;
  if (r <= 14) return 18;
  return 5;
}

void AppendArc(std::vector<IPoint>& out, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
               int32_t start, int32_t end, const ShapeTransform* transform, IPoint pivot) {
  const int32_t step = ArcStepDegrees(std::max(rx, ry));
  auto vertex = [&](int32_t angle) {
    // The coordinates are in 16.16. y is subtracted, so rising angles run counter-clockwise on a
    // screen whose y grows downward.
    const int64_t x16 = (int64_t{cx} << 16) + int64_t{rx} * FixedCos(angle);
    const int64_t y16 = (int64_t{cy} << 16) - int64_t{ry} * FixedSin(angle);
    if (!transform) {
      Push(out, {static_cast<int32_t>(x16 >> 16), static_cast<int32_t>(y16 >> 16)});
    } else {
      Push(out, Place(x16 / 65536.0, y16 / 65536.0, transform, pivot));
    }
  };
  // The end angle is always added, even when the step does not divide the span: 0..100 with step
  // 30 gives 0, 30, 60, 90 and 100.
  for (int32_t a = start; a < end; a += step) vertex(a);
  vertex(end);
}

void NormalizeOutline(Outline& outline) {
  if (outline.points.empty()) {
    outline.width = outline.height = 0;
    return;
  }
  int32_t minX = outline.points[0].x, maxX = minX, minY = outline.points[0].y, maxY = minY;
  for (const IPoint& p : outline.points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  for (IPoint& p : outline.points) {
    p.x -= minX;
    p.y -= minY;
  }
  // The size counts both ends: points from 3 to 7 give width 5.
  outline.width = maxX - minX + 1;
  outline.height = maxY - minY + 1;
  // The shift keeps the outline in its place after its points are moved to start at 0.
  outline.shiftX += minX;
  outline.shiftY += minY;
}

void TransformOutline(Outline& outline, const ShapeTransform& transform) {
  if (transform.IsIdentity()) return;
  const IPoint pivot = Pivot(outline.width, outline.height, transform);
  for (IPoint& p : outline.points) p = Place(p.x, p.y, &transform, pivot);
  NormalizeOutline(outline);
}

Outline BoxOutline(int32_t w, int32_t h, const CornerLevels& corners,
                   const ShapeTransform& transform) {
  Outline o;
  o.width = w;
  o.height = h;
  const ShapeTransform* t = ActiveTransform(transform);
  const IPoint pivot = Pivot(w, h, transform);
  const bool round = std::any_of(corners.begin(), corners.end(), [](int32_t c) { return c != 0; });
  if (!round) {
    for (IPoint p : {IPoint{0, 0}, IPoint{w - 1, 0}, IPoint{w - 1, h - 1}, IPoint{0, h - 1}})
      Push(o.points, t ? Place(p.x, p.y, t, pivot) : p);
  } else {
    // The corner radius is level percent of half the shorter side, and level 0 counts as 1.
    // Example: a 200x100 box at level 50 gives r = 0.5 · 50 = 25.
    const int32_t half = std::min(w, h) / 2;
    // Top-left, bottom-left, bottom-right, top-right: centre offsets and the arc's angles.
    struct Corner { int32_t cornerX, cornerY, signX, signY, from; };
    static constexpr Corner kCorners[4] = {
        {0, 0, 1, 1, 90}, {0, 1, 1, -1, 180}, {1, 1, -1, -1, 270}, {1, 0, -1, 1, 0}};
    for (int32_t i = 0; i < 4; ++i) {
      int32_t level = std::clamp(corners[i], 0, 100);
      if (level == 0) level = 1;
      const int32_t r = static_cast<int32_t>(level / 100.0 * half);
      const Corner& c = kCorners[i];
      const int32_t px = c.cornerX ? w - 1 : 0;
      const int32_t py = c.cornerY ? h - 1 : 0;
      // When the radius truncates to 0, as in tiny boxes, the corner stays a sharp point.
      if (r == 0) {
        Push(o.points, t ? Place(px, py, t, pivot) : IPoint{px, py});
      } else {
        // The arc's centre lies r inside the corner toward the box, and the arc sweeps 90 degrees
        // starting at `from`.
        AppendArc(o.points, px + c.signX * r, py + c.signY * r, r, r, c.from, c.from + 90, t,
                  pivot);
      }
    }
  }
  Close(o.points);
  if (t) NormalizeOutline(o);
  return o;
}

Outline EllipseOutline(int32_t w, int32_t h, const ShapeTransform& transform) {
  Outline o;
  o.width = w;
  o.height = h;
  const ShapeTransform* t = ActiveTransform(transform);
  AppendArc(o.points, w / 2, h / 2, w / 2, h / 2, 0, 360, t, Pivot(w, h, transform));
  Close(o.points);
  if (t) NormalizeOutline(o);
  return o;
}

Outline ArcOutline(int32_t w, int32_t h, int32_t start, int32_t end, bool clockwise,
                   const ShapeTransform& transform) {
  Outline o;
  o.width = w;
  o.height = h;
  if (start == end) return o;
  // Whole turns are added so the sweep runs forward: clockwise raises end above start,
  // counter-clockwise raises start above end.
  int64_t s = start, e = end;
  if (clockwise) {
    if (e < s) e += 360 * ((s - e - 1) / 360 + 1);
  } else if (s < e) {
    s += 360 * ((e - s - 1) / 360 + 1);
  }
  int64_t lo = std::min(-s, -e), hi = std::max(-s, -e);
  // These are the turns that bring lo into 0..359. Example: start 0, end 90 clockwise gives lo -90
  // and hi 0, which become 270 and 360.
  const int64_t turns = lo < 0 ? (-lo + 359) / 360 : -(lo / 360);
  lo += 360 * turns;
  hi += 360 * turns;
  const ShapeTransform* t = ActiveTransform(transform);
  const IPoint pivot = Pivot(w, h, transform);
  // A span of more than a full turn draws the whole ellipse with no centre point. Otherwise the
  // centre is added, which makes a pie slice.
  if (hi - lo > 360) {
    AppendArc(o.points, w / 2, h / 2, w / 2, h / 2, 0, 360, t, pivot);
  } else {
    AppendArc(o.points, w / 2, h / 2, w / 2, h / 2, static_cast<int32_t>(lo),
              static_cast<int32_t>(hi), t, pivot);
    Push(o.points, t ? Place(w / 2, h / 2, t, pivot) : IPoint{w / 2, h / 2});
  }
  Close(o.points);
  if (t) NormalizeOutline(o);
  return o;
}

ErrorCode PolygonOutline(const std::vector<double>& coords, const ShapeTransform& transform,
                         Outline& out) {
  out = Outline{};
  const size_t count = coords.size() / 2;
  // Fewer than two or more than 999 vertices is a usage error, and an odd trailing coordinate is
  // ignored.
  if (count < 2 || count > static_cast<size_t>(999)) return ERR_WRONGUSAGE;
  // Non-finite values and values beyond 2^28 are refused before they are converted to int32.
  constexpr double kLimit = 1 << 28;
  for (size_t i = 0; i < count; ++i) {
    const double x = coords[2 * i], y = coords[2 * i + 1];
    if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kLimit || std::fabs(y) > kLimit)
      return ERR_WRONGUSAGE;
    // nearbyint follows the current rounding mode; by default that is to nearest, with halves
    // going to even.
    out.points.push_back({static_cast<int32_t>(std::nearbyint(x)),
                          static_cast<int32_t>(std::nearbyint(y))});
  }
  // The outline is closed and normalised before it is transformed, so the pivot is taken from the
  // polygon's own size.
  Close(out.points);
  NormalizeOutline(out);
  TransformOutline(out, transform);
  return ERR_NONE;
}

}  // namespace tembrovia::gfx::draw
