// Clip regions: CreateClipRegion, SetClipRegion, FreeClipRegion.
#include <memory>

#include "gfx/display/position.h"
#include "lib/brush/picture_finder.h"
#include "lib/core/arguments.h"
#include "lib/graphics/graphics_commands.h"
#include "lib/graphics/graphics_data.h"

namespace tembrovia {
namespace {

// Argument 2 must equal one of these values to choose the box or the mask form; any other value is
// a wrong use.
constexpr int32_t kRegionBox = 14;
constexpr int32_t kRegionMask = 28;

}  // namespace

// CreateClipRegion(id, #BOX, x, y, width, height) or (id, #MASK, brush, x, y)
int CmdCreateClipRegion(VMState* state) {
  // The first check only bounds the argument count. Each form then demands its exact count, so
  // #BOX with five arguments fails at the box check.
  CheckArgCount(state, 4, 6);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const int32_t type = CheckInteger(state, 2);
  OutputArea out;
  // The current output's size is used both to resolve the positions and to build the region
  // against.
  if (ErrorCode e = CurrentOutputArea(state, out)) return e;
  int32_t x = 0, y = 0, width = 0, height = 0;
  const gfx::MaskPlane* mask = nullptr;
  if (type == kRegionBox) {
    CheckArgCount(state, 6, 6);
    width = CheckInteger(state, 5);
    height = CheckInteger(state, 6);
    // The size is checked before the positions are read, so bad dimensions are reported first.
    if (width < 1 || height < 1) return ERR_BADDIMENSIONS;
    x = CheckInteger(state, 3);
    y = CheckInteger(state, 4);
  } else if (type == kRegionMask) {
    CheckArgCount(state, 5, 5);
    PictureRef brush;
    if (ErrorCode e = FindPicture(state, kTypeBrush, ReadObjectId(state, 3), 0, kReadPicture, brush))
      return e;
    if (!brush.bitmap || !brush.bitmap->mask) return ERR_NOMASKBRUSH;
    mask = brush.bitmap->mask.get();
    // In the mask form the region takes the size of the brush's mask plane.
    width = mask->width;
    height = mask->height;
    x = CheckInteger(state, 4);
    y = CheckInteger(state, 5);
  } else {
    return ERR_WRONGUSAGE;
  }
  x = gfx::ResolvePosition(x, width, out.width, 0, gfx::Axis::kHorizontal);
  y = gfx::ResolvePosition(y, height, out.height, 0, gfx::Axis::kVertical);
  auto region = std::make_shared<gfx::ClipRegion>();
  if (ErrorCode e = gfx::MakeClipRegion(x, y, width, height, mask, out.width, out.height, *region))
    return e;
  GraphicsLibraryData& data = GraphicsData(state);
  // The id slot is prepared only after the region has been built, so a region that fails to build
  // leaves the list as it was.
  if (ErrorCode e = data.clipRegions.PrepareNew(state, id)) return e;
  auto object = std::make_unique<ClipRegionObject>();
  object->region = region;
  ClipRegionObject& added = data.clipRegions.Add(id, std::move(object));
  // The region carries the number and handle of its list object.
  region->number = added.number;
  region->handle = added.handle;
  return PushCreated(state, added, id);
}

// SetClipRegion(id): 0 or -1 ends the active region.
int CmdSetClipRegion(VMState* state) {
  CheckArgCount(state, 1, 1);
  OutputArea out;
  if (ErrorCode e = CurrentOutputArea(state, out)) return e;
  gfx::Display& display = *out.display;
  if (display.output.kind == gfx::kOutputMask || display.output.kind == gfx::kOutputAlpha)
    return ERR_WRONGUSAGE;
  // Pixel output uses the output's own clip slot, and any other output uses the display's picture
  // clip. A weak_ptr slot does not keep the region alive.
  std::weak_ptr<const gfx::ClipRegion>& slot =
      display.output.pixels ? display.output.clip : display.PictureClip();
  const ObjectId id = ReadObjectId(state, 1);
  // Only plain numbers 0 and -1 end the region; a handle always goes through the lookup.
  if (!id.is_handle() && (id.number == 0 || id.number == -1)) {
    slot.reset();
    return 0;
  }
  ClipRegionObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).clipRegions.Find(id, Access::kRead, &object)) return e;
  const PixelRect& r = object->region->rect;
  // The sums are done in 64 bits so they cannot overflow. A region must fit the current output: a
  // rect at x 600 with width 100 on a 640-wide output gives 700 > 640 and is refused.
  if (int64_t{r.x} + r.width > out.width || int64_t{r.y} + r.height > out.height)
    return ERR_WRONGCLIPREG;
  slot = object->region;
  return 0;
}

// FreeClipRegion(id)
int CmdFreeClipRegion(VMState* state) {
  CheckArgCount(state, 1, 1);
  return GraphicsData(state).clipRegions.Free(state, ReadObjectId(state, 1));
}

}  // namespace tembrovia
