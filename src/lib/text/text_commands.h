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

// Output and the text cursor.
int CmdPrint(VMState* state);              // Print(value[, ...])
int CmdNPrint(VMState* state);             // NPrint(value[, ...])
int CmdTextOut(VMState* state);            // TextOut(x, y, text[, align, wordwrap] | table)
int CmdSetMargins(VMState* state);         // SetMargins(left, right)
int CmdLocate(VMState* state);             // Locate(x, y)
int CmdAddTab(VMState* state);             // AddTab(pos[, ...])
int CmdResetTabs(VMState* state);          // ResetTabs()
int CmdInKeyStr(VMState* state);           // InKeyStr(type[, maxlen, password])

// Text objects.
int CmdCreateTextObject(VMState* state);   // CreateTextObject(id, text[, align, wordwrap, encoding] | table)
int CmdDisplayTextObject(VMState* state);  // DisplayTextObject(id, x, y[, table])
int CmdFreeTextObject(VMState* state);     // FreeTextObject(id)
int CmdCopyTextObject(VMState* state);     // CopyTextObject(source, dest)
int CmdScaleTextObject(VMState* state);    // ScaleTextObject(id, width, height)
int CmdRotateTextObject(VMState* state);   // RotateTextObject(id, angle)

}  // namespace tembrovia
