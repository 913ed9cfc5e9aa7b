/*
 * Turns position values into coordinates. A value within kPositionOffsetReach of one of the nine
 * position constants means that constant's placement on its axes, shifted by the difference as an
 * offset. Any other value is a plain coordinate. ResolvePosition places an item of the given size
 * inside its container's origin and size using 64-bit arithmetic, then clamps the result to int32.
 */
#include "gfx/display/position.h"

#include <algorithm>
#include <array>
#include <limits>

namespace tembrovia::gfx {
namespace {

enum class Place { kStart, kCenter, kEnd, kBefore, kAfter };

struct ConstantPlace {
  int32_t constant;
  Place place;
  bool horizontal;
  bool vertical;
};

constexpr std::array<ConstantPlace, 9> kPlaces{{
    {kPosCenter, Place::kCenter, true, true},
    {kPosLeft, Place::kStart, true, false},
    {kPosRight, Place::kEnd, true, false},
    {kPosTop, Place::kStart, false, true},
    {kPosBottom, Place::kEnd, false, true},
    {kPosLeftOut, Place::kBefore, true, false},
    {kPosRightOut, Place::kAfter, true, false},
    {kPosTopOut, Place::kBefore, false, true},
    {kPosBottomOut, Place::kAfter, false, true},
}};

// The first match in table order wins, so where two ranges overlap the earlier constant decides.
const ConstantPlace* FindPlace(int32_t value) {
  for (const ConstantPlace& place : kPlaces) {
    if (value >= place.constant - kPositionOffsetReach &&
        value <= place.constant + kPositionOffsetReach) {
      return &place;
    }
  }
  return nullptr;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

bool IsPositionConstant(int32_t value) { return FindPlace(value) != nullptr; }

int32_t ResolvePosition(int32_t value, int32_t size, int32_t container, int32_t origin,
                        Axis axis) {
  const ConstantPlace* place = FindPlace(value);
  if (!place) return value;
  // A constant that belongs only to the other axis, such as kPosLeft given for y, is kept as a
  // plain number.
  if (!(axis == Axis::kHorizontal ? place->horizontal : place->vertical)) return value;
  const int64_t offset = int64_t{value} - place->constant;
  const int64_t o = origin, c = container, s = size;
  int64_t at = 0;
  switch (place->place) {
    // Example: an item of size 800 in a container of 1920 at origin 0, given kPosCenter + 10,
    // gives (1920 - 800) / 2 + 10 = 570.
    case Place::kCenter: at = o + (c - s) / 2; break;
    case Place::kStart: at = o; break;
    case Place::kEnd: at = o + c - s; break;
    case Place::kBefore: at = o - s; break;
    case Place::kAfter: at = o + c; break;
  }
  return Clamp32(at + offset);
}

}  // namespace tembrovia::gfx
