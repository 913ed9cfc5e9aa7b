// InstallEventHandler and the commands about the handlers' input state.
#include <string>

#include "common/latin1_case.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/event/event_attributes.h"
#include "lib/event/event_commands.h"
#include "lib/event/event_data.h"

namespace tembrovia {
namespace {

enum class Change : uint8_t { kNone, kRemove, kSet };

// A change found while walking the table, applied only after the walk finishes without error.
// kRemove entries carry a valueIndex of 0.
struct PendingChange {
  HandlerSlot* slot;
  Change change;
  int valueIndex;  // stack index of the function for kSet
};

}  // namespace

// Matches the current display by address among the display objects and gets its table through
// HandlersOf. Asking for the current display's handlers can therefore create a table.
DisplayHandlers* CurrentDisplayHandlers(VMState* state, EventLibraryData& data) {
  DisplayHandlers* display = nullptr;
  if (gfx::Display* current = CurrentDisplay(state)) {
    DisplayData(state).list.ForEach([&](DisplayObject& object) {
      if (&object.display == current) display = &HandlersOf(data, object.id());
    });
  }
  return display;
}

// The display's names are searched before the global ones, so a name in both resolves to the
// display slot. The key must already be lower-case, as the callers produce with Latin1Lower.
HandlerSlot* SlotForKey(EventLibraryData& data, DisplayHandlers* display, const std::string& key) {
  if (display) {
    for (size_t i = 0; i < events::kDisplayHandlerCount; ++i) {
      if (key == events::HandlerKey(events::kDisplayEventNames[i])) return &display->slots[i];
    }
  }
  for (size_t i = 0; i < events::kGlobalHandlerCount; ++i) {
    if (key == events::HandlerKey(events::kGlobalEventNames[i])) return &data.globalHandlers[i];
  }
  return nullptr;
}

// InstallEventHandler(table[, userdata])
int CmdInstallEventHandler(VMState* state) {
  CheckArgCount(state, 1, 2);
  CheckTable(state, 1);
  // A present second argument counts even when it is Nil, unlike SetInterval, which also tests
  // IsNil.
  const bool withUser = !IsNone(state, 2);
  EventLibraryData& data = EventData(state);
  DisplayHandlers* display = CurrentDisplayHandlers(state, data);
  // Every entry is checked before anything changes, so a bad table installs nothing.
  std::vector<PendingChange> changes;
  // Next starts the walk from a nil key.
  PushNil(state);
  while (Next(state, 1) != 0) {
    // key at -2, value at -1
    if (Type(state, -2) == TagString) {
      size_t length = 0;
      const char* text = ToLString(state, -2, &length);
      const std::string key = Latin1Lower(std::string_view(text, length));
      if (HandlerSlot* slot = SlotForKey(data, display, key)) {
        const int type = Type(state, -1);
        // A number or boolean value removes the handler and Nil is ignored. Any other type pops
        // key and value and fails with ERR_WRONGUSAGE, before any slot has changed.
        if (type == TagNumber || type == TagBoolean) {
          changes.push_back({slot, Change::kRemove, 0});
        } else if (type == TagFunction) {
          // The function is copied below the key so that Next still finds the key on top. Example
          // with two arguments: key at 3 and value at 4; the copy pushed at 5 moves to 3, key and
          // value shift to 4 and 5, and GetTop-2 = 3.
          PushValue(state, -1);  // kept on the stack below the iteration
          Insert(state, -3);
          changes.push_back({slot, Change::kSet, GetTop(state) - 2});
        } else if (type != TagNil) {
          Pop(state, 2);
          return ERR_WRONGUSAGE;
        }
      }
    }
    // Only the value is popped; the key stays for the next call of Next.
    Pop(state, 1);
  }
  // Each change first clears its slot. When two keys name the same slot, the one applied last, in
  // the table's walk order, wins.
  for (const PendingChange& change : changes) {
    ClearSlot(state, *change.slot);
    if (change.change != Change::kSet) continue;
    PushValue(state, change.valueIndex);
    change.slot->function = RegistryRef(state);
    // Each installed slot takes its own reference to the user value, so ClearSlot releases them
    // one by one.
    if (withUser) {
      PushValue(state, 2);
      change.slot->user = RegistryRef(state);
    }
  }
  // The hook runs before SyncDisplays, and SyncDisplays updates close, drop and clipboard options
  // from the new tables.
  if (data.handlersChanged) data.handlersChanged(state);
  SyncDisplays(state);
  return 0;
}

namespace {

// The input state of the current display's window; null when it is not open.
const gfx::Display* OpenCurrent(VMState* state) {
  const gfx::Display* display = CurrentDisplay(state);
  return display && display->IsOpen() ? display : nullptr;
}

int PushPointer(VMState* state, bool wantX) {
  CheckArgCount(state, 0, 0);
  const gfx::Display* display = OpenCurrent(state);
  if (!display) {
    PushNumber(state, 0);
    return 1;
  }
  const events::WindowInputState input = Events(state).input().Snapshot(display->window);
  int32_t x = input.pointerX;
  int32_t y = input.pointerY;
  ClientToLogical(*display, x, y);
  PushNumber(state, wantX ? x : y);
  return 1;
}

int PushButton(VMState* state, bool events::WindowInputState::*button) {
  CheckArgCount(state, 0, 0);
  const gfx::Display* display = OpenCurrent(state);
  // The snapshot is taken only when the display is open; otherwise the button reads as up.
  const bool down = display && Events(state).input().Snapshot(display->window).*button;
  PushNumber(state, down ? 1 : 0);
  return 1;
}

int SetQuitFlag(VMState* state, std::atomic<bool> events::WindowInput::*flag) {
  CheckArgCount(state, 1, 1);
  (Events(state).input().*flag).store(CheckFlag(state, 1));
  return 0;
}

}  // namespace

int CmdMouseX(VMState* state) { return PushPointer(state, true); }
int CmdMouseY(VMState* state) { return PushPointer(state, false); }
int CmdIsLeftMouse(VMState* state) { return PushButton(state, &events::WindowInputState::left); }
int CmdIsRightMouse(VMState* state) { return PushButton(state, &events::WindowInputState::right); }
int CmdIsMidMouse(VMState* state) { return PushButton(state, &events::WindowInputState::middle); }

int CmdLeftMouseQuit(VMState* state) { return SetQuitFlag(state, &events::WindowInput::leftMouseQuit); }
int CmdEscapeQuit(VMState* state) { return SetQuitFlag(state, &events::WindowInput::escapeQuit); }
int CmdCtrlCQuit(VMState* state) { return SetQuitFlag(state, &events::WindowInput::ctrlCQuit); }

int CmdResetKeyStates(VMState* state) {
  CheckArgCount(state, 0, 0);
  // Unlike the queries, this acts on the current display whether open or not, and it clears the
  // button presses too.
  if (gfx::Display* display = CurrentDisplay(state)) {
    Events(state).input().ResetKeyStates(display->window);
    ClearButtonPresses(state, *display);
  }
  return 0;
}

}  // namespace tembrovia
