// Waiting for Wait and WaitTimer, on the platform clock.
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "vm/api.h"

namespace tembrovia {

// Waits `ms` milliseconds (none for 0 or less) on the event loop's clock, taking in the
// window thread's display reports each time it wakes. A script that is to end
// (ScriptShouldStop) meanwhile gets ERR_USERABORT. A wait of kForeverUs or more never ends
// by itself: in real time it sleeps until a quit request; in virtual time, once no scripted
// input is left, it ends the run (the stop flag is set, ERR_USERABORT).
ErrorCode ScriptWait(VMState* state, int64_t ms);

}  // namespace tembrovia
