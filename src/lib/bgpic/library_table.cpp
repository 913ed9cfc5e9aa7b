// The bgpic library: background pictures, showing and selecting them, and EndSelect.
#include "lib/bgpic/bgpic_commands.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/core/library_table.h"

namespace tembrovia {
namespace {

// Each entry gives a command's name, its function, its usage line and a short description.
// CreateRainbowBGPic and CreateGradientBGPic share one function, so the two behave the same.
constexpr CommandEntry kCommands[] = {
    {"BGPicToBrush", CmdBGPicToBrush, "[id] = BGPicToBrush(bgpic, brush)", "Copies the BGPic's current picture into a brush."},
    {"BrushToBGPic", CmdBrushToBGPic, "[id] = BrushToBGPic(brush, bgpic)", "Copies a brush (pixels and transparency) into a BGPic."},
    {"CopyBGPic", CmdCopyBGPic, "[id] = CopyBGPic(source, destination)", "Duplicates a BGPic."},
    {"CreateBGPic", CmdCreateBGPic, "[id] = CreateBGPic(id, width, height[, colour = 0])", "A blank BGPic in one colour."},
    {"CreateGradientBGPic", CmdCreateGradientBGPic, "[id] = CreateGradientBGPic(id, style, start, end[, width, height[, angle[, table]]])", "A BGPic holding a gradient, made again at every size."},
    {"CreateRainbowBGPic", CmdCreateGradientBGPic, "[id] = CreateRainbowBGPic(id, style, start, end[, width, height[, angle[, table]]])", "The same as CreateGradientBGPic."},
    {"CreateTexturedBGPic", CmdCreateTexturedBGPic, "[id] = CreateTexturedBGPic(id, brush[, width, height[, x, y]])", "A BGPic tiled with a brush."},
    {"DisplayBGPic", CmdDisplayBGPic, "DisplayBGPic(id[, table])", "The current display shows the BGPic."},
    {"DisplayBGPicPart", CmdDisplayBGPicPart, "DisplayBGPicPart(id, x, y, width, height[, dx, dy[, table]])", "Draws a rectangle of a BGPic into the current output."},
    {"EndSelect", CmdEndSelect, "EndSelect()", "Drawing goes to the display (or its double buffer) again."},
    {"FreeBGPic", CmdFreeBGPic, "FreeBGPic(id)", "Frees the BGPic (once no display shows it)."},
    {"GetPen", CmdGetPen, "colour = GetPen(pen)", "A palette colour of the current BGPic, -1 without palette."},
    {"LoadBGPic", CmdLoadBGPic, "[id] = LoadBGPic(id, file[, table or colour[, palette]])", "Loads a picture file into a BGPic."},
    {"ScaleBGPic", CmdScaleBGPic, "ScaleBGPic(id, width, height[, smooth])", "Resizes the BGPic, always from its source picture."},
    {"SelectBGPic", CmdSelectBGPic, "SelectBGPic(id[, mode = #SELMODE_LAYERS[, flag]])", "Drawing goes into the BGPic."},
};

}  // namespace

// The library is named "bgpic" and its second table is left empty. InitBgPicLibrary runs at
// start-up and registers the picture finder, the GetAttribute answers and the BGPic object list,
// so these exist before any command runs.
const LibraryTable kBgPicLibrary{"bgpic", kCommands, {}, InitBgPicLibrary};

}  // namespace tembrovia
