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

// Objects of every kind.
int CmdGetAttribute(VMState* state);  // GetAttribute(type, id, attribute[, extra])

}  // namespace tembrovia
