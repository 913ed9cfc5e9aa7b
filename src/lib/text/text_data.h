// The per-run data of the "text" library: the font manager (cache, font paths, directory),
// the current text style, the default encoding and the font objects (#FONT).
#pragma once

#include <memory>
#include <vector>

#include "lib/core/object_list.h"
#include "lib/core/runtime.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "text/font_manager.h"
#include "text/text_layout.h"
#include "text/text_object.h"
#include "text/text_style.h"

namespace tembrovia {

struct FontObject : ObjectRecord {
  explicit FontObject(std::shared_ptr<text::FontRecord> font) : font(std::move(font)) {}
  // Shared with the open-font cache and the text style: closing the object never frees a
  // record another holder still uses.
  std::shared_ptr<text::FontRecord> font;
};

// A text object (#TEXTOBJECT): its picture at the current scale and angle, and the request
// it was made from, so that scaling and rotating render it again with the same lines.
struct TextObject : ObjectRecord {
  text::TextRequest request;
  text::TextPicture picture;
  int32_t baseWidth = 0;  // the picture at scale 1 and angle 0
  int32_t baseHeight = 0;
  double scaleX = 1.0;
  double scaleY = 1.0;
  double angle = 0.0;
};

// Where text output would become a layer (#PRINT, #TEXTOUT, #TEXTOBJECT) on a display with
// layers on: the layer code installs it; without it the picture is drawn.
using TextLayerMaker = ErrorCode (*)(VMState* state, int32_t layerType, const text::TextRequest& request,
                                     const gfx::Bitmap& picture, int32_t x, int32_t y, int tags);

struct TextData : LibraryData {
  text::FontManager fonts;
  text::TextStyle style;
  int32_t encoding = text::kEncodingIso8859_1;
  ObjectList<FontObject> fontObjects{kTypeFont, ERR_FINDFONT2};
  ObjectList<TextObject> textObjects{kTypeTextObject, ERR_FINDTEXTOBJECT};
  // Print's tab stops (ascending, relative to the left margin); the cursor and margins are
  // the display's own.
  std::vector<int32_t> tabStops;
  TextLayerMaker makeLayer = nullptr;
};

inline TextData& Text(VMState* state) { return Runtime(state).Data<TextData>(); }

// GetAttribute answers for #FONT, #TEXTOBJECT and the display's current font.
void RegisterTextAttributes(VMState* state);
// The six font attributes of a font (pushes the answer and returns 1); 0 when the attribute
// is not one of them.
int AnswerFont(VMState* state, const text::FontRecord& font, int32_t attribute);

// Registers the font objects and selects the built-in "topaz" 8 as the current font.
ErrorCode InitTextLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
