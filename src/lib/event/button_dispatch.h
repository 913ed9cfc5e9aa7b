// The dispatcher's button sources: the hit test of a queued mouse entry, the pointer-over
// test of a display, and the legacy labels. Each returns true when it called a handler (the
// outcome and error say how it went) or, for the labels, when it asked for a label jump.
#pragma once

#include <functional>

#include "events/event_queue.h"
#include "gfx/display/display.h"
#include "lib/core/object_id.h"
#include "lib/event/event_data.h"

namespace tembrovia {

// Calls a handler with its message table ("action", what fill adds, "userdata"); the
// dispatcher's own call, shared with the button sources.
ErrorCode CallEventHandler(VMState* state, const HandlerSlot& slot, const char* action,
                           const std::function<void()>& fill, DispatchOutcome& outcome);

bool DispatchButtonEntry(VMState* state, const events::InputEntry& entry, DispatchOutcome& outcome,
                         ErrorCode& error);
// moved: the pointer moved since the last test of this display.
bool DispatchPointerOver(VMState* state, gfx::Display& display, ObjectId displayId, bool moved,
                         DispatchOutcome& outcome, ErrorCode& error);
// Takes the first queued input (or pointer position) that leads to a label the applet has,
// and asks for the jump (outcome.labelJump).
bool DispatchLegacyLabels(VMState* state, DispatchOutcome& outcome);

}  // namespace tembrovia
