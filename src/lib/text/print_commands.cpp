// Print, NPrint and TextOut, and the display's text cursor: SetMargins, Locate, AddTab and
// ResetTabs.
#include <algorithm>
#include <climits>
#include <string>

#include "gfx/display/position.h"
#include "lib/core/arguments.h"
#include "lib/core/core_commands.h"
#include "lib/core/option_fields.h"
#include "lib/display/display_data.h"
#include "lib/text/text_commands.h"
#include "lib/text/text_data.h"
#include "lib/text/text_output.h"
#include "text/text_cursor.h"
#include "text/text_object.h"
#include "text/text_render.h"

namespace tembrovia {
namespace {

// The display's cursor and margins with the library's tab stops and encoding.
text::TextCursor CursorOf(VMState* state, const gfx::Display& display) {
  const TextData& data = Text(state);
  text::TextCursor cursor;
  cursor.x = display.cursorX;
  cursor.y = display.cursorY;
  cursor.leftMargin = display.marginLeft;
  cursor.rightMargin = display.marginRight;
  cursor.tabStops = data.tabStops;
  cursor.encoding = data.encoding;
  return cursor;
}

void StoreCursor(VMState* state, gfx::Display& display, const text::TextCursor& cursor) {
  display.cursorX = cursor.x;
  display.cursorY = cursor.y;
  display.marginLeft = cursor.leftMargin;
  display.marginRight = cursor.rightMargin;
  Text(state).tabStops = cursor.tabStops;
}

ErrorCode RenderRequest(VMState* state, text::TextRequest& request, text::TextLayout& layout,
                        gfx::Bitmap& picture, int32_t& originX, int32_t& originY) {
  if (!request.style.font) return ERR_DEFFONT;
  if (ErrorCode code = text::LayoutText(request, ScriptConstants(state), layout)) return code;
  return text::RenderTextPicture(layout, request, picture, originX, originY);
}

// Print and NPrint: the values through `tostring`, joined with single spaces.
int PrintValues(VMState* state, bool newline) {
  CheckArgCount(state, 1, 0);
  std::string line;
  const int count = GetTop(state);
  for (int i = 1; i <= count; ++i) {
    GetGlobal(state, "tostring");
    PushValue(state, i);
    if (ErrorCode error = Call(state, 1, 1)) return error;
    if (i > 1) line += ' ';
    line += ValueText(state, -1);
    Pop(state, 1);
  }
  if (newline) line += '\n';
  return PrintText(state, std::move(line), nullptr);
}

// The draw tags "scalex", "scaley" and "rotate" (a "transform" matrix is left to the
// picture's transformation): true when they ask for anything but the plain picture.
bool ReadScaleTags(VMState* state, int table, double& scaleX, double& scaleY, double& angle) {
  GetField(state, table, "transform");
  const bool matrix = !IsNil(state, -1);
  Pop(state, 1);
  if (matrix) return false;
  OptFieldNumber(state, table, "scalex", &scaleX);
  OptFieldNumber(state, table, "scaley", &scaleY);
  OptFieldNumber(state, table, "rotate", &angle);
  return scaleX != 1 || scaleY != 1 || angle != 0;
}

// Applies a cursor rule to the current display's cursor; nothing changes when it fails.
template <class F>
ErrorCode ChangeCursor(VMState* state, F&& change) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  text::TextCursor cursor = CursorOf(state, *display);
  if (ErrorCode code = change(cursor, *display)) return code;
  StoreCursor(state, *display, cursor);
  return ERR_NONE;
}

}  // namespace

ErrorCode PrintText(VMState* state, std::string text, PixelRect* drawn) {
  gfx::Display* display = CurrentDisplay(state);
  if (!display) return ERR_FINDDISPLAY;
  text::TextCursor cursor = CursorOf(state, *display);
  text::TextRequest request = text::PrintRequest(cursor, std::move(text), Text(state).style);
  text::TextLayout layout;
  gfx::Bitmap picture;
  int32_t originX = 0, originY = 0;
  if (ErrorCode code = RenderRequest(state, request, layout, picture, originX, originY)) return code;
  // The text origin of Print is the left margin on the cursor's line.
  const int64_t x = int64_t{cursor.leftMargin} - originX;
  const int64_t y = int64_t{cursor.y} - originY;
  if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) {
    if (ErrorCode code = OutputTextPicture(state, kLayerPrint, request, picture,
                                           static_cast<int32_t>(x), static_cast<int32_t>(y), 0)) {
      return code;
    }
    if (drawn) *drawn = {static_cast<int32_t>(x), static_cast<int32_t>(y), picture.Width(), picture.Height()};
  }
  text::AdvanceCursor(cursor, layout);
  StoreCursor(state, *display, cursor);
  return ERR_NONE;
}

