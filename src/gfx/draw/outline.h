// Shapes as closed polygons of integer vertices in the shape's own box (origin top-left):
// boxes with optional round corners, ellipses, pie slices and free polygons, with the optional
// 2x2 transform applied about an anchor pivot.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bitmap/transform.h"

namespace tembrovia::gfx::draw {

struct IPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const IPoint&) const = default;
};

// The matrix and the anchor fractions of the draw tags.
struct ShapeTransform {
  Matrix2 matrix;
  double anchorX = 0.0;
  double anchorY = 0.0;

  bool IsIdentity() const {
    return matrix.m0 == 1 && matrix.m1 == 0 && matrix.m2 == 0 && matrix.m3 == 1;
  }
};

// A finished outline: vertices relative to the body box, the box size, and how far the box's
// top-left corner lies from the requested position (non-zero after a transform or for
// polygons, whose box starts at the smallest vertex).
struct Outline {
  std::vector<IPoint> points;
  int32_t width = 0;
  int32_t height = 0;
  int32_t shiftX = 0;
  int32_t shiftY = 0;
};

// Sine and cosine of the whole degrees 0..360 in 16.16 fixed point.
int32_t FixedSin(int32_t degrees);
int32_t FixedCos(int32_t degrees);

// The angular step for arcs of the larger radius r.
int32_t ArcStepDegrees(int32_t r);

// Appends the arc vertices from start to end degrees (start <= end, counter-clockwise in
// mathematical orientation, screen y downward) of the ellipse centred at (cx, cy). The vertex
// at end lands exactly on the end angle; repeats of the previous vertex are skipped. With a
// transform the exact point is mapped about `pivot` before it is cut to an integer.
void AppendArc(std::vector<IPoint>& out, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
               int32_t start, int32_t end, const ShapeTransform* transform, IPoint pivot);

// Corner levels top-left, bottom-left, bottom-right, top-right as given (0..100 after
// clamping; all zero means square corners).
using CornerLevels = std::array<int32_t, 4>;

Outline BoxOutline(int32_t w, int32_t h, const CornerLevels& corners,
                   const ShapeTransform& transform);
// The ellipse filling a w x h box (radii w div 2, h div 2).
Outline EllipseOutline(int32_t w, int32_t h, const ShapeTransform& transform);
// A pie slice of the ellipse of the w x h box, angles in degrees clockwise on screen from three
// o'clock. Equal angles give an empty outline.
Outline ArcOutline(int32_t w, int32_t h, int32_t start, int32_t end, bool clockwise,
                   const ShapeTransform& transform);
// Vertex pairs (x0, y0, x1, y1, ...). ERR_WRONGUSAGE for fewer than 2 or more than 999
// vertices or a coordinate that is not finite or far outside the 32-bit range.
ErrorCode PolygonOutline(const std::vector<double>& coords, const ShapeTransform& transform,
                         Outline& out);

// Maps vertices about the pivot and moves them so that their bounding box starts at (0, 0);
// updates width, height and the shift.
void TransformOutline(Outline& outline, const ShapeTransform& transform);

// Recomputes width and height from the vertices, moving their minimum to (0, 0) and adding it
// to the shift.
void NormalizeOutline(Outline& outline);

}  // namespace tembrovia::gfx::draw
