// Who answers GetAttribute for which kind of object: every library registers an answer for
// the kinds it owns, the graphics library's GetAttribute asks them.
#pragma once

#include <cstdint>

#include "vm/api.h"

namespace tembrovia {

// GetAttribute for the objects of one type, answered by the library that owns them: the id
// is argument 2, the optional extra argument 4; returns the results pushed or an error
// (ERR_UNKNOWNATTR for attributes of no meaning to the kind). #ATTRCOUNT stays with the
// dispatcher.
using AttributeAnswer = int (*)(VMState* state, int32_t attribute);
void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer);
// Display attributes that another library keeps (the font attributes of the current font):
// asked when the display itself has no answer, with the display already found.
void RegisterDisplayAttributes(VMState* state, AttributeAnswer answer);

// The registered answers; null when no library answers.
AttributeAnswer FindAttributeKind(VMState* state, int32_t type);
AttributeAnswer DisplayExtraAttributes(VMState* state);

}  // namespace tembrovia
