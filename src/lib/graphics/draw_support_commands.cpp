// GetRandomColor and SetDrawTagsDefault: the drawing helpers of the graphics library.
#include "gfx/draw/random_colors.h"
#include "lib/core/arguments.h"
#include "lib/core/draw_tags.h"
#include "lib/graphics/graphics_commands.h"
#include "lib/math/shared_random.h"

namespace tembrovia {

// colour = GetRandomColor()
int CmdGetRandomColor(VMState* state) {
  CheckArgCount(state, 0, 0);
  PushNumber(state, RandomColorAt(SharedRandom(state).Next()));
  return 1;
}

// SetDrawTagsDefault(table): later commands start from these tags (a name is never kept).
int CmdSetDrawTagsDefault(VMState* state) {
  CheckArgCount(state, 1, 1);
  // The table replaces the defaults as a whole.
  DrawTags tags;
  if (ErrorCode e = ReadDrawTagsFrom(state, 1, kTagsMandatory | kTagsSize | kTagsTextEdge,
                                     DrawTags{}, tags))
    return e;
  tags.style.name.clear();
  DrawTagDefaults(state) = tags;
  return 0;
}

}  // namespace tembrovia
