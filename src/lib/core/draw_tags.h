// The draw tags: the optional table of drawing commands, DisplayBrush, the text commands and
// the layer commands, read by one parser into a transform block and a style block. Every
// reading starts from the run's defaults (SetDrawTagsDefault), so a key the table leaves out
// keeps its default.
#pragma once

#include <cstdint>
#include <string>

#include "common/error_codes.h"
#include "vm/api.h"

namespace tembrovia {

struct DrawTagTransform {
  double scaleX = 1;
  double scaleY = 1;
  double rotate = 0;           // degrees, reduced modulo 360
  double matrix[4] = {1, 0, 0, 1};  // m0, m1, m2, m3: from scale and rotation, or "transform"
  bool matrixGiven = false;    // "transform" replaced scale and rotation
  int32_t width = 0;           // target size in pixels; 0: not set (only with kTagSize)
  int32_t height = 0;
  bool smooth = false;
  double anchorX = 0;
  double anchorY = 0;

  bool IsIdentity() const {
    return matrix[0] == 1 && matrix[1] == 0 && matrix[2] == 0 && matrix[3] == 1;
  }
};

struct DrawTagStyle {
  bool hidden = false;
  int32_t transparency = 0;  // 0..255
  int32_t tint = 0;          // 0..255; non-zero tints
  uint32_t tintColor = 0;
  int32_t insertPos = 0;     // 0: not given, else the 1-based position asked for
  bool shadow = false;
  uint32_t shadowColor = 0;
  int32_t shadowDir = 3;     // south-east
  int32_t shadowSize = 4;
  double shadowRadius = 5;
  double shadowSigma = 5.0 / 3.0;
  bool border = false;
  uint32_t borderColor = 0;
  int32_t borderSize = 1;
  bool filtersGiven = false;  // "filters" is read by the layer engine itself
  std::string name;
};

struct DrawTags {
  DrawTagTransform transform;
  DrawTagStyle style;
};

enum DrawTagFlag : uint32_t {
  kTagsMandatory = 0x1,  // a non-table argument is ERR_TABEXPECTED instead of "no tags"
  kTagsSize = 0x2,       // "width" and "height" are target sizes
  kTagsTextEdge = 0x4,   // "edgecolor", "edgesize", "outlinethickness" name the border
};

// The run's defaults, which every reading starts from.
DrawTags& DrawTagDefaults(VMState* state);

// Reads the table at `index` (0, none or Nil: the defaults alone, unless mandatory) into `out`.
// ERR_WRONGUSAGE for a zero scale or matrix diagonal, anchors outside 0..1, a shadow with
// radius < 1, size < 0 or sigma <= 0, a border of size <= 0; ERR_INVINSERT for a negative
// insert position; ERR_NAMETOOLONG for names over 255 bytes; ERR_TABEXPECTED when mandatory.
ErrorCode ReadDrawTags(VMState* state, int index, uint32_t flags, DrawTags& out);
// The same, starting from `start` instead of the defaults.
ErrorCode ReadDrawTagsFrom(VMState* state, int index, uint32_t flags, const DrawTags& start,
                           DrawTags& out);

// The matrix of scale and rotation: t = 360 - angle, m0 = sx cos t, m1 = sx sin t,
// m2 = -sy sin t, m3 = sy cos t.
void ScaleRotationMatrix(double scaleX, double scaleY, double angle, double out[4]);

}  // namespace tembrovia
