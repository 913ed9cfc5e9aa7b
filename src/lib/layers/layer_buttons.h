// Layer buttons: what the event library's buttons need to know about the layers (which layer
// a script names, whether a point hits it, its position and name).
#pragma once

#include "vm/api.h"

namespace tembrovia {

// Hands the hooks to the event library (at the layers library's start-up).
void InstallLayerButtonHooks(VMState* state);

}  // namespace tembrovia