int CmdPrint(VMState* state) { return PrintValues(state, false); }

int CmdNPrint(VMState* state) { return PrintValues(state, true); }

int CmdTextOut(VMState* state) {
  CheckArgCount(state, 3, 5);
  const int32_t x = CheckInteger(state, 1);
  const int32_t y = CheckInteger(state, 2);
  text::TextRequest request = NewTextRequest(state, std::string(CheckString(state, 3)));
  int tags = 0;
  if (IsTable(state, 4)) {
    CheckArgCount(state, 3, 4);
    tags = 4;
    if (ErrorCode code = ReadTextOptions(state, 4, true, request)) return code;
  } else {
    request.align = OptInteger(state, 4, text::kAlignLeft);
    request.wordWrap = OptInteger(state, 5, 0);
    if (ErrorCode code = CheckTextOptions(request)) return code;
  }
  text::TextLayout layout;
  gfx::Bitmap picture;
  int32_t originX = 0, originY = 0;
  double scaleX = 1, scaleY = 1, angle = 0;
  if (tags && ReadScaleTags(state, tags, scaleX, scaleY, angle)) {
    // Scaled or turned text is rendered again at its scale (sharp glyphs, margins, shadow
    // and edge scaled with it) instead of transforming the picture.
    if (!request.style.font) return ERR_DEFFONT;
    text::TextPicture turned;
    if (ErrorCode code = text::RenderTextObject(request, ScriptConstants(state), scaleX, scaleY, angle,
                                                true, turned)) {
      return code;
    }
    picture = std::move(turned.picture);
    originX = turned.originX;
    originY = turned.originY;
    tags = 0;
  } else if (ErrorCode code = RenderRequest(state, request, layout, picture, originX, originY)) {
    return code;
  }
  // An absolute position is the text origin; a position constant places the whole block.
  const int32_t px = gfx::IsPositionConstant(x) ? x : static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} - originX, INT32_MIN, INT32_MAX));
  const int32_t py = gfx::IsPositionConstant(y) ? y : static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} - originY, INT32_MIN, INT32_MAX));
  return OutputTextPicture(state, kLayerTextOut, request, picture, px, py, tags);
}

int CmdSetMargins(VMState* state) {
  CheckArgCount(state, 2, 2);
  const int32_t left = CheckInteger(state, 1);
  const int32_t right = CheckInteger(state, 2);
  return ChangeCursor(state, [&](text::TextCursor& cursor, const gfx::Display& display) {
    return text::SetMargins(cursor, left, right, display.width);
  });
}

int CmdLocate(VMState* state) {
  CheckArgCount(state, 2, 2);
  const int32_t x = CheckInteger(state, 1);
  const int32_t y = CheckInteger(state, 2);
  return ChangeCursor(state, [&](text::TextCursor& cursor, const gfx::Display&) {
    return text::Locate(cursor, x, y);
  });
}

int CmdAddTab(VMState* state) {
  CheckArgCount(state, 1, 0);
  // Every position is checked before any is added, so a failure changes nothing.
  text::TextCursor cursor;
  cursor.tabStops = Text(state).tabStops;
  for (int i = 1; i <= GetTop(state); ++i) {
    if (ErrorCode code = text::AddTabStop(cursor, CheckInteger(state, i))) return code;
  }
  Text(state).tabStops = std::move(cursor.tabStops);
  return 0;
}

int CmdResetTabs(VMState* state) {
  CheckArgCount(state, 0, 0);
  Text(state).tabStops.clear();
  return 0;
}

}  // namespace tembrovia
