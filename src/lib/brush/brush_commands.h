// The brush library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Each command reads its arguments from the VM stack and returns an int. That int is either an
// error code from its checks and helpers or the number of values it pushed, such as 1 for
// BrushToRGBArray and 2 for ReadBrushPixel.
int CmdCreateBrush(VMState* state);
int CmdLoadBrush(VMState* state);
int CmdSaveBrush(VMState* state);
int CmdCopyBrush(VMState* state);
int CmdFreeBrush(VMState* state);
int CmdDisplayBrush(VMState* state);
int CmdDisplayBrushPart(VMState* state);
// ScaleBrush through WriteBrushPixel work on an existing brush with modify access. The exception
// is ReadBrushPixel, which only reads.
int CmdScaleBrush(VMState* state);
int CmdRotateBrush(VMState* state);
int CmdTransformBrush(VMState* state);
int CmdCropBrush(VMState* state);
int CmdTrimBrush(VMState* state);
int CmdFlipBrush(VMState* state);
int CmdInvertBrush(VMState* state);
int CmdTintBrush(VMState* state);
int CmdMixBrush(VMState* state);
int CmdBrushToGray(VMState* state);
int CmdReplaceColors(VMState* state);
int CmdSetBrushTransparency(VMState* state);
int CmdChangeBrushTransparency(VMState* state);
int CmdDeleteMask(VMState* state);
int CmdDeleteAlphaChannel(VMState* state);
int CmdInvertMask(VMState* state);
int CmdInvertAlphaChannel(VMState* state);
int CmdFloodFill(VMState* state);
int CmdReadBrushPixel(VMState* state);
int CmdWriteBrushPixel(VMState* state);
// GrabDesktop, GetBrushLink, RGBArrayToBrush and the gradient and textured commands each store a
// new brush through AddBrush. RasterizeBrush only looks one up, and BrushToRGBArray returns a
// table.
int CmdGrabDesktop(VMState* state);
int CmdGetBrushLink(VMState* state);
int CmdRasterizeBrush(VMState* state);
int CmdBrushToRGBArray(VMState* state);
int CmdRGBArrayToBrush(VMState* state);
int CmdCreateGradientBrush(VMState* state);
int CmdCreateTexturedBrush(VMState* state);
int CmdSelectBrush(VMState* state);
int CmdSelectMask(VMState* state);
int CmdSelectAlphaChannel(VMState* state);
int CmdSetMaskMode(VMState* state);
int CmdSetAlphaIntensity(VMState* state);
int CmdBeginDoubleBuffer(VMState* state);
int CmdFlip(VMState* state);
int CmdEndDoubleBuffer(VMState* state);

}  // namespace tembrovia
