// The graphics library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Colours: 0xRRGGBB, with opacity 0xAARRGGBB.
int CmdRGB(VMState* state);          // RGB(r, g, b)
int CmdARGB(VMState* state);         // ARGB(a, rgb)
int CmdRed(VMState* state);          // Red(colour)
int CmdGreen(VMState* state);        // Green(colour)
int CmdBlue(VMState* state);         // Blue(colour)
int CmdMixRGB(VMState* state);       // MixRGB(colour1, colour2, ratio)
int CmdGetRealColor(VMState* state); // GetRealColor(colour)

// Picture files.
int CmdIsPicture(VMState* state);     // IsPicture(file)
int CmdSaveSnapshot(VMState* state);  // SaveSnapshot(file[, type[, format[, table]]])

// Clip regions.
int CmdCreateClipRegion(VMState* state);  // CreateClipRegion(id, #BOX, x, y, w, h | #MASK, brush, x, y)
int CmdSetClipRegion(VMState* state);     // SetClipRegion(id)
int CmdFreeClipRegion(VMState* state);    // FreeClipRegion(id)

// Pointer images.
int CmdCreatePointer(VMState* state);  // CreatePointer(id, type, source[, ...])
int CmdSetPointer(VMState* state);     // SetPointer(id)
int CmdMovePointer(VMState* state);    // MovePointer(x, y)
int CmdShowPointer(VMState* state);    // ShowPointer()
int CmdHidePointer(VMState* state);    // HidePointer()
int CmdFreePointer(VMState* state);    // FreePointer(id)

// Asynchronous draw objects.
int CmdAsyncDrawFrame(VMState* state);   // AsyncDrawFrame(id[, frame])
int CmdCancelAsyncDraw(VMState* state);  // CancelAsyncDraw(id)
int CmdFinishAsyncDraw(VMState* state);  // FinishAsyncDraw(id)

// Drawing helpers.
int CmdGetRandomColor(VMState* state);      // GetRandomColor()
int CmdSetDrawTagsDefault(VMState* state);  // SetDrawTagsDefault(table)

// Objects of every kind.
int CmdGetAttribute(VMState* state);  // GetAttribute(type, id, attribute[, extra])

}  // namespace tembrovia
