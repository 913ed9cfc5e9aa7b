// MakeButton, DeleteButton, EnableButton, DisableButton and DumpButtons: the buttons of the
// current BGPic.
#include <cstdio>
#include <string>

#include "common/debug_output.h"
#include "common/error_state.h"
#include "common/latin1_case.h"
#include "gfx/display/position.h"
#include "lib/core/arguments.h"
#include "lib/core/object_id.h"
#include "lib/event/button_data.h"
#include "lib/event/event_commands.h"

namespace tembrovia {
namespace {

// The id argument of a button command: a number or a handle.
ErrorCode FindButton(VMState* state, int arg, events::ButtonList** list, events::Button** button) {
  gfx::Display* display = nullptr;
  // Fails unless the current display has a BGPic and its output is the display or that BGPic, so
  // button lookups only ever happen there.
  if (ErrorCode error = ButtonBgPic(state, &display)) return error;
  const ObjectId id = ReadObjectId(state, arg);
  *list = ButtonsOf(state, display->bgpic, false);
  *button = *list ? (*list)->Find(id.number, id.handle) : nullptr;
  // Before returning the not-found error, the id's number is recorded with SetErrorNumber.
  if (*button) return ERR_NONE;
  SetErrorNumber(id.number);
  return ERR_FINDBUTTON;
}

// The event table's handlers: the stack index of each function given, 0 where none.
ErrorCode ReadButtonHandlers(VMState* state, int table,
                             std::array<int, events::kButtonHandlerCount>& functions) {
  CheckTable(state, table);
  functions.fill(0);
  bool any = false;
  // This is a standard table walk. Nil starts Next; each pass leaves the key at -2 and the value
  // at -1, and the Pop at the end of the loop keeps the key for the next call.
  PushNil(state);
  while (Next(state, table) != 0) {
    if (Type(state, -2) == TagString && Type(state, -1) == TagFunction) {
      size_t length = 0;
      const char* text = ToLString(state, -2, &length);
      // Keys match event names case-insensitively under Latin-1 folding. Entries whose key is not
      // a string or whose value is not a function are skipped without an error.
      const std::string key = Latin1Lower(std::string_view(text, length));
      for (size_t i = 0; i < events::kButtonHandlerCount; ++i) {
        if (key != Latin1Lower(events::kButtonEventNames[i])) continue;
        // Kept on the stack below the iteration's key until the button takes it.
        PushValue(state, -1);
        // Example: with T values on the stack before the walk, the key is at T+1 and the value at
        // T+2, and the copy is pushed at T+3. Insert moves the copy to T+1, so GetTop() - 2 = T+1
        // is its fixed index. The key stays on top after the Pop.
        Insert(state, -3);
        functions[i] = GetTop(state) - 2;
        any = true;
      }
    }
    Pop(state, 1);
  }
  // A table that names no known event with a function is refused, so every button has at least one
  // handler.
  return any ? ERR_NONE : ERR_WRONGUSAGE;
}

}  // namespace

// MakeButton(id, #SIMPLEBUTTON, x, y, width, height, table[, userdata])
// MakeButton(id, #LAYERBUTTON, layer, exact, second, table[, userdata])
int CmdMakeButton(VMState* state) {
  // This check allows at most 8 arguments overall; each button type narrows the count once its own
  // arguments are known.
  CheckArgCount(state, 6, 8);
  gfx::Display* display = nullptr;
  if (ErrorCode error = ButtonBgPic(state, &display)) return error;
  // A nil id makes an automatic button. Its number comes from a default-constructed ObjectId, and
  // its handle is returned to the script.
  const bool automatic = IsNil(state, 1);
  const ObjectId id = automatic ? ObjectId{} : ReadObjectId(state, 1);
  auto button = std::make_unique<events::Button>();
  button->type = CheckInteger(state, 2);
  int table = 0;
  ButtonLibraryData& data = ButtonData(state);
  if (button->type == events::kSimpleButton) {
    CheckArgCount(state, 7, 8);
    const int32_t width = CheckInteger(state, 5);
    const int32_t height = CheckInteger(state, 6);
    if (width <= 0 || height <= 0) return ERR_WRONGUSAGE;
    // Position constants are resolved against the whole display with offset 0, not against a clip
    // region, using the button's own size.
    button->x1 = gfx::ResolvePosition(CheckInteger(state, 3), width, display->width, 0,
                                      gfx::Axis::kHorizontal);
    button->y1 = gfx::ResolvePosition(CheckInteger(state, 4), height, display->height, 0,
                                      gfx::Axis::kVertical);
    // The right and bottom edges are inclusive, summed in 64 bits and capped. Example: x1 =
    // 2147483000 with width 1000 gives 2147483999, which is capped to 2147483647.
    button->x2 = static_cast<int32_t>(std::min<int64_t>(int64_t{button->x1} + width - 1, INT32_MAX));
    button->y2 = static_cast<int32_t>(std::min<int64_t>(int64_t{button->y1} + height - 1, INT32_MAX));
    table = 7;
  } else if (button->type == events::kLayerButton) {
    CheckArgCount(state, 6, 7);
    // Layer buttons need the hooks installed through SetLayerButtonHooks; without a find hook the
    // command fails.
    if (!data.layerHooks.find) return ERR_NOLAYERS;
    if (ErrorCode error = data.layerHooks.find(state, 3, &button->layer)) return error;
    button->exactFlag = CheckInteger(state, 4);
    button->secondFlag = CheckInteger(state, 5);
    table = 6;
  } else {
    return ERR_WRONGUSAGE;
  }
  // This is read before ReadButtonHandlers pushes function copies, because afterwards index
  // table+1 could be occupied by one of those copies.
  const bool withUser = !IsNone(state, table + 1);
  std::array<int, events::kButtonHandlerCount> functions;
  if (ErrorCode error = ReadButtonHandlers(state, table, functions)) return error;

  // The list is created only after every argument has been validated, so a failing call adds no
  // attachment to the BGPic.
  events::ButtonList* list = ButtonsOf(state, display->bgpic, true);
  if (button->type == events::kLayerButton) {
    // A layer carries one button. Another id on that layer, or any existing holder when the new
    // button is automatic, is refused; only the same id may replace its own button.
    const events::Button* holder = list->FindLayer(button->layer);
    if (holder && (automatic || !holder->Is(id.number, id.handle))) return ERR_WRONGUSAGE;
  }
  // A button of that id goes first, with its references.
  if (!automatic) {
    // Redefining an id releases the old button's registry references before the new one is stored.
    if (std::unique_ptr<events::Button> old = list->Remove(id.number, id.handle)) {
      ReleaseButton(state, *old);
    }
  }
  for (size_t i = 0; i < functions.size(); ++i) {
    if (functions[i] == 0) continue;
    // The copies left by ReadButtonHandlers are still at their recorded absolute indices, because
    // nothing has been popped since they were pushed.
    PushValue(state, functions[i]);
    button->handlers[i] = RegistryRef(state);
  }
  if (withUser) {
    PushValue(state, table + 1);
    button->user = RegistryRef(state);
  }
  button->number = id.number;
  // The handle is captured before the move, since button is empty once list->Add takes ownership.
  button->handle = automatic ? button.get() : id.handle;
  const void* handle = button->handle;
  list->Add(std::move(button));
  // Only an automatic button returns a value: its handle as light userdata, which later commands
  // accept as the id.
  if (!automatic) return 0;
  PushLightUserdata(state, const_cast<void*>(handle));
  return 1;
}

int CmdDeleteButton(VMState* state) {
  CheckArgCount(state, 1, 1);
  events::ButtonList* list = nullptr;
  events::Button* button = nullptr;
  if (ErrorCode error = FindButton(state, 1, &list, &button)) return error;
  // The button is removed by its own number and handle, then its registry references are released;
  // the unique_ptr frees it at the end of scope.
  std::unique_ptr<events::Button> removed = list->Remove(button->number, button->handle);
  ReleaseButton(state, *removed);
  return 0;
}

namespace {

int SetButtonEnabled(VMState* state, bool enabled) {
  CheckArgCount(state, 1, 1);
  events::ButtonList* list = nullptr;
  events::Button* button = nullptr;
  if (ErrorCode error = FindButton(state, 1, &list, &button)) return error;
  button->enabled = enabled;
  // Any press in progress is cleared on both enable and disable.
  button->pressed = {};
  return 0;
}

}  // namespace

int CmdEnableButton(VMState* state) { return SetButtonEnabled(state, true); }
int CmdDisableButton(VMState* state) { return SetButtonEnabled(state, false); }

int CmdDumpButtons(VMState* state) {
  CheckArgCount(state, 0, 0);
  gfx::Display* display = nullptr;
  if (ErrorCode error = ButtonBgPic(state, &display)) return error;
  const events::ButtonList* list = ButtonsOf(state, display->bgpic, false);
  const size_t count = list ? list->size() : 0;
  // Lines are formatted into a fixed 160-byte buffer; snprintf truncates longer text.
  char line[160];
  std::snprintf(line, sizeof line,
                "BUTTON SYSTEM INFO - BGPIC: %d (%p)\nsizeof(vxBGPicButton): %d\nButtons: %d\n",
                display->bgpicId, static_cast<const void*>(display->bgpic), 100,
                static_cast<int>(count));
  DebugWriteText(line);
  // Buttons are numbered from 1 in list order. Layer buttons print whatever coordinates they hold.
  for (size_t i = 0; i < count; ++i) {
    const events::Button& button = *list->buttons()[i];
    std::snprintf(line, sizeof line, "(%d) Type: %d - X1: %d - Y1: %d - X2: %d - Y2: %d\n",
                  static_cast<int>(i + 1), button.type, button.x1, button.y1, button.x2,
                  button.y2);
    DebugWriteText(line);
  }
  return 0;
}

}  // namespace tembrovia
