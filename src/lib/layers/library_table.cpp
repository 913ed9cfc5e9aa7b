// The layers library: layers of the displayed BGPic, their styles, order and collision.
#include "lib/core/library_table.h"
#include "lib/layers/layers_commands.h"
#include "lib/layers/layers_data.h"

namespace tembrovia {
namespace {

// Each entry gives the script name, its handler, a usage line and a one-line description.
// SetLayerLight and SetLayerTint share CmdSetLayerTint, so both names behave alike.
constexpr CommandEntry kCommands[] = {
    {"Collision", CmdCollision, "hit = Collision(type, ...)", "1 when two boxes, brushes or layers (or one against a box) touch in an opaque pixel."},
    {"CreateLayer", CmdCreateLayer, "CreateLayer(x, y, width, height[, table])", "A new layer showing a picture of its own in one colour."},
    {"DisableLayers", CmdDisableLayers, "DisableLayers()", "Drawing goes into the display's picture again; the layers stay."},
    {"DumpLayers", CmdDumpLayers, "DumpLayers([view = 0])", "Lists the layers of the current BGPic on the debug output."},
    {"EnableLayers", CmdEnableLayers, "EnableLayers()", "Drawing on the current display makes layers."},
    {"FreeLayers", CmdFreeLayers, "FreeLayers([keep = 1])", "Removes every layer; with keep the display goes on showing them."},
    {"GetLayerAtPos", CmdGetLayerAtPos, "pos, name = GetLayerAtPos(x, y)", "The topmost layer at a point (hidden ones too), 0 and \"\" for none."},
    {"GetLayerStyle", CmdGetLayerStyle, "table = GetLayerStyle(layer)", "The layer's style as SetLayerStyle takes it."},
    {"HideLayer", CmdHideLayer, "HideLayer(layer)", "The layer stays in the stack but is not drawn."},
    {"InsertLayer", CmdInsertLayer, "InsertLayer(pos, type, id, x, y[, hidden = 0])", "A layer showing a brush, anim or text object at a stack position."},
    {"LayerExists", CmdLayerExists, "found = LayerExists(name)", "1 when a layer has that name."},
    {"LayerToBack", CmdLayerToBack, "LayerToBack(layer)", "Swaps the layer with the bottom layer."},
    {"LayerToFront", CmdLayerToFront, "LayerToFront(layer)", "Swaps the layer with the top layer."},
    {"ModifyLayerFrames", CmdModifyLayerFrames, "ModifyLayerFrames(layer, frames[, pos = 0])", "Inserts or removes frames of an anim layer's own anim."},
    {"NextFrame", CmdNextFrame, "NextFrame(layer[, x, y, frame = 0])", "Shows another frame of an anim layer."},
    {"RemoveLayer", CmdRemoveLayer, "RemoveLayer(layer)", "Removes the layer."},
    {"RotateLayer", CmdRotateLayer, "RotateLayer(layer, angle[, smooth])", "Rotates the layer."},
    {"ScaleLayer", CmdScaleLayer, "ScaleLayer(layer, width, height[, smooth])", "Scales the layer to a size in pixels or percent."},
    {"SelectLayer", CmdSelectLayer, "SelectLayer(layer[, mode, frame, flag])", "Drawing goes into the layer's own picture."},
    {"SetLayerAnchor", CmdSetLayerAnchor, "SetLayerAnchor(layer, ax, ay)", "The point of the layer (0..1 each way) its position refers to."},
    {"SetLayerBorder", CmdSetLayerBorder, "SetLayerBorder(layer, on[, colour = 0, size = 2])", "Sets or clears the layer's border."},
    {"SetLayerFilter", CmdSetLayerFilter, "SetLayerFilter(layer, filters)", "Sets the layer's filters (0 clears them)."},
    {"SetLayerLight", CmdSetLayerTint, "SetLayerLight(layer, colour, level)", "Tints the layer."},
    {"SetLayerName", CmdSetLayerName, "SetLayerName(layer, name)", "Names the layer (\"\" removes the name)."},
    {"SetLayerShadow", CmdSetLayerShadow, "SetLayerShadow(layer, on[, colour = $80000000, radius = 5, size = 4, dir = 3, sigma = radius / 3])", "Sets or clears the layer's soft shadow."},
    {"SetLayerStyle", CmdSetLayerStyle, "SetLayerStyle(layer, table[, layer, table, ...])", "Applies style tables to layers."},
    {"SetLayerTint", CmdSetLayerTint, "SetLayerTint(layer, colour, level)", "Tints the layer."},
    {"SetLayerTransparency", CmdSetLayerTransparency, "SetLayerTransparency(layer, level)", "The layer's transparency, 0 opaque to 255."},
    {"SetLayerZPos", CmdSetLayerZPos, "SetLayerZPos(layer, pos)", "Moves the layer to a stack position (0: the top)."},
    {"ShowLayer", CmdShowLayer, "ShowLayer(layer[, x, y])", "Shows a hidden layer, optionally at a new position."},
    {"SwapLayers", CmdSwapLayers, "SwapLayers(layer1, layer2)", "Exchanges the stack positions of two layers."},
    {"TransformLayer", CmdTransformLayer, "TransformLayer(layer, sx, rx, ry, sy[, smooth])", "Transforms the layer by a 2 x 2 matrix."},
    {"TranslateLayer", CmdTranslateLayer, "TranslateLayer(layer, dx, dy)", "Moves the layer by dx, dy."},
    {"Undo", CmdUndo, "Undo(type[, id, level = 1, quiet = 0])", "Removes the level-th layer from the top of that type and object."},
};

// Named numbers this library makes available to scripts.
constexpr ConstantEntry kConstants[] = {
    {"LAYER", nullptr, 22},
    {"NOOBJECT", nullptr, 7},
    {"TEXTOUT", nullptr, 9},
    {"PRINT", nullptr, 11},
    {"BRUSHPART", nullptr, 12},
    {"BGPICPART", nullptr, 13},
    {"BRUSH_VS_BOX", nullptr, 46},
    {"LAYER_VS_BOX", nullptr, 47},
    {"SPRITE_VS_BOX", nullptr, 48},
    {"USELAYERPOSITION", nullptr, 100000},
};

}  // namespace

// Registers the tables under the name "layers", with InitLayersLibrary as the function that sets
// up the library's runtime state.
const LibraryTable kLayersLibrary{"layers", kCommands, kConstants, InitLayersLibrary};

}  // namespace tembrovia
