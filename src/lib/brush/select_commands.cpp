// Choosing what drawing commands draw into, and the two global drawing settings.
#include <cmath>

#include "gfx/display/display_flags.h"
#include "lib/brush/brush_commands.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/output_selection.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/arguments.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// SelectMask / SelectAlphaChannel(id[, type[, frame]])
int SelectPlane(VMState* state, int32_t kind) {
  CheckArgCount(state, 1, 3);
  // The type is read before the key because it decides what the key may be: only a layer accepts a
  // name string.
  const int32_t type = OptInteger(state, 2, kTypeBrush);
  PictureKey key;
  if (ErrorCode e = ReadPictureKey(state, type, 1, key)) return e;
  // An anim needs its frame given; absent or Nil raises ERR_MISSINGPARAMTR, while other types fall
  // back to frame 0.
  if (type == kTypeAnim && (IsNone(state, 3) || IsNil(state, 3))) return ERR_MISSINGPARAMTR;
  const int32_t frame = OptInteger(state, 3, 0);
  PictureRef ref;
  // The plane kind goes to the finder as the output, so the finder can refuse a picture that may
  // not be drawn into as a mask or alpha channel.
  if (ErrorCode e = FindPicture(state, type, key, frame, kind, ref)) return e;
  SelectTarget target;
  target.objectType = type;
  target.record = ref.record;
  target.kind = kind;
  target.frame = frame;
  target.bitmap = ref.bitmap;
  return SelectOutput(state, target);
}

}  // namespace

// SelectBrush(id[, mode[, flag]])
int CmdSelectBrush(VMState* state) {
  CheckArgCount(state, 1, 3);
  const ObjectId id = ReadObjectId(state, 1);
  const int32_t mode = OptInteger(state, 2, kSelModeNormal);
  // Only the normal and combo modes are accepted.
  if (mode != kSelModeNormal && mode != kSelModeCombo) return ERR_WRONGUSAGE;
  // The flag may be a boolean or a number; any non-zero number counts as true, and an absent flag
  // reads as 0, so false.
  const bool flag = Type(state, 3) == TagBoolean ? ToBoolean(state, 3) : OptNumber(state, 3, 0) != 0;
  PictureRef ref;
  if (ErrorCode e = FindPicture(state, kTypeBrush, id, 0, gfx::kOutputBrush, ref)) return e;
  SelectTarget target;
  target.objectType = kTypeBrush;
  target.record = ref.record;
  target.kind = gfx::kOutputBrush;
  target.bitmap = ref.bitmap;
  target.combo = mode == kSelModeCombo;
  target.alphaOnlySet = flag;
  return SelectOutput(state, target);
}

int CmdSelectMask(VMState* state) { return SelectPlane(state, gfx::kOutputMask); }

int CmdSelectAlphaChannel(VMState* state) { return SelectPlane(state, gfx::kOutputAlpha); }

// SetMaskMode(mode)
int CmdSetMaskMode(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int32_t mode = CheckInteger(state, 1);
  // Mask modes run from 0 to 5, and the mode is stored in the shared display settings.
  if (mode < 0 || mode > 5) return ERR_WRONGUSAGE;
  Displays(state).maskMode = mode;
  return 0;
}

// SetAlphaIntensity(-1..255 or "n%")
int CmdSetAlphaIntensity(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The reference of 255 turns a percentage into a level, so "50%" gives 127.5. A negative
  // percentage or one above 100 is rejected.
  const NumberOrPercent level = CheckNumberOrPercent(state, 1, 255.0, false);
  // Truncation toward zero makes 127.5 into 127 and -1.5 into -1, which still passes the check
  // below. So -1 can only come from a number.
  const double value = std::trunc(level.value);
  if (value < -1 || value > 255) return ERR_WRONGUSAGE;
  Displays(state).alphaIntensity = static_cast<int32_t>(value);
  return 0;
}

}  // namespace tembrovia
