// The waits of the keyboard and mouse commands: rounds of sleeping on the event path, taking
// in what the window thread reported and testing the current display's input.
#pragma once

#include <functional>

#include "events/input_queries.h"
#include "events/window_input.h"
#include "lib/core/runtime.h"

namespace tembrovia {

// Ends a wait on a quit request: the stop flag is set and ERR_USERABORT returned.
ErrorCode QuitWait(VMState* state);

// Waits until done() holds for the current display's input. Each round takes in the window
// thread's reports and tests; then it sleeps until something happens (input, timers, a quit
// request), never spinning. A quit request ends it (QuitWait), as does a headless run with
// nothing left to happen.
ErrorCode WaitForInput(VMState* state,
                       const std::function<bool(const events::WindowInputState&)>& done);

}  // namespace tembrovia
