// Argument rules shared by the sound commands: volumes, pannings, pitches and option flags.
#pragma once

#include "audio/sample/sample_edit.h"
#include "lib/sound/sound_data.h"
#include "vm/api.h"

namespace tembrovia {

// 0..64; a number or a percentage string ("50%" of 64).
int ReadVolumeArgument(VMState* state, int i);
// #CENTER 128, #LEFT 0, #RIGHT 255, anything else clamped to 0..255.
int MapPanning(double value);
int ClampVolume(double value);
// A field that is a boolean or a number (non-zero is true); false when the field is missing.
bool OptFieldNumberFlag(VMState* state, int table, const char* name, bool* value);
// The sample named by argument i.
ErrorCode FindSample(VMState* state, int i, Access access, SampleObject** sample);
// The number the mixer knows a sample by.
int MixerKey(const SampleObject& sample);
// The InsertSample / FillMusicBuffer options table at argument i ("loop", "offset", "start",
// "end", and "free" into *freeSource); defaults when the argument is missing or nil.
audio::RenderOptions ReadRenderOptions(VMState* state, int i, bool* freeSource);

}  // namespace tembrovia
