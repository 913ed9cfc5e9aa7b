// GetAttribute for BGPics.
#include "layers/layer_stack.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/core/object_id.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"

namespace tembrovia {
namespace {

int AnswerBgPic(VMState* state, int32_t attribute) {
  BgPicObject* object = nullptr;
  if (ErrorCode e = BgPicData(state).list.Find(ReadObjectId(state, 2), Access::kRead, &object)) {
    return e;
  }
  const gfx::Bitmap& b = object->Picture();
  double value = 0;
  switch (attribute) {
    case kAttrWidth: value = b.Width(); break;
    case kAttrHeight: value = b.Height(); break;
    case kAttrTransparentColor: value = object->bgpic->transparentColor; break;
    case kAttrLayers: {
      const layers::LayerStack* stack = layers::LayerStack::Of(*object->bgpic, false);
      value = stack ? stack->Count() : 0;
      break;
    }
    case kAttrType: value = 0; break;         // raster; vector BGPics need a plugin
    case kAttrHasMask: value = b.mask ? 1 : 0; break;
    case kAttrHasAlpha: value = b.alpha ? 1 : 0; break;
    case kAttrClipRegion: value = -1; break;  // no clip regions yet
    default: return ERR_UNKNOWNATTR;
  }
  PushNumber(state, value);
  return 1;
}

}  // namespace

void RegisterBgPicAttributes(VMState* state) { RegisterAttributeKind(state, kTypeBgPic, AnswerBgPic); }

}  // namespace tembrovia
