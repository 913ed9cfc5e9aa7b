/*
 * Holds the graphics library's per-run state: where the runtime keeps it, how pointer and
 * asynchronous-draw records let go of what they hold, the size of the current output area, and
 * start-up registration. InitGraphicsLibrary hands AddAsyncDraw to the core, so other code can
 * create asynchronous draw objects through it. Each such object raises its display's
 * asyncDrawUsers count, and its Release lowers that count again. CheckLayerSwitch reads this count
 * and refuses to switch layers while it is above zero.
 */
#include "lib/graphics/graphics_data.h"

#include <algorithm>
#include <vector>

#include "lib/core/object_registry.h"
#include "lib/display/display_data.h"

namespace tembrovia {
namespace {

// Wraps an owner in a new asyncDraws record, links it to a display and pushes the created id. A
// null owner gives ERR_WRONGUSAGE. A failing PrepareNew returns before the display count is
// raised, so a refused id leaves no count behind.
int AddAsyncDraw(VMState* state, NewObjectId id, const void* display,
                 std::unique_ptr<AsyncDrawOwner> owner) {
  if (!owner) return ERR_WRONGUSAGE;
  GraphicsLibraryData& data = GraphicsData(state);
  if (ErrorCode e = data.asyncDraws.PrepareNew(state, id)) return e;
  auto object = std::make_unique<AsyncDrawObject>();
  object->owner = std::move(owner);
  // The display comes in untyped and may be null; in that case no count is taken and Release has
  // nothing to give back.
  object->display = const_cast<gfx::Display*>(static_cast<const gfx::Display*>(display));
  if (object->display) ++object->display->asyncDrawUsers;
  AsyncDrawObject& added = data.asyncDraws.Add(id, std::move(object));
  return PushCreated(state, added, id);
}

}  // namespace

GraphicsLibraryData& GraphicsData(VMState* state) {
  return Runtime(state).Data<GraphicsLibraryData>();
}

void PointerObject::Release(VMState* /*state*/) {
  if (cursors && cursor != kNoCursor) cursors->FreeCursor(cursor);
  cursor = kNoCursor;
}

void AsyncDrawObject::Release(VMState* state) {
  // Only an owner that has not finished is cancelled; either way the owner is destroyed next.
  if (owner && !finished) owner->Cancel();
  owner.reset();
  // At the end of a run the displays may have gone first.
  const std::vector<gfx::Display*> displays = Displays(state).List();
  // Comparing against the live list means only a display that still exists has its count lowered.
  if (display && std::find(displays.begin(), displays.end(), display) != displays.end())
    --display->asyncDrawUsers;
  display = nullptr;
}

ErrorCode CurrentOutputArea(VMState* state, OutputArea& out) {
  out.display = CurrentDisplay(state);
  if (!out.display) return ERR_FINDDISPLAY;
  const gfx::PixelBuffer* pixels =
      out.display->output.pixels ? out.display->output.pixels : out.display->Picture();
  // With neither selected pixels nor a picture, the display's own size is used.
  out.width = pixels ? pixels->width : out.display->width;
  out.height = pixels ? pixels->height : out.display->height;
  return ERR_NONE;
}

// Registration runs in order: attributes, the asynchronous-draw adder, then the three lists. The
// first list that fails to register returns its error, and the lists after it stay unregistered.
ErrorCode InitGraphicsLibrary(VMState* state, LibraryRuntime& runtime) {
  GraphicsLibraryData& data = runtime.Data<GraphicsLibraryData>();
  RegisterGraphicsAttributes(state);
  SetAsyncDrawAdder(state, AddAsyncDraw);
  for (ObjectListBase* list : {static_cast<ObjectListBase*>(&data.clipRegions),
                               static_cast<ObjectListBase*>(&data.pointers),
                               static_cast<ObjectListBase*>(&data.asyncDraws)}) {
    if (ErrorCode e = RegisterObjectList(state, *list)) return e;
  }
  return ERR_NONE;
}

}  // namespace tembrovia
