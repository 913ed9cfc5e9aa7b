// The colour commands. Colours are read as bit patterns (truncated, low 32 bits) and come back
// as unsigned 32-bit numbers.
#include "common/numeric_conversion.h"
#include "lib/core/arguments.h"
#include "lib/graphics/graphics_commands.h"

namespace tembrovia {
namespace {

uint32_t CheckColor(VMState* state, int i) { return TruncToLow32(CheckNumber(state, i)); }

int PushColor(VMState* state, uint32_t colour) {
  PushNumber(state, static_cast<double>(colour));
  return 1;
}

// Red, Green, Blue: the byte at `shift`.
int ColorByte(VMState* state, int shift) {
  CheckArgCount(state, 1, 1);
  return PushColor(state, (CheckColor(state, 1) >> shift) & 0xFF);
}

// c1 + (((c2 - c1) * ratio) >> 8) with an arithmetic shift.
uint32_t MixChannel(uint32_t c1, uint32_t c2, int32_t ratio) {
  const int32_t a = static_cast<int32_t>(c1 & 0xFF), b = static_cast<int32_t>(c2 & 0xFF);
  return static_cast<uint32_t>(a + (((b - a) * ratio) >> 8)) & 0xFF;
}

}  // namespace

int CmdRGB(VMState* state) {
  CheckArgCount(state, 3, 3);
  const uint32_t r = CheckColor(state, 1), g = CheckColor(state, 2), b = CheckColor(state, 3);
  return PushColor(state, (r << 16) | (g << 8) | b);
}

int CmdARGB(VMState* state) {
  CheckArgCount(state, 2, 2);
  const uint32_t a = CheckColor(state, 1), rgb = CheckColor(state, 2);
  return PushColor(state, (a << 24) | rgb);
}

int CmdRed(VMState* state) { return ColorByte(state, 16); }
int CmdGreen(VMState* state) { return ColorByte(state, 8); }
int CmdBlue(VMState* state) { return ColorByte(state, 0); }

int CmdMixRGB(VMState* state) {
  CheckArgCount(state, 3, 3);
  const uint32_t c1 = CheckColor(state, 1), c2 = CheckColor(state, 2);
  // A number or a percentage of 255; any other kind of value is a wrong use, not a type error.
  const int type = Type(state, 3);
  if (type != TagNil && type != TagNumber && type != TagString) return ERR_WRONGUSAGE;
  const double ratio = CheckNumberOrPercent(state, 3, 255.0, false).value;
  if (!(ratio >= 0 && ratio < 256)) return ERR_WRONGUSAGE;
  const int32_t r = TruncToInt32(ratio);
  uint32_t mixed = 0;
  for (int shift = 16; shift >= 0; shift -= 8) {
    mixed |= MixChannel(c1 >> shift, c2 >> shift, r) << shift;
  }
  return PushColor(state, mixed);
}

int CmdGetRealColor(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The display depth is always 32 bits: every colour shows as it is.
  PushNumber(state, CheckNumber(state, 1));
  return 1;
}

}  // namespace tembrovia
