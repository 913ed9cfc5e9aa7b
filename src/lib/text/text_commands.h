// The text library's commands.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Fonts.
int CmdSetFont(VMState* state);            // SetFont(name, size[, table])
int CmdOpenFont(VMState* state);           // OpenFont(id, name, size[, table])
int CmdCloseFont(VMState* state);          // CloseFont(id)
int CmdUseFont(VMState* state);            // UseFont(id)
int CmdGetAvailableFonts(VMState* state);  // GetAvailableFonts()
int CmdFreeGlyphCache(VMState* state);     // FreeGlyphCache(all[, id])
int CmdSetDefaultEncoding(VMState* state); // SetDefaultEncoding(encoding)
int CmdAddFontPath(VMState* state);        // AddFontPath(path)
int CmdGetKerningPair(VMState* state);     // GetKerningPair(a, b[, encoding])

// Style and measuring.
int CmdSetFontStyle(VMState* state);       // SetFontStyle(style[, ...])
int CmdSetFontColor(VMState* state);       // SetFontColor(color)
int CmdTextWidth(VMState* state);          // TextWidth(text[, encoding])
int CmdTextHeight(VMState* state);         // TextHeight(text)
int CmdTextExtent(VMState* state);         // TextExtent(text[, encoding])

}  // namespace tembrovia
