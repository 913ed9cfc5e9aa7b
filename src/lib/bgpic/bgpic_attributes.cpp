// GetAttribute for BGPics.
#include "layers/layer_stack.h"
#include "lib/bgpic/bgpic_data.h"
#include "lib/brush/brush_data.h"
#include "lib/core/object_id.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"

namespace tembrovia {
namespace {

// The clip region active on the BGPic: the one set while the BGPic is selected as the output,
// else the one it keeps for when it is shown; null when none.
std::shared_ptr<const gfx::ClipRegion> ActiveClip(VMState* state, const BgPicObject& object) {
  if (const OutputSelection* s = ActiveSelection(state); s && s->record == &object && s->display) {
    if (auto clip = s->display->output.clip.lock()) return clip;
  }
  return object.bgpic->clip.lock();
}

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
    case kAttrClipRegion: {
      const std::shared_ptr<const gfx::ClipRegion> clip = ActiveClip(state, *object);
      if (clip && clip->handle) {
        PushLightUserdata(state, const_cast<void*>(clip->handle));
        return 1;
      }
      value = clip ? clip->number : -1;
      break;
    }
    default: return ERR_UNKNOWNATTR;
  }
  PushNumber(state, value);
  return 1;
}

}  // namespace

void RegisterBgPicAttributes(VMState* state) { RegisterAttributeKind(state, kTypeBgPic, AnswerBgPic); }

}  // namespace tembrovia
