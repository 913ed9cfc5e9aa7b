// Pixel collision of two pictures placed on the screen (layers, brushes, sprites, boxes): the
// rectangles must overlap, and when either side has a mask, an alpha channel or a masked clip
// region, some pixel of the overlap must be opaque in every one of them.
#pragma once

#include <cstdint>

#include "gfx/bitmap/pixel_buffer.h"
#include "layers/layer.h"

namespace tembrovia::layers {

struct CollisionSide {
  Rect rect;                              // where it lies on the screen
  const gfx::MaskPlane* mask = nullptr;   // its transparency, pixel (0, 0) at rect's corner
  const gfx::AlphaPlane* alpha = nullptr; //   (plus planeX/planeY)
  int32_t planeX = 0;
  int32_t planeY = 0;
  const gfx::MaskPlane* clipMask = nullptr;  // a masked clip region, pixel (0, 0) at clipX, clipY
  int32_t clipX = 0;
  int32_t clipY = 0;
};

// Inclusive-edge box test; an empty box never collides.
bool BoxesCollide(const Rect& a, const Rect& b);

// The pixel test. Empty rectangles never collide.
bool SidesCollide(const CollisionSide& a, const CollisionSide& b);

}  // namespace tembrovia::layers
