// Style tables of layers (SetLayerStyle, GetLayerStyle and the style block of draw tags).
#pragma once

#include <cstdint>

#include "common/error_codes.h"
#include "layers/layer.h"
#include "lib/layers/layers_data.h"
#include "vm/api.h"

namespace tembrovia {

// The "filters" value: a table of {name, disable, priority, args} tables, from index 0 up
// to the first nil. ERR_TABEXPECTED2, ERR_NOFILTERNAME, ERR_STRTABLEARG, ERR_UNKNOWNFILTER,
// ERR_NUMTABLEARG.
ErrorCode ReadFilterTable(VMState* state, int table, layers::LayerStyle& style);

// Pushes the style table of the layer at position (what GetLayerStyle returns).
void PushLayerStyle(VMState* state, const LayerContext& ctx, int32_t position);

}  // namespace tembrovia
