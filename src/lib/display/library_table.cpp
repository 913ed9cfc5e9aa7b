// The "display" library: displays, their sizes and screen modes, double buffering.
#include "gfx/display/position.h"
#include "lib/core/library_table.h"
#include "lib/display/display_commands.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Each entry gives the script name, the command function, a usage line and a short description.
// The usage lines mark optional arguments in brackets with their defaults. ChangeDisplaySize,
// SetTitle, MoveDisplay, HideDisplay, ShowDisplay and SetDisplayAttributes take no display id and
// work on the current display. FreeDisplay refuses the current display.
constexpr CommandEntry kCommands[] = {
    {"CreateDisplay", CmdCreateDisplay, "[id] = CreateDisplay(id[, table])",
     "Creates a display (closed) from an attribute table."},
    {"FreeDisplay", CmdFreeDisplay, "FreeDisplay(id)",
     "Frees a display that is not the current one."},
    {"OpenDisplay", CmdOpenDisplay, "OpenDisplay(id[, noactivate = False])",
     "Opens the display's window and, unless told not to, makes it current."},
    {"CloseDisplay", CmdCloseDisplay, "CloseDisplay(id)",
     "Closes the window and keeps the display."},
    {"SelectDisplay", CmdSelectDisplay, "SelectDisplay(id[, noactivate = False])",
     "Makes the display current and brings an open window to the front."},
    {"ActivateDisplay", CmdActivateDisplay, "ActivateDisplay(id[, flag])",
     "Brings the open display's window to the front."},
    {"ChangeDisplaySize", CmdChangeDisplaySize, "ChangeDisplaySize(width, height[, table or smooth])",
     "Resizes the current display (pixels, percentages or #KEEPASPRAT)."},
    {"SetTitle", CmdSetTitle, "SetTitle(title)",
     "Sets the window title of the current display (up to 255 characters)."},
    {"MoveDisplay", CmdMoveDisplay, "MoveDisplay(x, y)",
     "Moves the window of the current display; position constants allowed."},
    {"HideDisplay", CmdHideDisplay, "HideDisplay()",
     "Minimises the window of the current display."},
    {"ShowDisplay", CmdShowDisplay, "ShowDisplay()",
     "Restores the minimised window of the current display."},
    {"SetDisplayAttributes", CmdSetDisplayAttributes, "SetDisplayAttributes(table)",
     "Changes attributes of the current display."},
    {"ChangeDisplayMode", CmdChangeDisplayMode, "ChangeDisplayMode(mode[, width, height])",
     "Switches between windowed and full-screen mode."},
    {"GetDisplayModes", CmdGetDisplayModes, "modes = GetDisplayModes()",
     "The distinct screen sizes, sorted, as {width, height} tables from index 0."},
};

// Each constant gives its script name, a null second field and its value. KEEPASPRAT and
// KEEPPOSITION share 100000, the value that ChangeDisplaySize compares a side and a coordinate
// against. So the one number keeps the aspect ratio when given as a width or height, and keeps the
// current place when given as x or y. The position names take their values from
// gfx/display/position.h, so CENTER is the same kPosCenter that ChangeDisplaySize uses when no x
// or y is given. Several values repeat across groups, such as 0 for SCALEMODE_NONE, FILLNONE and
// DISPSTATE_CLOSED.
constexpr ConstantEntry kConstants[] = {
    {"DISPLAY", nullptr, 21},
    {"DISPSTATE_CLOSED", nullptr, 0},
    {"DISPSTATE_OPEN", nullptr, 1},
    {"DISPSTATE_MINIMIZED", nullptr, 2},
    {"SCALEMODE_NONE", nullptr, 0},
    {"SCALEMODE_AUTO", nullptr, 1},
    {"SCALEMODE_LAYER", nullptr, 2},
    {"DISPMODE_WINDOWED", nullptr, 1},
    {"DISPMODE_FULLSCREEN", nullptr, 2},
    {"KEEPASPRAT", nullptr, 100000},
    {"KEEPPOSITION", nullptr, 100000},
    {"FILLNONE", nullptr, 0},
    {"FILLCOLOR", nullptr, 1},
    {"FILLGRADIENT", nullptr, 2},
    {"FILLTEXTURE", nullptr, 3},
    {"LINEAR", nullptr, 2},
    {"RADIAL", nullptr, 3},
    {"CONICAL", nullptr, 4},
    {"BOX", nullptr, 14},
    {"CENTER", nullptr, gfx::kPosCenter},
    {"LEFT", nullptr, gfx::kPosLeft},
    {"RIGHT", nullptr, gfx::kPosRight},
    {"TOP", nullptr, gfx::kPosTop},
    {"BOTTOM", nullptr, gfx::kPosBottom},
    {"LEFTOUT", nullptr, gfx::kPosLeftOut},
    {"RIGHTOUT", nullptr, gfx::kPosRightOut},
    {"TOPOUT", nullptr, gfx::kPosTopOut},
    {"BOTTOMOUT", nullptr, gfx::kPosBottomOut},
    {"DOUBLEBUFFER", nullptr, 38},
};

}  // namespace

// The library record: its name, both tables, and InitDisplayLibrary as start-up, which registers
// the GetAttribute kind and the display list. A null fifth entry follows, then
// GetDisplayEngineAttribute, which answers the host display's width and height.
const LibraryTable kDisplayLibrary{"display", kCommands, kConstants, InitDisplayLibrary, nullptr,
                                   GetDisplayEngineAttribute};

}  // namespace tembrovia
