// The style keys of text layers (#PRINT, #TEXTOUT): the text, its font and style, the
// layout options, margins, cursor and tab stops. Any of them renders the text again.
#include <string>
#include <vector>

#include "common/error_state.h"
#include "common/numeric_conversion.h"
#include "gfx/display/position.h"
#include "lib/core/option_fields.h"
#include "lib/layers/shape_layers.h"
#include "lib/text/text_data.h"
#include "lib/text/text_output.h"
#include "text/text_cursor.h"
#include "text/text_object.h"

namespace tembrovia {
namespace {

// The keys AnyKey looks for: a style table that gives none of them leaves the text layer as it is
// and reports no change, so any text key read further down must also be listed here.
constexpr const char* kTextKeys[] = {
    "text",  "font",       "fontsize",    "fontstyle", "fontstyleclear", "fontengine",
    "fontcache", "encoding", "color",     "align",     "wordwrap",       "leftmargin",
    "rightmargin", "cursorx", "cursory",  "tabs"};

// Reads each key in turn and pops it, so the stack is left as it was; stops at the first key that
// is not nil.
bool AnyKey(VMState* state, int table) {
  for (const char* key : kTextKeys) {
    GetField(state, table, key);
    const bool present = !IsNil(state, -1);
    Pop(state, 1);
    if (present) return true;
  }
  return false;
}

// Maps the font's kind to the engine number, so ReadFont can keep the current engine and
// WriteTextKeys can report it.
int32_t EngineOf(const text::FontRecord& font) {
  return font.kind == text::FontKind::Inbuilt ? text::kFontEngineInbuilt : text::kFontEngineNative;
}

// "font", "fontsize", "fontengine", "fontcache": another font, the missing parts taken from
// the layer's own.
ErrorCode ReadFont(VMState* state, int table, text::TextRequest& request) {
  // Each part not given falls back to the layer's current font, or to "topaz" at size 8 on the
  // native engine when there is none; a table giving only "fontsize" = 12 selects the same font
  // name again at 12.
  const text::FontRecord* current = request.style.font.get();
  std::string name = current ? current->name : "topaz";
  int32_t size = current ? current->size : 8;
  int32_t engine = current ? EngineOf(*current) : text::kFontEngineNative;
  int32_t cache = 1;
  bool any = OptFieldString(state, table, "font", &name);
  any |= OptFieldInteger(state, table, "fontsize", &size);
  any |= OptFieldInteger(state, table, "fontengine", &engine);
  any |= OptFieldInteger(state, table, "fontcache", &cache);
  if (!any) return ERR_NONE;
  // Only checked once some font key was given; a size of 0 or less fails before any font is
  // selected.
  if (size <= 0) return ERR_WRONGUSAGE;
  std::shared_ptr<text::FontRecord> font;
  std::string error;
  const ErrorCode code = Text(state).fonts.Select(name, size, engine, cache != 0, font, error);
  // Only an open failure carries Select's message as the error text; on any error the request
  // keeps its old font.
  if (code == ERR_OPENFONT) SetErrorText(error);
  if (code) return code;
  request.style.font = std::move(font);
  return ERR_NONE;
}

// "fontstyleclear" takes style bits away, then "fontstyle" adds its bits as SetFontStyle does.
ErrorCode ReadFontStyle(VMState* state, int table, text::RunStyle& style) {
  double bits = 0;
  if (OptFieldNumber(state, table, "fontstyleclear", &bits)) {
    // Clearing runs before adding, so one table can swap styles; when no bits other than
    // kStyleNormal remain, the style becomes kStyleNormal exactly.
    style.style &= ~TruncToLow32(bits);
    if ((style.style & ~text::kStyleNormal) == 0) style.style = text::kStyleNormal;
  }
  if (OptFieldNumber(state, table, "fontstyle", &bits)) {
    if (ErrorCode e = text::ApplyFontStyle(style, TruncToLow32(bits), {})) return e;
  }
  return ERR_NONE;
}

// The margins, cursor and tab stops, checked as SetMargins, Locate and AddTab check them.
ErrorCode ReadPlacement(VMState* state, int table, text::TextRequest& request,
                        int32_t pictureWidth, int32_t* cursorY) {
  int32_t left = request.leftMargin, right = request.rightMargin;
  const bool l = OptFieldInteger(state, table, "leftmargin", &left);
  const bool r = OptFieldInteger(state, table, "rightmargin", &right);
  // Margins are checked only when a margin key was given and one value really differs. The margins
  // that SetMargins stores in a fresh cursor are copied back, not the raw numbers read.
  if ((l || r) && (left != request.leftMargin || right != request.rightMargin)) {
    text::TextCursor margins;
    if (ErrorCode e = text::SetMargins(margins, left, right, pictureWidth)) return e;
    request.leftMargin = margins.leftMargin;
    request.rightMargin = margins.rightMargin;
  }
  int32_t value = 0;
  if (OptFieldInteger(state, table, "cursorx", &value)) {
    // Position constants are refused for both cursor keys. The x goes into the request, while the
    // y is handed back to the caller because it is kept on the content.
    if (gfx::IsPositionConstant(value)) return ERR_NOCOORDCST;
    request.cursorX = value;
  }
  if (OptFieldInteger(state, table, "cursory", &value)) {
    if (gfx::IsPositionConstant(value)) return ERR_NOCOORDCST;
    *cursorY = value;
  }
  // Every path below pops the "tabs" value before returning: nil means no change, and a non-table
  // fails with the key named in the error text.
  GetField(state, table, "tabs");
  if (IsNil(state, -1)) {
    Pop(state, 1);
    return ERR_NONE;
  }
  if (!IsTable(state, -1)) {
    Pop(state, 1);
    SetErrorText("tabs");
    return ERR_TABEXPECTED2;
  }
  text::TextCursor tabs;
  // The stops build up in a fresh cursor, so the list replaces the old stops rather than adding to
  // them, and only when every entry is accepted.
  const ErrorCode read = ForEachListNumber(state, -1, [&](double stop) -> ErrorCode {
    // The range test is written so that NaN fails too; the cast only sees values strictly inside
    // the int32 range.
    if (!(stop > INT32_MIN && stop < INT32_MAX)) return ERR_WRONGUSAGE;
    return text::AddTabStop(tabs, static_cast<int32_t>(stop));
  });
  Pop(state, 1);
  if (read) return read;
  request.tabStops = std::move(tabs.tabStops);
  return ERR_NONE;
}

// Sets the key in the table just below the pushed value, so the caller's table must be on top of
// the stack.
void SetNumberField(VMState* state, const char* key, double value) {
  PushNumber(state, value);
  SetField(state, -2, key);
}

}  // namespace

ErrorCode ReadTextKeys(VMState* state, int table, layers::Layer& layer, TextContent& content,
                       int32_t pictureWidth, bool* changed) {
  *changed = false;
  if (!AnyKey(state, table)) return ERR_NONE;
  // Everything is read into copies and rendered before the content or layer is touched, so any
  // error leaves the layer as it was.
  text::TextRequest request = content.request;
  int32_t cursorY = content.cursorY;
  OptFieldString(state, table, "text", &request.text);
  if (ErrorCode e = ReadFont(state, table, request)) return e;
  if (ErrorCode e = ReadFontStyle(state, table, request.style.run)) return e;
  if (ErrorCode e = ReadTextOptions(state, table, false, request)) return e;
  if (ErrorCode e = ReadPlacement(state, table, request, pictureWidth, &cursorY)) return e;
  if (!request.style.font) return ERR_DEFFONT;
  request.haveWordWrapTable = false;
  request.haveTabTable = false;
  text::TextPicture picture;
  // Rendered at scale 1 by 1 and angle 0; a result with no pixels counts as wrong usage.
  if (ErrorCode e = text::RenderTextObject(request, ScriptConstants(state), 1, 1, 0, false, picture))
    return e;
  if (!picture.picture.pixels) return ERR_WRONGUSAGE;
  content.request = std::move(request);
  // A new cursor line moves the text with it.
  layer.y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{layer.y} + cursorY - content.cursorY,
                                                     INT32_MIN, INT32_MAX));
  content.cursorY = cursorY;
  layer.width = picture.picture.Width();
  layer.height = picture.picture.Height();
  layer.contentImage = std::move(picture.picture);
  layer.DropTransformed();
  *changed = true;
  return ERR_NONE;
}

