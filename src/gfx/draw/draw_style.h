// The drawing style every shape copies: fill, form (shadow, edge, anti-alias), line width, and
// the constants the draw commands share with the shape engine.
#pragma once

#include <cstdint>

#include "gfx/bgpic/fill.h"

namespace tembrovia::gfx::draw {

enum FormBits : int32_t { kFormNormal = 1, kFormAntialias = 16, kFormShadow = 32, kFormEdge = 64 };

enum ShapeType : int32_t {
  kShapeBox = 14,
  kShapeCircle = 15,
  kShapeEllipse = 16,
  kShapeLine = 17,
  kShapePlot = 18,
  kShapePolygon = 27,
  kShapeArc = 31,
};

enum ShadowDirection : int32_t {
  kShadowNorth = 0,
  kShadowNorthEast = 1,
  kShadowEast = 2,
  kShadowSouthEast = 3,
  kShadowSouth = 4,
  kShadowSouthWest = 5,
  kShadowWest = 6,
  kShadowNorthWest = 7,
};

constexpr int32_t kMaxLineWidth = 64;
constexpr int32_t kMaxPolygonVertices = 999;

// Linear from blue to black.
inline Gradient DefaultDrawGradient() {
  Gradient g;
  g.style = kGradientLinear;
  g.startColor = 0x0000FF;
  g.endColor = 0x000000;
  return g;
}

struct DrawStyle {
  int32_t fillStyle = kFillNone;
  int32_t formStyle = kFormNormal;
  Gradient gradient = DefaultDrawGradient();
  int32_t textureBrush = 0;
  int32_t textureX = 0;
  int32_t textureY = 0;
  uint32_t edgeColor = 0x0093DD;
  int32_t edgeSize = 2;
  uint32_t shadowColor = 0;
  int32_t shadowSize = 4;
  int32_t shadowDir = kShadowSouthEast;
  int32_t lineWidth = 1;
};

// The style's rules for values coming from scripts: unknown fill styles become none, sizes
// are kept within 1..64, unknown shadow directions become south-east, widths <= 0 become 1.
int32_t NormalizeFillStyle(int32_t style);
int32_t ClampStyleSize(int32_t size);
int32_t NormalizeShadowDirection(int32_t dir);
int32_t NormalizeLineWidth(int32_t width);

// Opacity of a drawing colour 0xTTRRGGBB: 255 - T.
constexpr int32_t ColorOpacity(uint32_t color) { return 255 - static_cast<int32_t>(color >> 24); }

}  // namespace tembrovia::gfx::draw
