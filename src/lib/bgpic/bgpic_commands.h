// The bgpic library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Each command checks its argument count and returns an error code from a failing step; otherwise
// it returns the count of results it pushed.
int CmdLoadBGPic(VMState* state);
int CmdCreateBGPic(VMState* state);
int CmdCreateGradientBGPic(VMState* state);
int CmdCreateTexturedBGPic(VMState* state);
int CmdBrushToBGPic(VMState* state);
int CmdBGPicToBrush(VMState* state);
int CmdCopyBGPic(VMState* state);
int CmdFreeBGPic(VMState* state);
int CmdDisplayBGPic(VMState* state);
int CmdDisplayBGPicPart(VMState* state);
int CmdScaleBGPic(VMState* state);
int CmdSelectBGPic(VMState* state);
int CmdEndSelect(VMState* state);
int CmdGetPen(VMState* state);

}  // namespace tembrovia
