// The pictures of layers for the commands that take an object type (#LAYER in SelectMask,
// SelectAlphaChannel, GetBrushLink, ConvertToBrush, CreatePointer). Read, a layer gives its
// picture as composition draws it (filtered, transformed, its content or its object's picture,
// as one picture of the drawn size). Drawn into, it first gets a brush of its own holding its
// picture, as SelectLayer does, so that no other layer or object changes with it.
#pragma once

#include "common/error_codes.h"
#include "layers/layer.h"
#include "lib/brush/brush_data.h"
#include "lib/layers/layers_data.h"
#include "vm/api.h"

namespace tembrovia {

// The layer shows a brush of its own from now on: one without an id that it alone holds
// (kept when it has one already), holding its current picture; a text, shape or other layer
// with content of its own becomes a #BRUSH layer. ERR_LOCKBMAP when its picture is gone,
// ERR_MEM.
ErrorCode MakeLayerBrush(VMState* state, const LayerContext& ctx, layers::Layer& layer,
                         BrushObject** brush);

// Registers the #LAYER picture finder (layers library start-up).
void RegisterLayerPictures(VMState* state);

}  // namespace tembrovia
