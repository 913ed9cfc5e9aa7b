// GetAttribute's answers for samples (#SAMPLE) and music (#MUSIC), for the GetAttribute
// command to call: each pushes its results and returns their count, or returns an error
// code (ERR_FINDSAMPLE, ERR_FINDMUSIC, ERR_UNKNOWNATTR). #ATTRCOUNT needs no id.
#pragma once

#include <cstdint>

#include "lib/core/object_id.h"
#include "vm/api.h"

namespace tembrovia {

int PushSampleAttribute(VMState* state, ObjectId id, int32_t attribute);
int PushMusicAttribute(VMState* state, ObjectId id, int32_t attribute);

// Makes GetAttribute ask the two above (sound_attribute_answers.cpp).
void RegisterSoundAttributes(VMState* state);

}  // namespace tembrovia
