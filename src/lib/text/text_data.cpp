/*
 * Sets up the text library's per-run data in a fixed order: registers the attribute answers, makes
 * the built-in "topaz" 8 the current font of the style, then registers the font and text object
 * lists, returning the first failing step's error.
 */
#include "lib/text/text_data.h"

#include "lib/core/object_registry.h"

namespace tembrovia {

ErrorCode InitTextLibrary(VMState* state, LibraryRuntime& runtime) {
  TextData& data = runtime.Data<TextData>();
  RegisterTextAttributes(state);
  std::string error;
  if (ErrorCode code = data.fonts.Select("topaz", 8, text::kFontEngineNative, true, data.style.font, error)) {
    return code;
  }
  if (ErrorCode code = RegisterObjectList(state, data.fontObjects)) return code;
  return RegisterObjectList(state, data.textObjects);
}

}  // namespace tembrovia
