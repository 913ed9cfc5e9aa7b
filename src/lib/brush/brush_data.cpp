/*
 * Reaches the brush library's per-run data through the runtime and answers the lookups the brush
 * commands share. FindBrush adds two checks to the list lookup: modify access refuses the selected
 * output, and needPixels refuses vector brushes. ActiveSelection discards a stale selection as a
 * side effect, so IsSelectedOutput, and with it every modify lookup, may clear it.
 */
#include "lib/brush/brush_data.h"

#include "lib/core/object_registry.h"
#include "lib/display/display_data.h"

namespace tembrovia {

BrushLibraryData& BrushData(VMState* state) { return Runtime(state).Data<BrushLibraryData>(); }

OutputSelection* ActiveSelection(VMState* state) {
  BrushLibraryData& data = BrushData(state);
  if (!data.selection) return nullptr;
  OutputSelection& s = *data.selection;
  // Making another display current ends the selection there (the display resets its output).
  const gfx::Display* current = CurrentDisplay(state);
  // The selection is stale once another display is current or the display's output kind no longer
  // matches the selected plane.
  if (current != s.display || s.display->output.kind != s.kind) {
    data.selection.reset();
    return nullptr;
  }
  return &s;
}

bool IsSelectedOutput(VMState* state, const ObjectRecord* record) {
  const OutputSelection* s = ActiveSelection(state);
  return s && s->record == record;
}

ErrorCode FindBrush(VMState* state, ObjectId id, Access access, BrushObject** brush,
                    bool needPixels) {
  if (ErrorCode e = BrushData(state).list.Find(id, access, brush)) return e;
  if (access == Access::kModify && IsSelectedOutput(state, *brush)) return ERR_MODIFYABR;
  if (needPixels && (*brush)->imageType == kImageVector) return ERR_BRUSHTYPE;
  return ERR_NONE;
}

ErrorCode InitBrushLibrary(VMState* state, LibraryRuntime& runtime) {
  RegisterBrushPictures(state);
  RegisterBrushAttributes(state);
  return RegisterObjectList(state, runtime.Data<BrushLibraryData>().list);
}

void InstallBrushHooks(VMState* state) {
  gfx::DisplayHooks& hooks = Displays(state).hooks();
  // The hook is set only once. The closure looks a brush up by number on each call, so brushes
  // added or freed later are seen.
  if (hooks.findBrushPixels) return;
  hooks.findBrushPixels = [state](int32_t id) -> const gfx::PixelBuffer* {
    const BrushObject* brush = BrushData(state).list.Find(ObjectId{id, nullptr});
    return brush ? brush->bitmap.pixels.get() : nullptr;
  };
}

}  // namespace tembrovia
