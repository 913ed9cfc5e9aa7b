// The graphics library's per-run data: the clip regions, the pointer images and the
// asynchronous draw objects, each in its object list.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/bitmap/clip_region.h"
#include "gfx/display/display.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"
#include "lib/core/async_draw.h"
#include "platform/pointer_cursors.h"

namespace tembrovia {

struct ClipRegionObject : ObjectRecord {
  // Shared with the outputs that have it active; they hold it weakly, so freeing the
  // region ends it there.
  std::shared_ptr<gfx::ClipRegion> region;
};

enum PointerKind : int32_t { kPointerSystem = 0, kPointerBusy = 1, kPointerCustom = 2 };

// A display that shows a pointer image holds one of these; the image counts as in use while
// any exists (they outlive the list in any order at the end of a run).
struct PointerUse {
  std::shared_ptr<int> users;
  explicit PointerUse(std::shared_ptr<int> count) : users(std::move(count)) { ++*users; }
  ~PointerUse() { --*users; }
  PointerUse(const PointerUse&) = delete;
  PointerUse& operator=(const PointerUse&) = delete;
};

struct PointerObject : ObjectRecord {
  int32_t kind = kPointerCustom;
  int32_t width = 0;
  int32_t height = 0;
  CursorImage image;  // the 32-bit picture with alpha it was built from (custom kinds)
  CursorHandle cursor = kNoCursor;
  PointerCursors* cursors = nullptr;  // the backend that made `cursor`
  std::shared_ptr<int> displayUsers = std::make_shared<int>(0);

  bool InUse() const override { return users > 0 || *displayUsers > 0; }
  void Release(VMState* state) override;
};

struct AsyncDrawObject : ObjectRecord {
  std::unique_ptr<AsyncDrawOwner> owner;
  gfx::Display* display = nullptr;
  bool finished = false;
  void Release(VMState* state) override;
};

struct GraphicsLibraryData : LibraryData {
  ObjectList<ClipRegionObject> clipRegions{kTypeClipRegion, ERR_FINDCLIPREGION};
  ObjectList<PointerObject> pointers{kTypePointer, ERR_FINDPOINTER};
  ObjectList<AsyncDrawObject> asyncDraws{kTypeAsyncDraw, ERR_FINDASYNCDRAW};
};

GraphicsLibraryData& GraphicsData(VMState* state);

ErrorCode InitGraphicsLibrary(VMState* state, LibraryRuntime& runtime);

// GetAttribute answers for #CLIPREGION, #POINTER and #ASYNCDRAW (registered at start-up).
void RegisterGraphicsAttributes(VMState* state);

// The current display's output and its size: the selected object's pixels, else the
// display's picture. ERR_FINDDISPLAY without a display.
struct OutputArea {
  gfx::Display* display = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};
ErrorCode CurrentOutputArea(VMState* state, OutputArea& out);

}  // namespace tembrovia
