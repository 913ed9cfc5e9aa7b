// The shape engine: a ShapeRequest becomes a picture of its canvas (body, edge and shadow
// painted in their order) and the position of that picture. Every command that draws a shape,
// and every layer that shows one, goes through RenderShape.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/draw/draw_style.h"
#include "gfx/draw/outline.h"
#include "platform/pixel_rect.h"

namespace tembrovia::gfx::draw {

struct ShapeRequest {
  int32_t type = kShapeBox;
  int32_t x = 0;  // position before the anchor; position constants resolved by `resolve`
  int32_t y = 0;
  int32_t width = 0;   // boxes; circles and ellipses 2r + 1
  int32_t height = 0;
  CornerLevels corners{0, 0, 0, 0};
  int32_t startAngle = 0;  // arcs
  int32_t endAngle = 0;
  bool clockwise = true;
  std::vector<double> vertices;  // polygons: x0, y0, x1, y1, ...
  IPoint lineEnd;                 // lines: from (x, y) to lineEnd, both absolute
  int32_t thickness = 1;          // lines
  uint32_t color = 0;             // 0xTTRRGGBB
  DrawStyle style;
  ShapeTransform transform;
  const PixelBuffer* texture = nullptr;  // the texture brush's picture for #FILLTEXTURE
  bool smoothTexture = false;            // bilinear when the transform scales the texture
};

// Resolves a coordinate (which may be a position constant) against an object size; vertical
// picks the vertical constants.
using PositionResolver = std::function<int32_t(int32_t value, int32_t size, bool vertical)>;

struct RenderedShape {
  Bitmap picture;  // empty when the shape draws nothing (an arc with equal angles)
  int32_t x = 0;
  int32_t y = 0;
};

struct RenderOptions {
  bool allowFastBox = true;  // off: boxes take the coverage path (tests compare the two)
  PositionResolver resolve;  // null: coordinates are absolute
};

// ERR_WRONGUSAGE for sizes or radii below 1, a polygon count outside 2..999 or a texture fill
// without texture; ERR_MEM when the canvas does not fit into memory.
ErrorCode RenderShape(const ShapeRequest& request, const RenderOptions& options,
                      RenderedShape& out);

struct ClipRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = INT32_MAX;
  int32_t height = INT32_MAX;
};

// The fast box drawn straight into an opaque picture (a display's), cut to `clip`: the same
// pixels as RenderShape's picture blitted there. ERR_WRONGUSAGE when the box is no fast box,
// or when a translucent body, edge or shadow lies over another of them (their picture
// composes them first and is blended once, which painting them in turn does not give).
ErrorCode DrawFastBoxDirect(const ShapeRequest& request, const RenderOptions& options,
                            PixelBuffer& dst, const ClipRect& clip);

// The rectangle DrawFastBoxDirect may change before it is cut (the box's canvas: body, edge and
// shadow), in the picture's coordinates; its errors are DrawFastBoxDirect's.
ErrorCode FastBoxDirectArea(const ShapeRequest& request, const RenderOptions& options,
                            PixelRect& area);

// Line thickness after the transform: round(|m0| * t), kept within 1..64.
int32_t EffectiveThickness(int32_t thickness, const ShapeTransform& transform);

// True when the box takes the rectangle path (no round corners, no transform, no
// anti-aliasing, filled or outlined one pixel wide).
bool IsFastBox(const ShapeRequest& request);

}  // namespace tembrovia::gfx::draw
