// GetAttribute for brushes.
#include "lib/brush/brush_data.h"
#include "lib/core/object_id.h"
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"

namespace tembrovia {
namespace {

int AnswerBrush(VMState* state, int32_t attribute) {
  BrushObject* brush = nullptr;
  // A missing brush returns FindBrush's error before any attribute is looked at.
  if (ErrorCode e = FindBrush(state, ReadObjectId(state, 2), Access::kRead, &brush, false)) {
    return e;
  }
  const gfx::Bitmap& b = brush->bitmap;
  double value = 0;
  switch (attribute) {
    case kAttrWidth: value = b.Width(); break;
    case kAttrHeight: value = b.Height(); break;
    case kAttrTransparentColor: value = brush->transparentColor; break;
    case kAttrType: value = brush->imageType; break;
    case kAttrHasMask: value = b.mask ? 1 : 0; break;
    case kAttrHasAlpha: value = b.alpha ? 1 : 0; break;
    case kAttrHardware: value = 0; break;  // no hardware brushes on this platform
    // An unknown attribute returns ERR_UNKNOWNATTR without pushing anything. Every known attribute
    // pushes one number.
    default: return ERR_UNKNOWNATTR;
  }
  PushNumber(state, value);
  return 1;
}

}  // namespace

// Called at start-up so that GetAttribute on a brush reaches AnswerBrush.
void RegisterBrushAttributes(VMState* state) { RegisterAttributeKind(state, kTypeBrush, AnswerBrush); }

}  // namespace tembrovia
