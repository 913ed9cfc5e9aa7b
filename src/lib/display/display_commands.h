// The display library's commands and GetAttribute.
#pragma once

#include <cstdint>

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
int CmdBeginDoubleBuffer(VMState* state);
int CmdFlip(VMState* state);
int CmdEndDoubleBuffer(VMState* state);
int CmdGetAttribute(VMState* state);

// GetAttribute for the objects of one type, answered by the library that owns them: the id
// is argument 2, the optional extra argument 4; returns the results pushed or an error
// (ERR_UNKNOWNATTR for attributes of no meaning to the kind). #ATTRCOUNT stays with the
// dispatcher.
using AttributeAnswer = int (*)(VMState* state, int32_t attribute);
void RegisterAttributeKind(VMState* state, int32_t type, AttributeAnswer answer);

// An optional flag argument: a boolean, or a number (true when not 0); fallback when absent
// or Nil. Other values raise ERR_NUMEXPECTED.
bool OptFlagArgument(VMState* state, int i, bool fallback);

}  // namespace tembrovia
