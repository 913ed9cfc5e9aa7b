// Position constants: a coordinate may name a place relative to a container instead of a
// pixel (#CENTER, #LEFT ... #BOTTOMOUT), each with an offset of up to 4999 either way. Window
// positions, brushes, layers and text all resolve them the same way.
#pragma once

#include <cstdint>

namespace tembrovia::gfx {

enum PositionConstant : int32_t {
  kPosCenter = -100000,
  kPosLeft = -90000,
  kPosRight = -80000,
  kPosTop = -70000,
  kPosBottom = -60000,
  kPosLeftOut = -50000,
  kPosRightOut = -40000,
  kPosTopOut = -30000,
  kPosBottomOut = -20000,
};

// Reach of the offset around a constant.
constexpr int32_t kPositionOffsetReach = 4999;

enum class Axis { kHorizontal, kVertical };

// The coordinate for an object of `size` in a container of `container` pixels starting at
// `origin`. Values that are not a constant of this axis (within its offset reach) are
// absolute coordinates and come back unchanged. Computed in 64 bits and clamped to int32.
int32_t ResolvePosition(int32_t value, int32_t size, int32_t container, int32_t origin,
                        Axis axis);

// Whether `value` is one of the constants of either axis (with its offset).
bool IsPositionConstant(int32_t value);

}  // namespace tembrovia::gfx
