// The text style: style bits, colours and the shadow and edge settings of text output.
#pragma once

#include <cstdint>
#include <memory>

#include "text/font_record.h"

namespace tembrovia::text {

constexpr uint32_t kStyleNormal = 1;
constexpr uint32_t kStyleBold = 2;
constexpr uint32_t kStyleItalic = 4;
constexpr uint32_t kStyleUnderlined = 8;
constexpr uint32_t kStyleAntialias = 16;
constexpr uint32_t kStyleShadow = 32;
constexpr uint32_t kStyleEdge = 64;

constexpr int32_t kMaxShadowSize = 64;
constexpr int32_t kMaxEdgeSize = 64;
constexpr int32_t kMaxTagEdgeSize = 8;

// The settings that may change from run to run (format tags change them inside a string).
struct RunStyle {
  uint32_t style = kStyleNormal;
  uint32_t color = 0xFFFFFF;  // ARGB; an alpha byte of 0 is opaque
  uint32_t shadowColor = 0;
  uint32_t edgeColor = 0;
  int32_t shadowSize = 1;
  int32_t shadowDir = 3;
  int32_t edgeSize = 1;

  bool operator==(const RunStyle&) const = default;
};

struct TextStyle {
  RunStyle run;
  std::shared_ptr<FontRecord> font;
};

// Shadow directions: north, then clockwise.
inline void ShadowOffset(const RunStyle& s, int32_t& dx, int32_t& dy) {
  static constexpr int8_t kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  static constexpr int8_t kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
  const int32_t dir = s.shadowDir >= 0 && s.shadowDir <= 7 ? s.shadowDir : 3;
  dx = kDx[dir] * s.shadowSize;
  dy = kDy[dir] * s.shadowSize;
}

}  // namespace tembrovia::text
