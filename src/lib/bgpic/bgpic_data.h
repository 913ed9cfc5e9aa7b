// The bgpic library's per-run data: the BGPic records, and the hook through which
// DisplayBGPic hands a change of picture to a transition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/bgpic/bgpic.h"
#include "gfx/display/display.h"
#include "gfx/display/display_system.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"

namespace tembrovia {

struct BgPicObject : ObjectRecord {
  std::unique_ptr<gfx::BGPic> bgpic;
  std::vector<uint32_t> palette;       // pens given at load time
  const gfx::DisplaySystem* displays = nullptr;  // to tell whether a display shows it

  // A BGPic a display shows is freed only once no display shows it any more.
  bool InUse() const override;
  bool Shown() const;
  // The picture drawing goes into: the current one.
  gfx::Bitmap& Picture() { return bgpic->current.pixels ? bgpic->current : bgpic->source; }
};

// DisplayBGPic with a transition: (display, BGPic, id, stack index of the table). Returns
// true with *error set when it took the change over. Empty until transitions exist.
using TransitionHook =
    std::function<bool(VMState*, gfx::Display&, gfx::BGPic*, int32_t, int, ErrorCode*)>;

struct BgPicLibraryData : LibraryData {
  ObjectList<BgPicObject> list{kTypeBgPic, ERR_FINDBGPIC};
  TransitionHook transition;
};

BgPicLibraryData& BgPicData(VMState* state);

// The record of a BGPic shown by a display, or null (the display's own picture).
BgPicObject* FindShownBgPic(VMState* state, const gfx::BGPic* bgpic);

// GetAttribute answers for #BGPIC (registered at start-up).
void RegisterBgPicAttributes(VMState* state);

ErrorCode InitBgPicLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
