// The "draw" library's commands: shapes through the shape engine, single pixels, clearing and
// the drawing style.
#pragma once

#include "vm/api.h"

namespace tembrovia {

int CmdBox(VMState* state);
int CmdCircle(VMState* state);
int CmdEllipse(VMState* state);
int CmdArc(VMState* state);
int CmdPolygon(VMState* state);
int CmdLine(VMState* state);
int CmdPlot(VMState* state);
int CmdReadPixel(VMState* state);
int CmdCls(VMState* state);
int CmdSetFillStyle(VMState* state);
int CmdSetFormStyle(VMState* state);
int CmdSetLineWidth(VMState* state);

}  // namespace tembrovia
