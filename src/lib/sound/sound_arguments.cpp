/*
 * Turns script arguments of the sound commands into engine values. Volumes are truncated and
 * clamped to 0..64, and panning to 0..255 with three special inputs. Option tables are read field
 * by field, and an absent field leaves its default. Samples are looked up by object id, and the
 * mixer knows each one by its serial number.
 */
#include "lib/sound/sound_arguments.h"

#include <algorithm>
#include <cmath>

#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/core/option_fields.h"

namespace tembrovia {

// Truncates, then clamps: 70.9 gives 64, 32.7 gives 32 and −3 gives 0.
int ClampVolume(double value) { return int(std::clamp(std::trunc(value), 0.0, 64.0)); }

int ReadVolumeArgument(VMState* state, int i) {
  return ClampVolume(CheckNumberOrPercent(state, i, 64.0, false).value);
}

int MapPanning(double value) {
  const double v = std::trunc(value);
  // Three inputs are special: they give 128, 0 and 255. Any other value is truncated and clamped,
  // so 300 gives 255.
  if (v == -100000) return 128;
  if (v == -90000) return 0;
  if (v == -80000) return 255;
  return int(std::clamp(v, 0.0, 255.0));
}

bool OptFieldNumberFlag(VMState* state, int table, const char* name, bool* value) {
  GetField(state, table, name);
  const int type = Type(state, -1);
  // Nil and none both count as absent, and then `*value` keeps what it held.
  const bool present = type != TagNil && type != TagNone;
  // Booleans are taken as they are; anything else is true when its number is nonzero.
  if (present) *value = type == TagBoolean ? ToBoolean(state, -1) : ToNumber(state, -1) != 0;
  Pop(state, 1);
  return present;
}

ErrorCode FindSample(VMState* state, int i, Access access, SampleObject** sample) {
  return Sound(state).samples.Find(ReadObjectId(state, i), access, sample);
}

int MixerKey(const SampleObject& sample) { return sample.serial; }

// Without an option table the defaults are returned and `*freeSource` is left unchanged.
audio::RenderOptions ReadRenderOptions(VMState* state, int i, bool* freeSource) {
  audio::RenderOptions options;
  if (IsNone(state, i) || IsNil(state, i)) return options;
  CheckTable(state, i);
  OptFieldNumberFlag(state, i, "loop", &options.loop);
  double value;
  if (OptFieldNumber(state, i, "offset", &value)) options.offset = int64_t(value);
  if (OptFieldNumber(state, i, "start", &value)) options.start = int64_t(value);
  if (OptFieldNumber(state, i, "end", &value)) options.end = int64_t(value);
  OptFieldNumberFlag(state, i, "free", freeSource);
  return options;
}

}  // namespace tembrovia
