/*
 * Pure integer helpers for display sizes. Percentages and aspect-following sides are computed in
 * 64 bits and then clamped by AtLeastOne into 1..INT32_MAX. ComputeLetterbox builds on
 * FollowAspect to fit the picture into the area and split the spare pixels into margins.
 */
#include "gfx/display/scale_geometry.h"

#include <algorithm>
#include <limits>

namespace tembrovia::gfx {
namespace {

// Results below 1, negatives included, become 1, and values past the int32 range saturate instead
// of wrapping.
int32_t AtLeastOne(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 1, std::numeric_limits<int32_t>::max()));
}

// round(a · b / c) with halves rounded up, for a, b >= 0 and c > 0.
int64_t MulDivRoundHalfUp(int64_t a, int64_t b, int64_t c) { return (2 * a * b + c) / (2 * c); }

}  // namespace

// The division truncates before the clamp: 1 percent of 50 is 50/100 = 0, which is raised to 1.
int32_t PercentOfSize(int64_t percent, int32_t size) {
  return AtLeastOne(percent * int64_t{size} / 100);
}

int32_t ResolveScaleSide(int32_t stored, int32_t logical) {
  if (stored == 0) return AtLeastOne(logical);
  // Example: stored -150 with logical 200 gives 150 · 200 / 100 = 300.
  if (stored < 0) return PercentOfSize(-int64_t{stored}, logical);
  return stored;
}

int32_t FollowAspect(int32_t other, int32_t this_old, int32_t other_old) {
  if (other_old < 1) return AtLeastOne(this_old);
  // Negative inputs count as 0. Example: other 640, this_old 3, other_old 4 gives (2·640·3 + 4) /
  // 8 = 3844 / 8 = 480.
  return AtLeastOne(MulDivRoundHalfUp(std::max(other, 0), std::max(this_old, 0), other_old));
}

Letterbox ComputeLetterbox(int32_t logical_w, int32_t logical_h, int32_t area_w, int32_t area_h,
                           bool keep_proportions) {
  Letterbox box;
  area_w = std::max(area_w, 1);
  area_h = std::max(area_h, 1);
  box.width = area_w;
  box.height = area_h;
  if (keep_proportions) {
    logical_w = std::max(logical_w, 1);
    logical_h = std::max(logical_h, 1);
    // Example: logical 320x200 in an 800x600 area gives height 500, which fits, so the box is
    // 800x500 with top and bottom margins of 50.
    box.height = FollowAspect(area_w, logical_h, logical_w);
    if (box.height > area_h) {
      box.height = area_h;
      // The min keeps rounding half up from pushing the width one pixel past the area.
      box.width = std::min(FollowAspect(area_h, logical_w, logical_h), area_w);
    }
  }
  box.left = (area_w - box.width) / 2;
  // The right and bottom margins take the odd pixel: a spare of 101 gives left 50 and right 51.
  box.right = area_w - box.width - box.left;
  box.top = (area_h - box.height) / 2;
  box.bottom = area_h - box.height - box.top;
  return box;
}

}  // namespace tembrovia::gfx
