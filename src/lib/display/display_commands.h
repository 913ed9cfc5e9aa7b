// The display library's commands and its GetAttribute answers.
#pragma once

#include <cstdint>

#include "lib/core/attribute_kinds.h"
#include "vm/api.h"

namespace tembrovia {

int CmdCreateDisplay(VMState* state);
int CmdFreeDisplay(VMState* state);
int CmdOpenDisplay(VMState* state);
int CmdCloseDisplay(VMState* state);
int CmdSelectDisplay(VMState* state);
int CmdActivateDisplay(VMState* state);
int CmdChangeDisplaySize(VMState* state);
int CmdSetTitle(VMState* state);
int CmdMoveDisplay(VMState* state);
int CmdHideDisplay(VMState* state);
int CmdShowDisplay(VMState* state);
int CmdSetDisplayAttributes(VMState* state);
int CmdChangeDisplayMode(VMState* state);
int CmdGetDisplayModes(VMState* state);

// Displays answer GetAttribute (RegisterAttributeKind is in lib/core/attribute_kinds.h).
void RegisterDisplayAttributeKind(VMState* state);

// An optional flag argument: a boolean, or a number (true when not 0); fallback when absent
// or Nil. Other values raise ERR_NUMEXPECTED.
bool OptFlagArgument(VMState* state, int i, bool fallback);

}  // namespace tembrovia
