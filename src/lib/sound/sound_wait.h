// The waits of the sound library (WaitSampleEnd, WaitSongPosition, WaitPatternPosition):
// they sleep on the platform clock, which the event loop wakes for every sound event, and
// run the event check between two looks.
#pragma once

#include <functional>

#include "common/error_codes.h"
#include "vm/api.h"

namespace tembrovia {

// Waits while `going()` holds, looking every 10 ms. Handlers whose events are due run in
// between; an error they raise ends the wait with that error, and a quit request ends it.
// `endless()` says that the sound itself will never end the wait (a sample looping for ever,
// a place the module never reaches): on virtual time, once nothing else is left that could
// run a handler, the run ends (the stop flag is set) as a WaitEvent with nothing left to
// happen does.
ErrorCode WaitWhile(VMState* state, const std::function<bool()>& going,
                    const std::function<bool()>& endless = {});

}  // namespace tembrovia
