/*
 * Helpers the text output commands share. They turn script arguments and option tables into a text
 * request that starts from the current style and encoding, and check its wrap and encoding values.
 * They let format tags look up script constants. They send the rendered picture either to a layer
 * maker or to brush-style drawing on the current display.
 */
#include "lib/text/text_output.h"

#include <string>

#include "common/numeric_conversion.h"
#include "lib/brush/brush_draw.h"
#include "lib/core/constants.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_data.h"
#include "lib/text/text_data.h"

namespace tembrovia {

// The lambda holds the VM state pointer, so it must not outlive it. A name such as "RED" is looked
// up as "#RED". It fails for a missing constant, a string-valued constant, or a lookup that
// matched only part of the text.
text::ConstantLookup ScriptConstants(VMState* state) {
  return [state](std::string_view name, double& value) {
    ConstantValue constant;
    size_t consumed = 0;
    const std::string text = "#" + std::string(name);
    if (LookupConstant(state, text, &constant, &consumed) != ERR_NONE) return false;
    if (constant.is_string || consumed != text.size()) return false;
    value = constant.number;
    return true;
  };
}

// Copies the style at call time, so a later SetFont does not change this request.
text::TextRequest NewTextRequest(VMState* state, std::string text) {
  const TextData& data = Text(state);
  text::TextRequest request;
  request.text = std::move(text);
  request.style = data.style;
  request.encoding = data.encoding;
  return request;
}

ErrorCode CheckTextOptions(const text::TextRequest& request) {
  if (request.wordWrap < 0) return ERR_WRONGUSAGE;
  if (request.encoding != text::kEncodingIso8859_1 && request.encoding != text::kEncodingUtf8) {
    return ERR_WRONGUSAGE;
  }
  return ERR_NONE;
}

// The plain options are checked before the wrap table is read. The wrap table is read from index 0
// up to the first nil, with values cut to integers: {100, 200} gives breaks 100 and 200. The table
// is popped before every return. The request is marked as having a wrap table only when one was
// given.
ErrorCode ReadTextOptions(VMState* state, int table, bool wordWrapTable, text::TextRequest& request) {
  OptFieldInteger(state, table, "align", &request.align);
  OptFieldInteger(state, table, "wordwrap", &request.wordWrap);
  OptFieldInteger(state, table, "encoding", &request.encoding);
  double color = 0;
  if (OptFieldNumber(state, table, "color", &color)) {
    request.style.run.color = TruncToLow32(color);
  }
  if (ErrorCode code = CheckTextOptions(request)) return code;
  if (!wordWrapTable) return ERR_NONE;
  GetField(state, table, "wordwraptable");
  if (!IsTable(state, -1)) {
    Pop(state, 1);
    return ERR_NONE;
  }
  std::vector<int32_t> breaks;
  for (int i = 0;; ++i) {
    RawGetI(state, -1, i);
    const bool present = !IsNil(state, -1);
    const double value = present ? ToNumber(state, -1) : 0;
    Pop(state, 1);
    if (!present) break;
    if (breaks.size() >= text::kMaxWordWrapTable) {
      Pop(state, 1);
      return ERR_INTERNAL;
    }
    breaks.push_back(static_cast<int32_t>(value));
  }
  Pop(state, 1);
  request.wordWrapTable = std::move(breaks);
  request.haveWordWrapTable = true;
  return ERR_NONE;
}

// The layer maker is used only when the display has layers on and one is installed. Otherwise the
// whole picture is drawn at x, y with the draw tags.
ErrorCode OutputTextPicture(VMState* state, int32_t layerType, const text::TextRequest& request,
                            const gfx::Bitmap& picture, int32_t x, int32_t y, int tags) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  const TextData& data = Text(state);
  if (display->layersEnabled && data.makeLayer) {
    return data.makeLayer(state, layerType, request, picture, x, y, tags);
  }
  return DrawPicture(state, picture, 0, 0, picture.Width(), picture.Height(), x, y, tags);
}

}  // namespace tembrovia
