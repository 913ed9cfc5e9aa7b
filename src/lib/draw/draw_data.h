// What the draw library keeps for a run: the drawing style every shape copies.
#pragma once

#include "gfx/draw/draw_style.h"
#include "lib/core/runtime.h"
#include "vm/api.h"

namespace tembrovia {

struct DrawLibraryData : LibraryData {
  gfx::draw::DrawStyle style;
};

DrawLibraryData& DrawData(VMState* state);

}  // namespace tembrovia
