// The per-run data of the "text" library: the font manager (cache, font paths, directory),
// the current text style, the default encoding and the font objects (#FONT).
#pragma once

#include <memory>

#include "lib/core/object_list.h"
#include "lib/core/runtime.h"
#include "text/font_manager.h"
#include "text/text_style.h"

namespace tembrovia {

struct FontObject : ObjectRecord {
  explicit FontObject(std::shared_ptr<text::FontRecord> font) : font(std::move(font)) {}
  // Shared with the open-font cache and the text style: closing the object never frees a
  // record another holder still uses.
  std::shared_ptr<text::FontRecord> font;
};

struct TextData : LibraryData {
  text::FontManager fonts;
  text::TextStyle style;
  int32_t encoding = text::kEncodingIso8859_1;
  ObjectList<FontObject> fontObjects{kTypeFont, ERR_FINDFONT2};
};

inline TextData& Text(VMState* state) { return Runtime(state).Data<TextData>(); }

// Registers the font objects and selects the built-in "topaz" 8 as the current font.
ErrorCode InitTextLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
