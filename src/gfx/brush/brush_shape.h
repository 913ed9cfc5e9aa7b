// Brush pictures as wholes: copies, crops, mirrors, the visible bounds that TrimBrush keeps,
// the rotation matrix, and the changes between mask and alpha channel.
#pragma once

#include <cstdint>
#include <optional>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "gfx/bitmap/transform.h"
#include "platform/pixel_rect.h"

namespace tembrovia::gfx {

// A copy of the rectangle (cut to the picture) with its planes. ERR_BADDIMENSIONS for an
// empty rectangle, ERR_MEM; `out` is untouched on failure.
ErrorCode CopyBitmapRect(const Bitmap& src, int32_t x, int32_t y, int32_t width, int32_t height,
                         Bitmap& out);
ErrorCode CopyBitmap(const Bitmap& src, Bitmap& out);

// Left-right when horizontal, else upside down; the planes follow.
void FlipBitmap(Bitmap& bitmap, bool horizontal);

// The smallest rectangle holding every visible pixel (mask bit set, alpha above 0); the whole
// picture without a plane; nothing when no pixel is visible.
std::optional<PixelRect> VisibleBounds(const Bitmap& bitmap);

// The matrix of RotateBrush: t = 360 - (angle mod 360) degrees,
// (sx cos t, sx sin t, -sy sin t, sy cos t).
Matrix2 RotationMatrix(double angle, double scaleX, double scaleY);

// ChangeBrushTransparency: -1 removes both planes; kMask makes a mask (from alpha 255, or
// fully visible), kAlpha an alpha channel (255 where the mask is set, 0 elsewhere, or all
// 255). Other kinds are ERR_WRONGUSAGE; ERR_MEM.
constexpr int32_t kTransparencyMask = 28;
constexpr int32_t kTransparencyAlpha = 30;
ErrorCode ChangeTransparency(Bitmap& bitmap, int32_t kind);

// A fully visible (or, with clear, fully transparent) plane of the picture's size.
ErrorCode AddMask(Bitmap& bitmap, bool clear);
ErrorCode AddAlpha(Bitmap& bitmap, bool clear);

}  // namespace tembrovia::gfx
