// The display library's side of the displays: the script objects, the run's DisplaySystem,
// and what other libraries and the driver need (the current display, start-up, snapshots).
#pragma once

#include <memory>

#include "gfx/display/display.h"
#include "gfx/display/display_system.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"

namespace tembrovia {

struct DisplayObject : ObjectRecord {
  gfx::Display display;
  // The current display cannot be freed, nor one that satellites or asynchronous drawing
  // still use; everything else goes at once.
  void Release(VMState* state) override;
};

struct DisplayLibraryData : LibraryData {
  ObjectList<DisplayObject> list{kTypeDisplay, ERR_FINDDISPLAY};
  std::unique_ptr<gfx::DisplaySystem> system;  // made on first use
  gfx::DisplayHooks pendingHooks;              // installed before the system was made
};

DisplayLibraryData& DisplayData(VMState* state);

// The run's displays, on the process's window system (made on first use).
gfx::DisplaySystem& Displays(VMState* state);

// The display hooks, for libraries that install theirs at start-up: installing them does not
// open the window system (a run that never shows anything never needs one); they reach the
// display system when it is made.
gfx::DisplayHooks& DisplayHooksOf(VMState* state);

// The current display, or null when there is none.
gfx::Display* CurrentDisplay(VMState* state);
// The current display with what its window reported taken in; ERR_FINDDISPLAY without one.
ErrorCode SyncedCurrentDisplay(VMState* state, gfx::Display** display);

// The display with this id (0 or absent: the current one for queries that allow it):
// ERR_FINDDISPLAY when there is none.
ErrorCode FindDisplay(VMState* state, ObjectId id, gfx::Display** display);

// Start-up of the displays once the preload has created them: the screen mode of display 1
// (with the backdrop for full screen), every display that is not hidden opened, the first
// "active" one (else display 1) current and in front.
ErrorCode StartDisplays(VMState* state, const gfx::ScreenSettings& settings);

// End of the run: each open display's picture to TEMBROVIA_SNAPSHOT when it is set.
void WriteDisplaySnapshots(VMState* state);

ErrorCode InitDisplayLibrary(VMState* state, LibraryRuntime& runtime);
bool GetDisplayEngineAttribute(VMState* state, int id, intptr_t* value);

}  // namespace tembrovia
