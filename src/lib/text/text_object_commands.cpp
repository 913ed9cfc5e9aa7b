// Text objects: a rendered string kept as a picture that is drawn like a brush, scaled and
// rotated by rendering it again from the request it was made from.
#include <cmath>
#include <string>

#include "gfx/brush/brush_shape.h"
#include "lib/core/arguments.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_data.h"
#include "lib/text/text_output.h"

namespace tembrovia {
namespace {

// Renders into a temporary picture first. The picture, scale and angle are replaced only on
// success, so a failed render leaves the object as it was.
ErrorCode Render(VMState* state, TextObject& object, double scaleX, double scaleY, double angle) {
  if (!object.request.style.font) return ERR_DEFFONT;
  text::TextPicture picture;
  if (ErrorCode code = text::RenderTextObject(object.request, ScriptConstants(state), scaleX, scaleY,
                                              angle, true, picture)) {
    return code;
  }
  object.picture = std::move(picture);
  object.scaleX = scaleX;
  object.scaleY = scaleY;
  object.angle = angle;
  return ERR_NONE;
}

ErrorCode FindTextObject(VMState* state, int i, Access access, TextObject** object) {
  return Text(state).textObjects.Find(ReadObjectId(state, i), access, object);
}

// PrepareNew runs before Add, so an id that cannot be taken fails before the object is stored.
int AddTextObject(VMState* state, NewObjectId id, std::unique_ptr<TextObject> object) {
  TextData& data = Text(state);
  if (ErrorCode code = data.textObjects.PrepareNew(state, id)) return code;
  return PushCreated(state, data.textObjects.Add(id, std::move(object)), id);
}

}  // namespace

// With a table, only three arguments are allowed. Without one, the encoding defaults to the
// library's default encoding taken by NewTextRequest. The size at scale 1 and angle 0 is kept so
// that ScaleTextObject can turn pixel sizes into factors.
int CmdCreateTextObject(VMState* state) {
  CheckArgCount(state, 2, 5);
  const NewObjectId id = ReadNewObjectId(state, 1);
  auto object = std::make_unique<TextObject>();
  object->request = NewTextRequest(state, std::string(CheckString(state, 2)));
  if (IsTable(state, 3)) {
    CheckArgCount(state, 2, 3);
    if (ErrorCode code = ReadTextOptions(state, 3, false, object->request)) return code;
  } else {
    object->request.align = OptInteger(state, 3, text::kAlignLeft);
    object->request.wordWrap = OptInteger(state, 4, 0);
    object->request.encoding = OptInteger(state, 5, object->request.encoding);
    if (ErrorCode code = CheckTextOptions(object->request)) return code;
  }
  if (ErrorCode code = Render(state, *object, 1.0, 1.0, 0.0)) return code;
  object->baseWidth = object->picture.picture.Width();
  object->baseHeight = object->picture.picture.Height();
  return AddTextObject(state, id, std::move(object));
}

int CmdDisplayTextObject(VMState* state) {
  CheckArgCount(state, 3, 4);
  TextObject* object = nullptr;
  if (ErrorCode code = FindTextObject(state, 1, Access::kRead, &object)) return code;
  const int32_t x = CheckInteger(state, 2);
  const int32_t y = CheckInteger(state, 3);
  int tags = 0;
  // A nil fourth argument counts as no tag table.
  if (!IsNone(state, 4) && !IsNil(state, 4)) {
    CheckTable(state, 4);
    tags = 4;
  }
  return OutputTextPicture(state, kLayerTextObject, object->request, object->picture.picture, x, y, tags);
}

int CmdFreeTextObject(VMState* state) {
  CheckArgCount(state, 1, 1);
  TextObject* object = nullptr;
  if (ErrorCode code = FindTextObject(state, 1, Access::kRead, &object)) return code;
  Text(state).textObjects.FreeOrDefer(state, object);
  return 0;
}

int CmdCopyTextObject(VMState* state) {
  CheckArgCount(state, 2, 2);
  const ObjectId from = ReadObjectId(state, 1);
  const NewObjectId to = ReadNewObjectId(state, 2);
  // Copying an object onto its own number is refused. Automatic ids and handles skip this check.
  if (!to.automatic && !from.is_handle() && from.number == to.number) return ERR_WRONGUSAGE;
  TextData& data = Text(state);
  TextObject* source = nullptr;
  if (ErrorCode code = data.textObjects.Find(from, Access::kRead, &source)) return code;
  auto copy = std::make_unique<TextObject>();
  copy->request = source->request;
  copy->picture.originX = source->picture.originX;
  copy->picture.originY = source->picture.originY;
  // The bitmap copy can fail. It happens before AddTextObject, so a failure registers nothing.
  if (ErrorCode code = gfx::CopyBitmap(source->picture.picture, copy->picture.picture)) return code;
  copy->baseWidth = source->baseWidth;
  copy->baseHeight = source->baseHeight;
  copy->scaleX = source->scaleX;
  copy->scaleY = source->scaleY;
  copy->angle = source->angle;
  return AddTextObject(state, to, std::move(copy));
}

int CmdScaleTextObject(VMState* state) {
  CheckArgCount(state, 3, 3);
  TextObject* object = nullptr;
  if (ErrorCode code = FindTextObject(state, 1, Access::kModify, &object)) return code;
  const int32_t width = CheckInteger(state, 2);
  const int32_t height = CheckInteger(state, 3);
  // The factors come from the base size, not the current one. For example, base 100x20 scaled to
  // 200x10 gives 2.0 and 0.5, and the angle is kept. A zero base size is refused so the division
  // stays finite.
  if (width <= 0 || height <= 0 || object->baseWidth <= 0 || object->baseHeight <= 0) return ERR_BADDIMENSIONS;
  return Render(state, *object, double(width) / object->baseWidth, double(height) / object->baseHeight,
                object->angle);
}

int CmdRotateTextObject(VMState* state) {
  CheckArgCount(state, 2, 2);
  TextObject* object = nullptr;
  if (ErrorCode code = FindTextObject(state, 1, Access::kModify, &object)) return code;
  const double angle = CheckNumber(state, 2);
  // Infinite or NaN angles are refused. fmod keeps the sign, so 450 becomes 90, -30 stays -30 and
  // 720 becomes 0.
  if (!std::isfinite(angle)) return ERR_WRONGUSAGE;
  return Render(state, *object, object->scaleX, object->scaleY, std::fmod(angle, 360.0));
}

}  // namespace tembrovia
