// The "event" library: handlers and the dispatcher, intervals and timeouts, user messages,
// the pointer and its buttons, the break keys and the frame limiter.
#include "lib/core/library_table.h"
#include "lib/core/object_record.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"

namespace tembrovia {
namespace {

// Each entry gives the name a script calls, the handler that runs, a usage line and a one-line
// help text. Some texts state defaults: SetEventTimeout's 1500 is a default of the queue, while
// CmdSetEventTimeout itself turns any value of 0 or below into 0. ClearEvents only empties the
// legacy button and key labels, and FreeEventCache only empties the input queue, so neither
// touches installed handlers or timers.
constexpr CommandEntry kCommands[] = {
    {"InstallEventHandler", CmdInstallEventHandler, "InstallEventHandler(table[, userdata])",
     "Installs, replaces or removes event handlers (a number removes one)."},
    {"WaitEvent", CmdWaitEvent, "result = WaitEvent()",
     "Sleeps until an event calls its handler; returns what was handled."},
    {"CheckEvent", CmdCheckEvent, "result = CheckEvent()",
     "Runs the dispatcher once without sleeping; returns what was handled, if anything."},
    {"BreakEventHandler", CmdBreakEventHandler, "BreakEventHandler()",
     "Abandons the dispatcher's pass; the next wait starts from the first source."},
    {"ClearEvents", CmdClearEvents, "ClearEvents()",
     "Removes the legacy button and key labels."},
    {"FreeEventCache", CmdFreeEventCache, "FreeEventCache()",
     "Discards all queued window input."},
    {"SetEventTimeout", CmdSetEventTimeout, "SetEventTimeout(ms)",
     "Queued input older than this is discarded (default 1500)."},
    {"LeftMouseQuit", CmdLeftMouseQuit, "LeftMouseQuit(flag)",
     "Whether a left click ends the script (default off)."},
    {"EscapeQuit", CmdEscapeQuit, "EscapeQuit(flag)",
     "Whether the Escape key ends the script (default off)."},
    {"CtrlCQuit", CmdCtrlCQuit, "CtrlCQuit(flag)",
     "Whether Ctrl+C ends the script (default on)."},
    {"ResetKeyStates", CmdResetKeyStates, "ResetKeyStates()",
     "Forgets which keys of the current display are held."},
    {"CreatePort", CmdCreatePort, "CreatePort(name)",
     "Gives the player a message port name (under 128 characters)."},
    {"SendMessage", CmdSendMessage, "SendMessage(port, command[, argument, ...])",
     "Sends a user message to another running player."},
    {"MouseX", CmdMouseX, "x = MouseX()", "Pointer x on the current display."},
    {"MouseY", CmdMouseY, "y = MouseY()", "Pointer y on the current display."},
    {"IsLeftMouse", CmdIsLeftMouse, "down = IsLeftMouse()", "1 while the left button is down."},
    {"IsRightMouse", CmdIsRightMouse, "down = IsRightMouse()", "1 while the right button is down."},
    {"IsMidMouse", CmdIsMidMouse, "down = IsMidMouse()", "1 while the middle button is down."},
    {"VWait", CmdVWait, "VWait()", "Waits for the next frame under the FPS limit."},
    {"SetFPSLimit", CmdSetFPSLimit, "SetFPSLimit(fps)",
     "Sets VWait's frame rate (0: the screen's refresh rate)."},
    {"GetFPSLimit", CmdGetFPSLimit, "fps = GetFPSLimit()", "VWait's frame rate."},
    {"SetInterval", CmdSetInterval, "[id] = SetInterval(id, func, ms[, userdata])",
     "Calls the function every ms milliseconds from WaitEvent or CheckEvent."},
    {"SetTimeout", CmdSetTimeout, "[id] = SetTimeout(id, func, ms[, userdata])",
     "Calls the function once after ms milliseconds from WaitEvent or CheckEvent."},
    {"ClearInterval", CmdClearInterval, "ClearInterval(id)", "Stops and frees an interval."},
    {"ClearTimeout", CmdClearTimeout, "ClearTimeout(id)", "Cancels and frees a timeout."},
    {"ChangeInterval", CmdChangeInterval, "ChangeInterval(id, ms)",
     "Runs the interval at once and then every ms milliseconds."},
};

// Scripts see the object type values of intervals and timeouts under these two names, the same
// kind of number GetAttribute takes as its first argument.
constexpr ConstantEntry kConstants[] = {
    {"INTERVAL", nullptr, kTypeInterval},
    {"TIMEOUT", nullptr, kTypeTimeout},
};

}  // namespace

// Names the library "event" and ties the command and constant tables to InitEventLibrary. Because
// the tables are constexpr arrays, they are complete before any script runs.
const LibraryTable kEventLibrary{"event", kCommands, kConstants, InitEventLibrary};

}  // namespace tembrovia
