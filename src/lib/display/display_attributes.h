// The attribute table of CreateDisplay and SetDisplayAttributes, read into a plain record
// that the commands then apply. Reading checks every value; nothing is applied when a value
// is bad.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "gfx/bgpic/fill.h"
#include "platform/pixel_rect.h"
#include "vm/api.h"

namespace tembrovia {

// The largest side of a display or of its scaled picture; larger is ERR_DISPLAYSIZE.
constexpr int32_t kMaxDisplaySide = 16384;

// ERR_DISPLAYSIZE, with the size ("640x480") its message names, for a side past
// kMaxDisplaySide; ERR_NONE otherwise.
ErrorCode CheckDisplaySize(int32_t width, int32_t height);

struct DisplayAttributes {
  uint32_t setFlags = 0;    // boolean keys given as true
  uint32_t clearFlags = 0;  // boolean keys given as false
  std::optional<std::vector<PixelRect>> dragRegions;
  std::optional<std::vector<PixelRect>> sizeRegions;
  std::optional<int32_t> x, y;
  std::optional<int32_t> scaleWidth, scaleHeight;  // pixels, or -n for n percent
  std::optional<int32_t> scaleMode;
  std::optional<int32_t> bgpic;
  std::optional<int32_t> width, height;
  std::optional<gfx::FillDescription> fill;
  std::optional<std::string> title;
  bool private1 = false, private2 = false, private3 = false;
};

// Reads the table at stack index `table`. `create` allows the keys only CreateDisplay takes
// ("hidden", "layers", "private1".."private3"); `fill` is the fill that fill keys change.
// Returns the command's error (ERR_WRONGUSAGE, ERR_MISSINGPARAMTR ...); raises the argument
// helpers' errors for values of the wrong type.
ErrorCode ReadDisplayAttributes(VMState* state, int table, bool create,
                                const gfx::FillDescription& fill, DisplayAttributes& out);

// The gradient keys ("gradientstyle" ... "gradientcolors") into g.
ErrorCode ReadGradientKeys(VMState* state, int table, gfx::Gradient& g);

// The stops table on top of the stack (colour, position ...): ERR_NUMTABLEARG,
// ERR_MISSINGPARAMTR, ERR_WRONGUSAGE (a position outside 0..1, a single stop),
// ERR_INTERNAL (more than 64).
ErrorCode ReadStopsOnTop(VMState* state, gfx::Gradient& g);

}  // namespace tembrovia
