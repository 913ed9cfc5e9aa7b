// Composition of a BGPic's layers: the pictures each layer is drawn from (transformed,
// filtered, border and shadow images, made on first need and kept), and ComposeRegion, which
// rebuilds a rectangle from the picture under the layers and the layers bottom to top.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "layers/layer.h"
#include "layers/layer_stack.h"

namespace tembrovia::layers {

// The picture a layer's content comes from before any transform: its own content image, or
// its object's picture (frame, part offsets). *sx, *sy: the corner of the layer's rectangle in
// it. Null when the object is gone.
const gfx::Bitmap* BaseImage(const Layer& layer, int32_t* sx, int32_t* sy);

// Brings drawnWidth/drawnHeight and the transformed image up to date with the transform.
// ERR_WRONGUSAGE for a matrix that cannot be applied; errors of the transform and scaler.
ErrorCode UpdateGeometry(Layer& layer);

// The picture composition, collision and hit tests use (the filtered image when filters are
// on, the transformed one, the content, or the object's picture), with the corner of the
// drawn rectangle in it. Builds the filtered image when filters are on and it is missing.
const gfx::Bitmap* ChosenImage(Layer& layer, int32_t* sx, int32_t* sy);

// The chosen picture as a whole picture of the drawn size: the chosen image itself, or a copy
// in `scratch` when the layer draws a rectangle of a larger picture. Null when there is none.
const gfx::Bitmap* ShownImage(Layer& layer, gfx::Bitmap& scratch);

// The border and shadow pictures (null when off or when they cannot be made). The border
// image's top-left corner is BorderRect()'s; the shadow image's is ShadowRect()'s.
const gfx::Bitmap* BorderImage(Layer& layer);
const gfx::Bitmap* ShadowImage(Layer& layer);

// Applies the enabled filters of a style (highest priority first, slot order within a
// priority) and the tint to a picture in place.
ErrorCode ApplyFilters(const LayerStyle& style, gfx::Bitmap& bitmap);

enum ComposeFlag : uint32_t {
  kComposeNoSprites = 1,
  kComposeSpritesOnly = 2,
};

struct ComposeStats {
  int64_t pixels = 0;  // destination pixels written by the background copy
  int64_t layersDrawn = 0;
};

// Rebuilds rect (stack coordinates) of a picture of width x height into dst, where stack
// point (x, y) lands on dst (x - dstOffsetX, y - dstOffsetY). The rectangle is cut to the
// picture and to dst. `background` supplies the picture under the layers (null: black). The
// debug channel hears of empty rectangles, negative corners and a missing destination.
void ComposeRegion(LayerStack& stack, const gfx::PixelBuffer* background, int32_t width,
                   int32_t height, gfx::PixelBuffer* dst, Rect rect, int32_t dstOffsetX = 0,
                   int32_t dstOffsetY = 0, uint32_t flags = 0, ComposeStats* stats = nullptr);

// Draws w x h of an image at (sx, sy) into dst at (dx, dy) through its mask or alpha, at
// `opacity` (255 = as it is), and through an optional clip mask (whose pixel (0, 0) lies on
// dst at clipX, clipY). The rectangle is cut to both pictures.
void DrawImage(const gfx::Bitmap& image, int32_t sx, int32_t sy, gfx::PixelBuffer& dst,
               int32_t dx, int32_t dy, int32_t w, int32_t h, int32_t opacity,
               const gfx::MaskPlane* clipMask = nullptr, int32_t clipX = 0, int32_t clipY = 0);

}  // namespace tembrovia::layers
