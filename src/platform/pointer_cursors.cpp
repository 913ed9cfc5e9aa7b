/*
 * Finds a backend's cursor interface by a cross-cast, which yields null when the backend does not
 * also derive from PointerCursors.
 */
#include "platform/pointer_cursors.h"

#include "platform/window_system.h"

namespace tembrovia {

PointerCursors* CursorsOf(WindowSystem& windows) { return dynamic_cast<PointerCursors*>(&windows); }

}  // namespace tembrovia
