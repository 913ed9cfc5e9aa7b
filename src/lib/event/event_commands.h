// The event library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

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
int CmdMouseX(VMState* state);
int CmdMouseY(VMState* state);
int CmdIsLeftMouse(VMState* state);
int CmdIsRightMouse(VMState* state);
int CmdIsMidMouse(VMState* state);
int CmdVWait(VMState* state);
int CmdSetFPSLimit(VMState* state);
int CmdGetFPSLimit(VMState* state);
int CmdSetInterval(VMState* state);
int CmdSetTimeout(VMState* state);
int CmdClearInterval(VMState* state);
int CmdClearTimeout(VMState* state);
int CmdChangeInterval(VMState* state);

}  // namespace tembrovia
