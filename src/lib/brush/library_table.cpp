// The brush library: brushes and their commands, the output selection of brushes, masks and
// alpha channels, and the global mask mode and alpha intensity.
#include "lib/brush/brush_commands.h"
#include "lib/brush/brush_data.h"
#include "lib/core/library_table.h"

namespace tembrovia {
namespace {

constexpr CommandEntry kCommands[] = {
    {"BrushToGray", CmdBrushToGray, "BrushToGray(id)", "Turns the brush grey (weights 299/587/114 per mille)."},
    {"BrushToRGBArray", CmdBrushToRGBArray, "t = BrushToRGBArray(id)", "The brush as a table of $AARRGGBB numbers, row by row."},
    {"ChangeBrushTransparency", CmdChangeBrushTransparency, "ChangeBrushTransparency(id, -1|#MASK|#ALPHACHANNEL)", "Removes the transparency or turns it into a mask or an alpha channel."},
    {"ConvertToBrush", CmdGetBrushLink, "[id] = ConvertToBrush(id, type, object[, flag])", "A brush made from another object's current picture."},
    {"CopyBrush", CmdCopyBrush, "[id] = CopyBrush(source, destination[, table])", "Duplicates a brush with its transparency."},
    {"CreateBrush", CmdCreateBrush, "[id] = CreateBrush(id, width, height[, colour = 0[, table]])", "A brush in one colour, with a mask or alpha channel on request."},
    {"CreateGradientBrush", CmdCreateGradientBrush, "[id] = CreateGradientBrush(id, style, start, end[, width, height[, angle[, table]]])", "A brush holding a linear, radial or conical gradient."},
    {"CreateTexturedBrush", CmdCreateTexturedBrush, "[id] = CreateTexturedBrush(id, brush[, width, height[, x, y]])", "A brush tiled with another brush."},
    {"CropBrush", CmdCropBrush, "CropBrush(id, x, y, width, height)", "Keeps a rectangle of the brush."},
    {"DeleteAlphaChannel", CmdDeleteAlphaChannel, "DeleteAlphaChannel(id)", "Removes the brush's alpha channel."},
    {"DeleteMask", CmdDeleteMask, "DeleteMask(id)", "Removes the brush's mask and forgets its transparent colour."},
    {"DisplayBrush", CmdDisplayBrush, "DisplayBrush(id, x, y[, table])", "Draws the brush into the current output."},
    {"DisplayBrushPart", CmdDisplayBrushPart, "DisplayBrushPart(id, srcx, srcy, width, height, x, y[, table])", "Draws a rectangle of the brush into the current output."},
    {"FlipBrush", CmdFlipBrush, "FlipBrush(id, horizontal)", "Mirrors the brush left-right or upside down."},
    {"FloodFill", CmdFloodFill, "FloodFill(id, x, y, border, fill)", "Fills the area around a point up to the border colour."},
    {"FreeBrush", CmdFreeBrush, "FreeBrush(id)", "Frees the brush (later when it is still in use)."},
    {"GetBrushLink", CmdGetBrushLink, "[id] = GetBrushLink(id, type, object[, flag])", "A brush made from another object's current picture."},
    {"GrabDesktop", CmdGrabDesktop, "[id] = GrabDesktop(id[, table])", "A brush of the screen contents (where the host lets us read the screen)."},
    {"InvertAlphaChannel", CmdInvertAlphaChannel, "InvertAlphaChannel(id)", "Inverts every alpha value."},
    {"InvertBrush", CmdInvertBrush, "InvertBrush(id)", "Inverts every pixel."},
    {"InvertMask", CmdInvertMask, "InvertMask(id)", "Inverts every mask bit."},
    {"LoadBrush", CmdLoadBrush, "[id] = LoadBrush(id, file[, table or colour])", "Loads a picture file into a brush."},
    {"MixBrush", CmdMixBrush, "MixBrush(id1, id2, level)", "Mixes the second brush into the first."},
    {"RasterizeBrush", CmdRasterizeBrush, "RasterizeBrush(id)", "Turns a vector brush into a raster brush."},
    {"ReadBrushPixel", CmdReadBrushPixel, "colour, transparency = ReadBrushPixel(id, x, y)", "One pixel and its transparency (-1 outside)."},
    {"ReplaceColors", CmdReplaceColors, "ReplaceColors(id, {old, new, ...})", "Replaces colours, pair by pair, in every pixel."},
    {"RGBArrayToBrush", CmdRGBArrayToBrush, "[id] = RGBArrayToBrush(id, table, width, height)", "A brush from a table of $AARRGGBB numbers."},
    {"RotateBrush", CmdRotateBrush, "RotateBrush(id, angle[, scalex = 1[, scaley = 1[, smooth]]])", "Rotates the brush counter-clockwise, corners transparent."},
    {"SaveBrush", CmdSaveBrush, "SaveBrush(id, file[, colour = 0[, format = #IMGFMT_BMP[, table or quality]]])", "Writes the brush as a picture file."},
    {"ScaleBrush", CmdScaleBrush, "ScaleBrush(id, width, height[, smooth])", "Resizes the brush (pixels, percentages or #KEEPASPRAT)."},
    {"SelectAlphaChannel", CmdSelectAlphaChannel, "SelectAlphaChannel(id[, type = #BRUSH[, frame]])", "Drawing writes the object's alpha channel."},
    {"SelectBrush", CmdSelectBrush, "SelectBrush(id[, mode = #SELMODE_NORMAL[, flag]])", "Drawing goes into the brush."},
    {"SelectMask", CmdSelectMask, "SelectMask(id[, type = #BRUSH[, frame]])", "Drawing writes the object's mask."},
    {"SetAlphaIntensity", CmdSetAlphaIntensity, "SetAlphaIntensity(level)", "The alpha value drawing writes into a selected alpha channel (-1: the source's)."},
    {"SetBrushTransparency", CmdSetBrushTransparency, "SetBrushTransparency(id, colour or -1)", "A mask from a colour key, or none."},
    {"SetMaskMode", CmdSetMaskMode, "SetMaskMode(mode)", "How drawing combines into a selected mask."},
    {"TintBrush", CmdTintBrush, "TintBrush(id, colour, level)", "Tints every pixel towards a colour."},
    {"TransformBrush", CmdTransformBrush, "TransformBrush(id, sx, rx, ry, sy[, smooth])", "Applies a 2x2 matrix to the brush."},
    {"TrimBrush", CmdTrimBrush, "TrimBrush(id)", "Crops the brush to its visible pixels."},
    {"WriteBrushPixel", CmdWriteBrushPixel, "WriteBrushPixel(id, x, y, colour[, transparency])", "Sets one pixel and its transparency."},
};

constexpr ConstantEntry kConstants[] = {
    {"BGPIC", nullptr, 1},
    {"BRUSH", nullptr, 3},
    {"MASK", nullptr, 28},
    {"ALPHACHANNEL", nullptr, 30},
    {"VANILLACOPY", nullptr, -1},
    {"SELMODE_NORMAL", nullptr, 0},
    {"SELMODE_COMBO", nullptr, 1},
    {"SELMODE_LAYERS", nullptr, 2},
    {"IMGFMT_BMP", nullptr, 0},
    {"IMGFMT_PNG", nullptr, 1},
    {"IMGFMT_JPEG", nullptr, 2},
    {"IMGFMT_GIF", nullptr, 3},
    {"IMGFMT_ILBM", nullptr, 4},
    {"IMAGETYPE_RASTER", nullptr, 0},
    {"IMAGETYPE_VECTOR", nullptr, 1},
};

}  // namespace

const LibraryTable kBrushLibrary{"brush", kCommands, kConstants, InitBrushLibrary};

}  // namespace tembrovia
