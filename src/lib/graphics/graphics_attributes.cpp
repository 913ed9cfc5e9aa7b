// GetAttribute for clip regions, pointer images and asynchronous draw objects.
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/graphics/graphics_data.h"

namespace tembrovia {
namespace {

// Pushes one number and returns the result count of 1.
int Push(VMState* state, double value) {
  PushNumber(state, value);
  return 1;
}

// Every answerer reads the id from argument 2, as in GetAttribute(type, id, attribute), and
// returns a failed lookup's error unchanged.
int AnswerClipRegion(VMState* state, int32_t attribute) {
  ClipRegionObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).clipRegions.Find(ReadObjectId(state, 2), Access::kRead,
                                                         &object))
    return e;
  const PixelRect& r = object->region->rect;
  switch (attribute) {
    case kAttrWidth: return Push(state, r.width);
    case kAttrHeight: return Push(state, r.height);
    case kAttrXPos: return Push(state, r.x);
    case kAttrYPos: return Push(state, r.y);
    // An attribute the switch does not handle is reported as unknown for this kind.
    default: return ERR_UNKNOWNATTR;
  }
}

int AnswerPointer(VMState* state, int32_t attribute) {
  PointerObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).pointers.Find(ReadObjectId(state, 2), Access::kRead,
                                                      &object))
    return e;
  switch (attribute) {
    case kAttrWidth: return Push(state, object->width);
    case kAttrHeight: return Push(state, object->height);
    // The pointer's kind field is what #ATTRTYPE reports.
    case kAttrType: return Push(state, object->kind);
    default: return ERR_UNKNOWNATTR;
  }
}

int AnswerAsyncDraw(VMState* state, int32_t attribute) {
  AsyncDrawObject* object = nullptr;
  if (ErrorCode e = GraphicsData(state).asyncDraws.Find(ReadObjectId(state, 2), Access::kRead,
                                                        &object))
    return e;
  switch (attribute) {
    // All three answers come from the owner at the moment of the call, so the current frame
    // changes as frames are drawn.
    case kAttrType: return Push(state, object->owner->Kind());
    case kAttrNumFrames: return Push(state, object->owner->FrameCount());
    case kAttrCurFrame: return Push(state, object->owner->CurrentFrame());
    default: return ERR_UNKNOWNATTR;
  }
}

}  // namespace

// Pairs each of the three object types with its answerer, which FindAttributeKind later hands to
// GetAttribute for that type.
void RegisterGraphicsAttributes(VMState* state) {
  RegisterAttributeKind(state, kTypeClipRegion, AnswerClipRegion);
  RegisterAttributeKind(state, kTypePointer, AnswerPointer);
  RegisterAttributeKind(state, kTypeAsyncDraw, AnswerAsyncDraw);
}

}  // namespace tembrovia
