// The "text" library's table: the font commands, the text style and measuring, Print and
// TextOut at the display's text cursor, and the text objects.
#include "lib/core/library_table.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_data.h"

namespace tembrovia {
namespace {

// The script commands of the library, kept in alphabetical order by name. Each entry holds the
// script name, its handler from text_commands.h, a usage line and a short description. The usage
// and description are text only and do not check anything. Arguments are checked by the handlers
// themselves, for example CheckArgCount and CheckTextOptions. A result shown in brackets, as in
// "[id] = OpenFont(...)", is optional in the usage. A new command needs a handler declared in
// text_commands.h and an entry here.
constexpr CommandEntry kTextCommands[] = {
    {"AddFontPath", CmdAddFontPath, "AddFontPath(path)",
     "Adds a folder to the font paths (it must exist) and drops the font directory."},
    {"AddTab", CmdAddTab, "AddTab(pos[, ...])",
     "Inserts tab stops for Print, sorted; at most 32, none negative."},
    {"CloseFont", CmdCloseFont, "CloseFont(id)", "Frees a font object."},
    {"CopyTextObject", CmdCopyTextObject, "[id] = CopyTextObject(source, dest)",
     "Duplicates a text object with its request, scale and angle."},
    {"CreateTextObject", CmdCreateTextObject,
     "[id] = CreateTextObject(id, text[, align, wordwrap, encoding] | id, text, table)",
     "Renders text into a text object; table keys \"align\", \"wordwrap\", \"encoding\", \"color\"."},
    {"DisplayTextObject", CmdDisplayTextObject, "DisplayTextObject(id, x, y[, table])",
     "Draws a text object into the current output like a brush."},
    {"FreeGlyphCache", CmdFreeGlyphCache, "FreeGlyphCache(all[, id])",
     "Drops the rendered glyphs of every open font (all = 0) or of one font object."},
    {"FreeTextObject", CmdFreeTextObject, "FreeTextObject(id)", "Frees a text object."},
    {"GetAvailableFonts", CmdGetAvailableFonts, "t = GetAvailableFonts()",
     "The font directory: name, family, bitmap, weight, slant and sizes of every face."},
    {"GetKerningPair", CmdGetKerningPair, "k = GetKerningPair(a, b[, encoding])",
     "Kerning in pixels between the first characters of a and b with the current font."},
    {"InKeyStr", CmdInKeyStr, "s = InKeyStr(type[, maxlen = 0, password = False])",
     "Reads a line from the keyboard with echo at the text cursor; RETURN ends it."},
    {"Locate", CmdLocate, "Locate(x, y)",
     "Moves the text cursor; an x outside the margins becomes the left margin."},
    {"NPrint", CmdNPrint, "NPrint(value[, ...])", "Prints the values at the text cursor and ends the line."},
    {"OpenFont", CmdOpenFont, "[id] = OpenFont(id, name, size[, table])",
     "Opens a font object; table keys \"engine\" and \"cache\"."},
    {"Print", CmdPrint, "Print(value[, ...])",
     "Prints the values, joined with spaces, at the text cursor within the margins."},
    {"ResetTabs", CmdResetTabs, "ResetTabs()", "Removes all tab stops."},
    {"RotateTextObject", CmdRotateTextObject, "RotateTextObject(id, angle)",
     "Renders a text object again turned by angle degrees."},
    {"ScaleTextObject", CmdScaleTextObject, "ScaleTextObject(id, width, height)",
     "Renders a text object again at the size given."},
    {"SetDefaultEncoding", CmdSetDefaultEncoding, "SetDefaultEncoding(encoding)",
     "Makes #ENCODING_ISO8859_1 or #ENCODING_UTF8 the encoding of text commands."},
    {"SetFont", CmdSetFont, "SetFont(name, size[, table])",
     "Selects the font of text output and resets the style; table keys \"engine\" and \"cache\"."},
    {"SetFontColor", CmdSetFontColor, "SetFontColor(color)", "Sets the colour of text output."},
    {"SetFontStyle", CmdSetFontStyle, "SetFontStyle(style[, ...])",
     "Adds style bits (#NORMAL resets); #SHADOW and #EDGE take their colour, size (and direction)."},
    {"SetMargins", CmdSetMargins, "SetMargins(left, right)",
     "Sets the text margins of Print and moves the cursor to (left, 0)."},
    {"TextExtent", CmdTextExtent, "t = TextExtent(text[, encoding])",
     "Ink extents (minx, maxx, miny, maxy) and advance box (width, height) of a string."},
    {"TextHeight", CmdTextHeight, "h = TextHeight(text)", "The current font's height."},
    {"TextOut", CmdTextOut, "TextOut(x, y, text[, align, wordwrap] | x, y, text, table)",
     "Draws text at x, y; table keys \"align\", \"wordwrap\", \"encoding\", \"color\", \"wordwraptable\" and draw tags."},
    {"TextWidth", CmdTextWidth, "w = TextWidth(text[, encoding])",
     "The width in pixels of a string laid out with the current font and style."},
    {"UseFont", CmdUseFont, "UseFont(id)", "Selects the font of a font object and resets the style."},
};

// The constants the library gives scripts, each with a null string field and a number. Numbers
// repeat across groups: ALL, SHDWNORTH, FONTENGINE_NATIVE, ENCODING_ISO8859_1, FONTWEIGHT_THIN and
// FONTSLANT_ROMAN are all 0. So a constant only has meaning in the argument it is passed to. The
// style values are single bits, so they can be added together: BOLD 2 plus UNDERLINED 8 gives 10.
// The weight synonyms share a value, so EXTRALIGHT and ULTRALIGHT both give 40. FONT and
// TEXTOBJECT carry the type numbers of the font and text object lists in TextData.
constexpr ConstantEntry kTextConstants[] = {
    {"FONT", nullptr, kTypeFont},
    {"TEXTOBJECT", nullptr, kTypeTextObject},
    // InKeyStr's input types.
    {"ALL", nullptr, 0},
    {"ALPHANUMERICAL", nullptr, 1},
    {"ALPHABETICAL", nullptr, 2},
    {"NUMERICAL", nullptr, 3},
    {"HEXNUMERICAL", nullptr, 4},
    // Text styles.
    {"NORMAL", nullptr, 1},
    {"BOLD", nullptr, 2},
    {"ITALIC", nullptr, 4},
    {"UNDERLINED", nullptr, 8},
    {"ANTIALIAS", nullptr, 16},
    {"SHADOW", nullptr, 32},
    {"EDGE", nullptr, 64},
    // Shadow directions.
    {"SHDWNORTH", nullptr, 0},
    {"SHDWNORTHEAST", nullptr, 1},
    {"SHDWEAST", nullptr, 2},
    {"SHDWSOUTHEAST", nullptr, 3},
    {"SHDWSOUTH", nullptr, 4},
    {"SHDWSOUTHWEST", nullptr, 5},
    {"SHDWWEST", nullptr, 6},
    {"SHDWNORTHWEST", nullptr, 7},
    // Engines and encodings.
    {"FONTENGINE_NATIVE", nullptr, 0},
    {"FONTENGINE_INBUILT", nullptr, 4},
    {"ENCODING_ISO8859_1", nullptr, 0},
    {"ENCODING_UTF8", nullptr, 1},
    // Weights and slants.
    {"FONTWEIGHT_THIN", nullptr, 0},
    {"FONTWEIGHT_EXTRALIGHT", nullptr, 40},
    {"FONTWEIGHT_ULTRALIGHT", nullptr, 40},
    {"FONTWEIGHT_LIGHT", nullptr, 50},
    {"FONTWEIGHT_BOOK", nullptr, 75},
    {"FONTWEIGHT_NORMAL", nullptr, 80},
    {"FONTWEIGHT_REGULAR", nullptr, 80},
    {"FONTWEIGHT_MEDIUM", nullptr, 100},
    {"FONTWEIGHT_SEMIBOLD", nullptr, 180},
    {"FONTWEIGHT_DEMIBOLD", nullptr, 180},
    {"FONTWEIGHT_BOLD", nullptr, 200},
    {"FONTWEIGHT_EXTRABOLD", nullptr, 205},
    {"FONTWEIGHT_ULTRABOLD", nullptr, 205},
    {"FONTWEIGHT_HEAVY", nullptr, 210},
    {"FONTWEIGHT_BLACK", nullptr, 210},
    {"FONTWEIGHT_EXTRABLACK", nullptr, 215},
    {"FONTWEIGHT_ULTRABLACK", nullptr, 215},
    {"FONTSLANT_ROMAN", nullptr, 0},
    {"FONTSLANT_ITALIC", nullptr, 100},
    {"FONTSLANT_OBLIQUE", nullptr, 110},
};

}  // namespace

// Binds the name "text", both tables and InitTextLibrary into the library description.
// InitTextLibrary selects the first font and registers the object lists, so commands that need a
// current font or an object list depend on it having run.
const LibraryTable kTextLibrary{"text", kTextCommands, kTextConstants, InitTextLibrary};

}  // namespace tembrovia
