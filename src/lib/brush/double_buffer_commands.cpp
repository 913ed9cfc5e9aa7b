// Double buffering of the current display: drawing goes into a back buffer that Flip shows.
#include "lib/brush/brush_commands.h"
#include "lib/core/arguments.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"

namespace tembrovia {
// BeginDoubleBuffer([hardware])
int CmdBeginDoubleBuffer(VMState* state) {
  CheckArgCount(state, 0, 1);
  OptFlagArgument(state, 1, false);  // no hardware buffers on this platform
  gfx::Display* display = nullptr;
  if (ErrorCode e = SyncedCurrentDisplay(state, &display)) return e;
  return Displays(state).BeginDoubleBuffer(*display);
}

// Flip([sync = True])
int CmdFlip(VMState* state) {
  CheckArgCount(state, 0, 1);
  const bool sync = OptFlagArgument(state, 1, true);
  gfx::Display* display = nullptr;
  if (ErrorCode e = SyncedCurrentDisplay(state, &display)) return e;
  return Displays(state).Flip(*display, sync);
}

// EndDoubleBuffer()
int CmdEndDoubleBuffer(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = nullptr;
  if (ErrorCode e = SyncedCurrentDisplay(state, &display)) return e;
  return Displays(state).EndDoubleBuffer(*display);
}

}  // namespace tembrovia
