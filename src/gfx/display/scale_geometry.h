// The arithmetic of display sizes: percentages, one side following the other by the aspect
// ratio, and the letterbox that keeps a scaled picture's proportions inside a window.
#pragma once

#include <cstdint>

namespace tembrovia::gfx {

// percent · size / 100 in 64 bits, never below 1: a display's scale size is at least one
// pixel even for 1 % of 50 pixels.
int32_t PercentOfSize(int64_t percent, int32_t size);

// A stored scale width or height: 0 = not set (the logical size), -n = n percent of the
// logical size, n > 0 = n pixels. Never below 1.
int32_t ResolveScaleSide(int32_t stored, int32_t logical);

// The side that follows `other` with the aspect ratio this_old : other_old, rounded half up
// (a fraction of .5 rounds up). At least 1; other_old below 1 gives this_old.
int32_t FollowAspect(int32_t other, int32_t this_old, int32_t other_old);

// Where a picture of the logical size goes in a window area of area_w x area_h.
struct Letterbox {
  int32_t width = 0;   // the picture's size inside the area
  int32_t height = 0;
  int32_t left = 0;    // margins, filled black
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Without keep_proportions the picture fills the area. With it, the width is tried first
// and the height follows the aspect ratio; when that height does not fit, the height is
// taken and the width follows. Left and top margins are half the spare space (rounded
// down), right and bottom the rest. Sizes below 1 count as 1.
Letterbox ComputeLetterbox(int32_t logical_w, int32_t logical_h, int32_t area_w, int32_t area_h,
                           bool keep_proportions);

}  // namespace tembrovia::gfx
