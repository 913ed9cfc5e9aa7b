// The commands of the "layers" library.
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Every command has the same signature: the VM state goes in and an int comes out. Layer arguments
// given by name or by 1-based number are resolved by the readers in layers_data.cpp.
int CmdEnableLayers(VMState* state);
int CmdDisableLayers(VMState* state);
int CmdInsertLayer(VMState* state);
int CmdRemoveLayer(VMState* state);
int CmdShowLayer(VMState* state);
int CmdHideLayer(VMState* state);
int CmdSwapLayers(VMState* state);
int CmdLayerToFront(VMState* state);
int CmdLayerToBack(VMState* state);
int CmdSetLayerZPos(VMState* state);
int CmdSetLayerName(VMState* state);
int CmdLayerExists(VMState* state);
int CmdGetLayerAtPos(VMState* state);
int CmdUndo(VMState* state);
int CmdFreeLayers(VMState* state);
int CmdNextFrame(VMState* state);
int CmdModifyLayerFrames(VMState* state);
int CmdCreateLayer(VMState* state);
int CmdSelectLayer(VMState* state);
// PushLayerStyle in layer_style.cpp builds the table that GetLayerStyle returns, and
// ReadLayerStyle reads the keys of a style table; a table built by the former can be given back to
// the latter.
int CmdSetLayerStyle(VMState* state);
int CmdGetLayerStyle(VMState* state);
int CmdSetLayerTransparency(VMState* state);
int CmdSetLayerTint(VMState* state);
int CmdScaleLayer(VMState* state);
int CmdRotateLayer(VMState* state);
int CmdTransformLayer(VMState* state);
int CmdSetLayerAnchor(VMState* state);
int CmdSetLayerFilter(VMState* state);
int CmdTranslateLayer(VMState* state);
int CmdSetLayerShadow(VMState* state);
int CmdSetLayerBorder(VMState* state);
int CmdCollision(VMState* state);
int CmdDumpLayers(VMState* state);

}  // namespace tembrovia
