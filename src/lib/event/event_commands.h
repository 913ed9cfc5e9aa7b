// The event library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// InstallEventHandler checks every entry of its table before any slot changes. It then calls the
// sound library's hook and runs SyncDisplays, so the window options follow the new handlers.
int CmdInstallEventHandler(VMState* state);
int CmdWaitEvent(VMState* state);
int CmdCheckEvent(VMState* state);
int CmdBreakEventHandler(VMState* state);
int CmdClearEvents(VMState* state);
int CmdFreeEventCache(VMState* state);
int CmdSetEventTimeout(VMState* state);
int CmdLeftMouseQuit(VMState* state);
int CmdEscapeQuit(VMState* state);
int CmdCtrlCQuit(VMState* state);
int CmdResetKeyStates(VMState* state);
int CmdCreatePort(VMState* state);
int CmdSendMessage(VMState* state);
// MouseX and MouseY read 0 when the current display is not open. Otherwise the window's client
// position is turned into the display's logical pixels.
int CmdMouseX(VMState* state);
int CmdMouseY(VMState* state);
int CmdIsLeftMouse(VMState* state);
int CmdIsRightMouse(VMState* state);
int CmdIsMidMouse(VMState* state);
int CmdVWait(VMState* state);
// SetFPSLimit marks fpsSet. Opening a window clears it again through the hook that StartEventLoop
// installs.
int CmdSetFPSLimit(VMState* state);
int CmdGetFPSLimit(VMState* state);
// SetInterval and SetTimeout share one creator. The period must be a positive number of
// milliseconds, and the timer entry lives in the run's event loop under the object's serial.
int CmdSetInterval(VMState* state);
int CmdSetTimeout(VMState* state);
int CmdClearInterval(VMState* state);
int CmdClearTimeout(VMState* state);
// ChangeInterval frees the interval and returns ERR_MEM when the loop no longer knows its timer
// serial.
int CmdChangeInterval(VMState* state);
int CmdMakeButton(VMState* state);
int CmdDeleteButton(VMState* state);
int CmdEnableButton(VMState* state);
int CmdDisableButton(VMState* state);
int CmdDumpButtons(VMState* state);
int CmdCreateButton(VMState* state);
int CmdModifyButton(VMState* state);
int CmdRemoveButton(VMState* state);
int CmdCreateKeyDown(VMState* state);
int CmdModifyKeyDown(VMState* state);
int CmdRemoveKeyDown(VMState* state);
int CmdEnableEvent(VMState* state);
int CmdDisableEvent(VMState* state);
int CmdGetEventCode(VMState* state);
int CmdWhileMouseOn(VMState* state);
int CmdBreakWhileMouseOn(VMState* state);
int CmdIsKeyDown(VMState* state);
int CmdWaitKeyDown(VMState* state);
int CmdWaitLeftMouse(VMState* state);
int CmdWaitRightMouse(VMState* state);
int CmdWaitMidMouse(VMState* state);
int CmdWhileMouseDown(VMState* state);
int CmdWhileRightMouseDown(VMState* state);
int CmdWhileKeyDown(VMState* state);
int CmdJoyDir(VMState* state);
int CmdJoyFire(VMState* state);
int CmdCountJoysticks(VMState* state);

}  // namespace tembrovia
