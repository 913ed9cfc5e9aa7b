// The process's window system, chosen once at start-up on the main thread:
//   - TEMBROVIA_HEADLESS=1: the headless backend (windows in memory, a fake 1920x1080 desktop
//     at 60 Hz, virtual time);
//   - otherwise the SDL backend; when no display server can be opened, the headless backend
//     with the one-line notice "No display server could be opened: running headless." on the
//     debug channel, and the virtual clock put in place as for TEMBROVIA_HEADLESS=1.
// The thread that starts the window system is the window thread (see window_system.h): start
// it on the main thread before the script thread runs (the display start-up does, when it
// opens the first display).
#pragma once

#include "platform/window_system.h"

namespace tembrovia {

// Chooses and starts the backend on the first call; later calls return the same one.
WindowSystem& PlatformWindows();

// The window system when something has started it already, else null (never starts one).
WindowSystem* StartedPlatformWindows();

// Whether the chosen backend is the headless one (chooses it first when needed).
bool RunningHeadless();

// Closes every window and shuts the backend down (end of the run, main thread). A later
// PlatformWindows() starts again.
void StopPlatformWindows();

// Puts another window system in place of the chosen one (tests); null goes back to the
// choice above. It must outlive its use.
void SetPlatformWindows(WindowSystem* windows);

}  // namespace tembrovia
