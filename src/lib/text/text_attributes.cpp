// GetAttribute for font objects, text objects and the display's current font.
#include "lib/core/object_id.h"
#include "lib/display/attribute_constants.h"
#include "lib/display/display_commands.h"
#include "lib/text/text_data.h"

namespace tembrovia {

// Ascender is the baseline, and descender is the height below it. For example, height 9 with
// baseline 7 gives 7 and 2. Flags are pushed as 1 or 0. Returning 0 for any other attribute lets
// each caller choose its own fallback or error.
int AnswerFont(VMState* state, const text::FontRecord& font, int32_t attribute) {
  switch (attribute) {
    case kAttrFontAscender: PushNumber(state, font.baseline); return 1;
    case kAttrFontDescender: PushNumber(state, font.height - font.baseline); return 1;
    case kAttrFontName: PushStringView(state, font.name); return 1;
    case kAttrFontSize: PushNumber(state, font.size); return 1;
    case kAttrFontScalable: PushNumber(state, font.scalable ? 1 : 0); return 1;
    case kAttrFontAA: PushNumber(state, font.antialias ? 1 : 0); return 1;
    default: return 0;
  }
}

namespace {

// The object id is read from argument 2. A failed lookup returns the list's own error code
// unchanged.
int AnswerFontObject(VMState* state, int32_t attribute) {
  FontObject* object = nullptr;
  if (ErrorCode code = Text(state).fontObjects.Find(ReadObjectId(state, 2), Access::kRead, &object)) return code;
  const int pushed = AnswerFont(state, *object->font, attribute);
  return pushed ? pushed : ERR_UNKNOWNATTR;
}

// Width, height and text are answered from the object itself. Any other attribute goes to the
// request's font. An object with no font answers ERR_UNKNOWNATTR.
int AnswerTextObject(VMState* state, int32_t attribute) {
  TextObject* object = nullptr;
  if (ErrorCode code = Text(state).textObjects.Find(ReadObjectId(state, 2), Access::kRead, &object)) return code;
  switch (attribute) {
    case kAttrWidth: PushNumber(state, object->picture.picture.Width()); return 1;
    case kAttrHeight: PushNumber(state, object->picture.picture.Height()); return 1;
    case kAttrText: PushStringView(state, object->request.text); return 1;
    default: break;
  }
  const int pushed = object->request.style.font ? AnswerFont(state, *object->request.style.font, attribute) : 0;
  return pushed ? pushed : ERR_UNKNOWNATTR;
}

// Answers from the font of the current text style, the one SetFont and UseFont select.
int AnswerDisplayFont(VMState* state, int32_t attribute) {
  const TextData& data = Text(state);
  const int pushed = data.style.font ? AnswerFont(state, *data.style.font, attribute) : 0;
  return pushed ? pushed : ERR_UNKNOWNATTR;
}

}  // namespace

// Links the #FONT and #TEXTOBJECT type numbers, and the display's font attributes, to their answer
// functions.
void RegisterTextAttributes(VMState* state) {
  RegisterAttributeKind(state, kTypeFont, AnswerFontObject);
  RegisterAttributeKind(state, kTypeTextObject, AnswerTextObject);
  RegisterDisplayAttributes(state, AnswerDisplayFont);
}

}  // namespace tembrovia
