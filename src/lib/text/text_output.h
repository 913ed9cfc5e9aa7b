// What the text output commands share: the script's constants for format tags, the options
// of TextOut and CreateTextObject, and drawing a rendered text picture into the current
// output (or handing it to the layers).
#pragma once

#include <cstdint>
#include <string>

#include "common/error_codes.h"
#include "gfx/bitmap/pixel_buffer.h"
#include "platform/pixel_rect.h"
#include "text/text_layout.h"
#include "text/text_tags.h"
#include "vm/api.h"

namespace tembrovia {

constexpr int32_t kLayerTextOut = 9;
constexpr int32_t kLayerPrint = 11;
constexpr int32_t kLayerTextObject = 8;

// Format-tag values such as "#RED" are looked up among the script's constants.
text::ConstantLookup ScriptConstants(VMState* state);

// A request with the current style and encoding.
text::TextRequest NewTextRequest(VMState* state, std::string text);

// The option table of TextOut / CreateTextObject: "align", "wordwrap", "encoding", "color"
// and, with wordWrapTable, "wordwraptable". ERR_WRONGUSAGE for a negative wrap or an unknown
// encoding, ERR_INTERNAL for a wrap table of 32768 entries or more.
ErrorCode ReadTextOptions(VMState* state, int table, bool wordWrapTable, text::TextRequest& request);
// The same checks for values given as arguments.
ErrorCode CheckTextOptions(const text::TextRequest& request);

// Draws the picture with its top-left at x, y (position constants place the block as for
// brushes); `tags` is the draw-tag table's stack index or 0. With layers on and a layer maker
// installed, the layer of `layerType` is made instead.
ErrorCode OutputTextPicture(VMState* state, int32_t layerType, const text::TextRequest& request,
                            const gfx::Bitmap& picture, int32_t x, int32_t y, int tags);

// Prints at the current display's text cursor and moves it; `drawn` (when given) receives the
// rectangle the picture covered.
ErrorCode PrintText(VMState* state, std::string text, PixelRect* drawn);

}  // namespace tembrovia