// Writes into the table on top of the stack. The font keys appear only when a font is set, and the
// tab stops go into a new table at keys 0, 1, 2 and so on.
void WriteTextKeys(VMState* state, const TextContent& content) {
  const text::TextRequest& r = content.request;
  PushStringView(state, r.text);
  SetField(state, -2, "text");
  if (const text::FontRecord* font = r.style.font.get()) {
    PushStringView(state, font->name);
    SetField(state, -2, "font");
    SetNumberField(state, "fontsize", font->size);
    SetNumberField(state, "fontengine", EngineOf(*font));
  }
  SetNumberField(state, "fontstyle", r.style.run.style);
  SetNumberField(state, "align", r.align);
  SetNumberField(state, "wordwrap", r.wordWrap);
  SetNumberField(state, "encoding", r.encoding);
  SetNumberField(state, "color", r.style.run.color);
  SetNumberField(state, "leftmargin", r.leftMargin);
  SetNumberField(state, "rightmargin", r.rightMargin);
  SetNumberField(state, "cursorx", r.cursorX);
  SetNumberField(state, "cursory", content.cursorY);
  NewTable(state);
  for (size_t i = 0; i < r.tabStops.size(); ++i) {
    PushNumber(state, r.tabStops[i]);
    RawSetI(state, -2, static_cast<int>(i));
  }
  SetField(state, -2, "tabs");
}

}  // namespace tembrovia
