// The brush library: brushes and their commands, the image effects, the output selection of
// brushes, masks and alpha channels, the global mask mode and alpha intensity, and double
// buffering.
#include "lib/brush/brush_commands.h"
#include "lib/brush/brush_data.h"
#include "lib/brush/effect_commands.h"
#include "lib/core/library_table.h"

namespace tembrovia {
namespace {

// The command table: each entry holds the script name, the handler, a usage line and a
// one-sentence description. Entries are listed in case-insensitive alphabetical order of name
// (ReplaceColors, RGBArrayToBrush, RotateBrush). One handler can serve two names: ConvertToBrush
// and GetBrushLink both run CmdGetBrushLink. Each usage line repeats the signature comment above
// its handler, so change both together. The argument positions given for smooth follow Distort,
// which reads smooth at the method's most numbers plus 2. Barrel's 10 numbers put it at 12,
// Polar's 6 at 8, Arc's 4 at 6 and Perspective's 8 at 10.
constexpr CommandEntry kCommands[] = {
    {"ArcDistortBrush", CmdArcDistortBrush, "ArcDistortBrush(id, angle[, rotate, topradius, bottomradius[, smooth]])", "Bends the brush into an arc of the angle (degrees); smooth (argument 6) averages the samples."},
    {"BarrelDistortBrush", CmdBarrelDistortBrush, "BarrelDistortBrush(id, a, b, c[, d, ... up to 10 numbers[, smooth]])", "Barrel or pincushion distortion about the centre (3, 4, 5, 6, 8 or 10 numbers; smooth is argument 12)."},
    {"BeginDoubleBuffer", CmdBeginDoubleBuffer, "BeginDoubleBuffer([hardware])", "Starts double buffering on the current display."},
    {"BlurBrush", CmdBlurBrush, "BlurBrush(id[, radius = 0[, sigma = radius / 3]])", "Gaussian blur of the pixels and the alpha channel."},
    {"BrushToGray", CmdBrushToGray, "BrushToGray(id)", "Turns the brush grey (weights 299/587/114 per mille)."},
    {"BrushToMonochrome", CmdBrushToMonochrome, "BrushToMonochrome(id[, dither = True])", "Black and white, dithered by error diffusion or by a threshold."},
    {"BrushToRGBArray", CmdBrushToRGBArray, "t = BrushToRGBArray(id)", "The brush as a table of $AARRGGBB numbers, row by row."},
    {"ChangeBrushTransparency", CmdChangeBrushTransparency, "ChangeBrushTransparency(id, -1|#MASK|#ALPHACHANNEL)", "Removes the transparency or turns it into a mask or an alpha channel."},
    {"CharcoalBrush", CmdCharcoalBrush, "CharcoalBrush(id, radius)", "A charcoal drawing of the brush."},
    {"ContrastBrush", CmdContrastBrush, "ContrastBrush(id, increase[, count = 1])", "Raises or lowers the contrast, count times."},
    {"ConvertToBrush", CmdGetBrushLink, "[id] = ConvertToBrush(id, type, object[, flag])", "A brush made from another object's current picture (a layer as it is shown)."},
    {"CopyBrush", CmdCopyBrush, "[id] = CopyBrush(source, destination[, table])", "Duplicates a brush with its transparency."},
    {"CreateBorderBrush", CmdCreateBorderBrush, "[id] = CreateBorderBrush(id, source, colour[, size = 5[, sigma = size / 3]])", "A brush of the colour around the source's silhouette, size pixels larger on every side."},
    {"CreateBrush", CmdCreateBrush, "[id] = CreateBrush(id, width, height[, colour = 0[, table]])", "A brush in one colour, with a mask or alpha channel on request."},
    {"CreateGradientBrush", CmdCreateGradientBrush, "[id] = CreateGradientBrush(id, style, start, end[, width, height[, angle[, table]]])", "A brush holding a linear, radial or conical gradient."},
    {"CreateShadowBrush", CmdCreateShadowBrush, "[id] = CreateShadowBrush(id, source, colour[, size = 5[, sigma = size / 3]])", "A soft shadow of the source's silhouette in the colour, size pixels larger on every side."},
    {"CreateTexturedBrush", CmdCreateTexturedBrush, "[id] = CreateTexturedBrush(id, brush[, width, height[, x, y]])", "A brush tiled with another brush."},
    {"CropBrush", CmdCropBrush, "CropBrush(id, x, y, width, height)", "Keeps a rectangle of the brush."},
    {"DeleteAlphaChannel", CmdDeleteAlphaChannel, "DeleteAlphaChannel(id)", "Removes the brush's alpha channel."},
    {"DeleteMask", CmdDeleteMask, "DeleteMask(id)", "Removes the brush's mask and forgets its transparent colour."},
    {"DisplayBrush", CmdDisplayBrush, "DisplayBrush(id, x, y[, table])", "Draws the brush into the current output."},
    {"DisplayBrushPart", CmdDisplayBrushPart, "DisplayBrushPart(id, srcx, srcy, width, height, x, y[, table])", "Draws a rectangle of the brush into the current output."},
    {"EdgeBrush", CmdEdgeBrush, "EdgeBrush(id[, radius = 0])", "Keeps the edges: flat areas turn black."},
    {"EmbossBrush", CmdEmbossBrush, "EmbossBrush(id[, radius = 0])", "Embosses the brush along the diagonal."},
    {"EndDoubleBuffer", CmdEndDoubleBuffer, "EndDoubleBuffer()", "Ends double buffering; the back buffer becomes the display's picture."},
    {"Flip", CmdFlip, "Flip([sync = True])", "Shows what was drawn into the back buffer since the last Flip."},
    {"FlipBrush", CmdFlipBrush, "FlipBrush(id, horizontal)", "Mirrors the brush left-right or upside down."},
    {"FloodFill", CmdFloodFill, "FloodFill(id, x, y, border, fill)", "Fills the area around a point up to the border colour."},
    {"FreeBrush", CmdFreeBrush, "FreeBrush(id)", "Frees the brush (later when it is still in use)."},
    {"GammaBrush", CmdGammaBrush, "GammaBrush(id, red, green, blue)", "Gamma correction per channel (1 = unchanged, 0 = channel off)."},
    {"GetBrushLink", CmdGetBrushLink, "[id] = GetBrushLink(id, type, object[, flag])", "A brush made from another object's current picture (a layer as it is shown)."},
    {"GrabDesktop", CmdGrabDesktop, "[id] = GrabDesktop(id[, table])", "A brush of the screen contents (where the host lets us read the screen)."},
    {"InvertAlphaChannel", CmdInvertAlphaChannel, "InvertAlphaChannel(id)", "Inverts every alpha value."},
    {"InvertBrush", CmdInvertBrush, "InvertBrush(id)", "Inverts every pixel."},
    {"InvertMask", CmdInvertMask, "InvertMask(id)", "Inverts every mask bit."},
    {"LoadBrush", CmdLoadBrush, "[id] = LoadBrush(id, file[, table or colour])", "Loads a picture file into a brush."},
    {"MixBrush", CmdMixBrush, "MixBrush(id1, id2, level)", "Mixes the second brush into the first."},
    {"ModulateBrush", CmdModulateBrush, "ModulateBrush(id, brightness, saturation, hue)", "Scales brightness and saturation and turns the hue (1 = unchanged)."},
    {"OilPaintBrush", CmdOilPaintBrush, "OilPaintBrush(id, radius)", "Each pixel takes the most frequent level around it."},
    {"PerspectiveDistortBrush", CmdPerspectiveDistortBrush, "PerspectiveDistortBrush(id, x1, y1, x2, y2, x3, y3, x4, y4[, smooth])", "Moves the four corners to the points, in perspective."},
    {"PixelateBrush", CmdPixelateBrush, "PixelateBrush(id, size)", "Blocks of size x size pixels in their top-left colour."},
    {"PolarDistortBrush", CmdPolarDistortBrush, "PolarDistortBrush(id[, rmax, rmin, centerx, centery, startangle, endangle[, smooth]])", "Wraps the brush around a centre into a disc or ring (smooth is argument 8)."},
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
    {"SepiaToneBrush", CmdSepiaToneBrush, "SepiaToneBrush(id, threshold)", "Sepia toning at the threshold (0..255 or a percentage)."},
    {"SetAlphaIntensity", CmdSetAlphaIntensity, "SetAlphaIntensity(level)", "The alpha value drawing writes into a selected alpha channel (-1: the source's)."},
    {"SetBrushTransparency", CmdSetBrushTransparency, "SetBrushTransparency(id, colour or -1)", "A mask from a colour key, or none."},
    {"SetMaskMode", CmdSetMaskMode, "SetMaskMode(mode)", "How drawing combines into a selected mask."},
    {"SharpenBrush", CmdSharpenBrush, "SharpenBrush(id[, radius = 0])", "Sharpens the pixels and the alpha channel."},
    {"SolarizeBrush", CmdSolarizeBrush, "SolarizeBrush(id, threshold)", "Inverts every channel above the threshold (0..255 or a percentage)."},
    {"SwirlBrush", CmdSwirlBrush, "SwirlBrush(id, degrees)", "Twists the brush about its centre (-359..359 degrees)."},
    {"TintBrush", CmdTintBrush, "TintBrush(id, colour, level)", "Tints every pixel towards a colour."},
    {"TransformBrush", CmdTransformBrush, "TransformBrush(id, sx, rx, ry, sy[, smooth])", "Applies a 2x2 matrix to the brush."},
    {"TrimBrush", CmdTrimBrush, "TrimBrush(id)", "Crops the brush to its visible pixels."},
    {"WaterRippleBrush", CmdWaterRippleBrush, "WaterRippleBrush(id[, wavelength = 32[, amplitude = 1[, phase = 0[, centerx = 0.5[, centery = 0.5]]]]])", "Concentric ripples from the centre (fractions of the size)."},
    {"WriteBrushPixel", CmdWriteBrushPixel, "WriteBrushPixel(id, x, y, colour[, transparency])", "Sets one pixel and its transparency."},
};

// Named constants for scripts, each as a name, a null second field and an integer value. The
// SELMODE values are those of the SelectMode enum in output_selection.h (normal 0, combo 1, layers
// 2), so these must change together. IMGFMT_BMP (0) is the format SaveBrush's usage line gives as
// its default.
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

// The library as registered under the name "brush": the two tables above plus InitBrushLibrary as
// its init function.
const LibraryTable kBrushLibrary{"brush", kCommands, kConstants, InitBrushLibrary};

}  // namespace tembrovia
