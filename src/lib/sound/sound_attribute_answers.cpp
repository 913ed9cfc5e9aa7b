// Samples and music answer GetAttribute through the attribute kinds.
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/core/object_record.h"
#include "lib/sound/sound_attributes.h"

namespace tembrovia {
namespace {

// The id comes from argument 2. The answer's result is returned unchanged: either the count of
// values pushed or an error code.
int AnswerSample(VMState* state, int32_t attribute) {
  return PushSampleAttribute(state, ReadObjectId(state, 2), attribute);
}

int AnswerMusic(VMState* state, int32_t attribute) {
  return PushMusicAttribute(state, ReadObjectId(state, 2), attribute);
}

}  // namespace

// Each object type gets its own answerer. Samples and music share the attribute constants, but
// each answers them from its own fields.
void RegisterSoundAttributes(VMState* state) {
  RegisterAttributeKind(state, kTypeSample, AnswerSample);
  RegisterAttributeKind(state, kTypeMusic, AnswerMusic);
}

}  // namespace tembrovia
