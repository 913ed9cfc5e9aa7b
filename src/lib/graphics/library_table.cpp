// The "graphics" library: the colour commands, the mask modes and the colour names, and
// GetAttribute with its #ATTR constants.
#include "lib/core/attribute_constants.h"
#include "lib/core/library_table.h"
#include "lib/graphics/graphics_commands.h"
#include "lib/graphics/graphics_data.h"

namespace tembrovia {
namespace {

// Each entry gives the script name, its handler, a usage line and a help text. Several handlers
// accept more than one form, told apart by a type constant in the second argument. For example,
// CreatePointer and CreateClipRegion take #BRUSH, #BOX and similar constants, and the values of
// those constants are what the handlers compare. The usage lines show default values, such as
// #SNAPWINDOW and #IMGFMT_BMP for SaveSnapshot. These match the defaults the handlers fall back to
// when the argument is absent.
constexpr CommandEntry kGraphicsCommands[] = {
    {"AsyncDrawFrame", CmdAsyncDrawFrame, "done = AsyncDrawFrame(id[, frame])",
     "Draws the next (or the given) frame of an asynchronous effect; True once it has finished."},
    {"CancelAsyncDraw", CmdCancelAsyncDraw, "CancelAsyncDraw(id)",
     "Drops an asynchronous effect where it stands."},
    {"CreateClipRegion", CmdCreateClipRegion,
     "[id] = CreateClipRegion(id, #BOX, x, y, width, height) or (id, #MASK, brush, x, y)",
     "Makes a clip region from a rectangle or a copy of a brush's mask."},
    {"CreatePointer", CmdCreatePointer,
     "[id] = CreatePointer(id, #BRUSH, brush[, hx, hy]) or (id, #LAYER, layer[, hx, hy]) or (id, #SPRITE, sprite[, frame[, hx, hy]]) or (id, #POINTER, kind)",
     "Makes a mouse pointer image from a brush, a sprite frame or a standard pointer."},
    {"FinishAsyncDraw", CmdFinishAsyncDraw, "FinishAsyncDraw(id)",
     "Completes an asynchronous effect at once."},
    {"FreeClipRegion", CmdFreeClipRegion, "FreeClipRegion(id)", "Frees a clip region."},
    {"FreePointer", CmdFreePointer, "FreePointer(id)",
     "Frees a pointer image (once no display shows it)."},
    {"GetRandomColor", CmdGetRandomColor, "colour = GetRandomColor()",
     "One of 246 well-spread colours, picked at random."},
    {"HidePointer", CmdHidePointer, "HidePointer()", "Hides the pointer over the current display."},
    {"MovePointer", CmdMovePointer, "MovePointer(x, y)",
     "Moves the mouse pointer to a position of the current display."},
    {"SetClipRegion", CmdSetClipRegion, "SetClipRegion(id)",
     "Makes a clip region active for the output (0 or -1: none)."},
    {"SetDrawTagsDefault", CmdSetDrawTagsDefault, "SetDrawTagsDefault(table)",
     "The draw tags every later drawing command starts from."},
    {"SetPointer", CmdSetPointer, "SetPointer(id)",
     "Shows a pointer image over the current display."},
    {"ShowPointer", CmdShowPointer, "ShowPointer()", "Shows the pointer over the current display."},
    {"ARGB", CmdARGB, "argb = ARGB(alpha, rgb)",
     "Puts an opacity (255 opaque) into the top byte of a colour; the result is unsigned."},
    {"Blue", CmdBlue, "blue = Blue(colour)",
     "The blue byte of a colour."},
    {"IsPicture", CmdIsPicture, "ok, info = IsPicture(file)",
     "1 when the file is a picture the player can load, and a table of its width, height, alpha and vector."},
    {"SaveSnapshot", CmdSaveSnapshot, "SaveSnapshot(file[, type = #SNAPWINDOW[, format = #IMGFMT_BMP[, table or quality]]])",
     "Writes what the current display shows as a picture file."},
    {"GetAttribute", CmdGetAttribute, "value, ... = GetAttribute(type, id, attribute[, extra])",
     "Answers an attribute query about an object."},
    {"GetRealColor", CmdGetRealColor, "colour = GetRealColor(colour)",
     "The colour as the display shows it: always the colour itself, displays having 32 bits."},
    {"Green", CmdGreen, "green = Green(colour)",
     "The green byte of a colour."},
    {"MixRGB", CmdMixRGB, "colour = MixRGB(colour1, colour2, ratio)",
     "Mixes two colours channel by channel; ratio 0..255 or a percentage of 255 weights the second."},
    {"Red", CmdRed, "red = Red(colour)",
     "The red byte of a colour."},
    {"RGB", CmdRGB, "colour = RGB(red, green, blue)",
     "Puts three channel values together into a colour (not clamped)."},
};

// Each entry is a name, a null second field and a value. A value is not unique across groups: 0 is
// MASKVISIBLE, BLACK, ADF_ANIM and SNAPWINDOW at once, so a command reads a constant only in the
// sense its own argument gives it. The colour names use the 0xRRGGBB layout, so #RED equals
// RGB(255, 0, 0). #POINTER has the same value as kSourcePointer, which lets CreatePointer take it
// as a source type. The snapshot values match SaveSnapshot's SnapshotType enum.
constexpr ConstantEntry kOwnConstants[] = {
    // Mask modes (SetMaskMode and the mask combiners).
    {"MASKVISIBLE", nullptr, 0},
    {"MASKINVISIBLE", nullptr, 1},
    {"MASKVANILLACOPY", nullptr, 2},
    {"MASKXOR", nullptr, 3},
    {"MASKAND", nullptr, 4},
    {"MASKOR", nullptr, 5},
    // Colour names.
    {"BLACK", nullptr, 0x000000},
    {"MAROON", nullptr, 0x800000},
    {"GREEN", nullptr, 0x008000},
    {"OLIVE", nullptr, 0x808000},
    {"NAVY", nullptr, 0x000080},
    {"PURPLE", nullptr, 0x800080},
    {"TEAL", nullptr, 0x008080},
    {"GRAY", nullptr, 0x808080},
    {"SILVER", nullptr, 0xC0C0C0},
    {"RED", nullptr, 0xFF0000},
    {"LIME", nullptr, 0x00FF00},
    {"YELLOW", nullptr, 0xFFFF00},
    {"BLUE", nullptr, 0x0000FF},
    {"FUCHSIA", nullptr, 0xFF00FF},
    {"AQUA", nullptr, 0x00FFFF},
    {"WHITE", nullptr, 0xFFFFFF},
    // Asynchronous draw kinds.
    {"ADF_ANIM", nullptr, 0},
    {"ADF_FX", nullptr, 1},
    {"ADF_MOVEOBJECT", nullptr, 2},
    // Object types of this library.
    {"CLIPREGION", nullptr, 35},
    {"POINTER", nullptr, 36},
    {"ASYNCDRAW", nullptr, 37},
    // Snapshot types.
    {"SNAPWINDOW", nullptr, 0},
    {"SNAPDISPLAY", nullptr, 1},
    {"SNAPDESKTOP", nullptr, 2},
};

// The library's own constants and the shared attribute constants are joined into one compile-time
// array. std::to_array turns the C array into the std::array form that JoinConstants takes.
constexpr auto kGraphicsConstants = JoinConstants(std::to_array(kOwnConstants), kAttributeConstants);

}  // namespace

// The table ties the library name to its commands, its joined constants and InitGraphicsLibrary.
// That function registers the attribute kinds and object lists with the runtime.
const LibraryTable kGraphicsLibrary{"graphics", kGraphicsCommands, kGraphicsConstants,
                                    InitGraphicsLibrary};

}  // namespace tembrovia
