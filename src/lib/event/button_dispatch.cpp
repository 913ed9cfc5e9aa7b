/*
 * Turns queued mouse entries, the pointer position and the legacy label list into handler calls or
 * label jumps. Mouse presses and releases and the pointer-over test go through a display's button
 * list, whose Press, Release or PointerOver picks a button and handler; Deliver then calls that
 * handler through CallEventHandler with a message table built from copies of the button's fields.
 * Legacy labels use the applet's label table, read once from the registry into ButtonLibraryData:
 * the first queued entry whose candidates name a known label is taken from the queue and becomes a
 * jump in the outcome. When no entry is taken, the pointer is checked against type 1 over
 * rectangles, and a label is taken only as the pointer arrives on one. State kept between calls
 * lives in the button list (tested pointer, pending over) and in ButtonLibraryData (last over id,
 * last pointer, event code, last key).
 */
#include "lib/event/button_dispatch.h"

#include <string>

#include "common/latin1_case.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"

namespace tembrovia {
namespace {

// The pointer in the two coordinate systems buttons use: logical pixels for rectangles, and
// for layers logical pixels under auto scaling, else window pixels less the letterbox.
struct ButtonPoint {
  int32_t x = 0;
  int32_t y = 0;
  // The layer point equals the client point when the scale mode is neither auto nor layer.
  int32_t layerX = 0;
  int32_t layerY = 0;
};

// All four values start at the client position, and ClientToLogical then maps x and y. Under
// kAuto, layers use the logical point. Under kLayer they use the client point less the letterbox's
// left and top: client 100,50 with letterbox left 20 and top 0 gives 80,50.
ButtonPoint PointOf(const gfx::Display& display, int32_t clientX, int32_t clientY) {
  ButtonPoint point{clientX, clientY, clientX, clientY};
  ClientToLogical(display, point.x, point.y);
  if (display.scaleMode() == gfx::ScaleMode::kAuto) {
    point.layerX = point.x;
    point.layerY = point.y;
  } else if (display.scaleMode() == gfx::ScaleMode::kLayer) {
    point.layerX = clientX - display.letterbox.left;
    point.layerY = clientY - display.letterbox.top;
  }
  return point;
}

// Builds the predicate the button list uses to pick a button. Simple buttons test their rectangle
// in logical coordinates. Other buttons ask the layers library's hit hook with the layer
// coordinates, and are never hit once they have let go of their layer or when no hook was set. The
// lambda holds references to display and hooks, so it must not outlive them.
events::ButtonHitTest HitTest(VMState* state, const gfx::Display& display, const ButtonPoint& point) {
  const LayerButtonHooks& hooks = ButtonData(state).layerHooks;
  return [state, &display, &hooks, point](const events::Button& button) {
    if (button.type == events::kSimpleButton) return button.Contains(point.x, point.y);
    return button.layer && hooks.hit &&
           hooks.hit(state, *display.bgpic, button.layer, point.layerX, point.layerY,
                     button.exactFlag != 0);
  };
}

// Sets a number field on the table at the stack top and leaves the table in place.
void SetNumber(VMState* state, const char* name, double value) {
  PushNumber(state, value);
  SetField(state, -2, name);
}

// Calls the handler the decision names. Everything the message needs is copied first: the
// handler may delete its own button, or all of them.
bool Deliver(VMState* state, const gfx::Display& display, ObjectId displayId,
             const events::ButtonDelivery& delivery, DispatchOutcome& outcome, ErrorCode& error) {
  const events::Button& button = *delivery.button;
  // The slot copies the registry references, and every other value is read here, because the
  // button may be gone once the handler has run.
  const HandlerSlot slot{button.handlers[delivery.handler], button.user};
  const ObjectId id{button.number, button.handle};
  const bool simple = button.type == events::kSimpleButton;
  // Layer buttons report position and size as zero.
  const int32_t x = simple ? button.x1 : 0;
  const int32_t y = simple ? button.y1 : 0;
  // Bounds are inclusive and the subtraction is done in 64 bits: x1 10 and x2 19 give a width of
  // 10, and a span across the whole int32 range cannot overflow.
  const int64_t width = simple ? int64_t{button.x2} - button.x1 + 1 : 0;
  const int64_t height = simple ? int64_t{button.y2} - button.y1 + 1 : 0;
  const std::array<bool, 3> pressed = button.pressed;
  int32_t layerPosition = 0;
  std::string layerName;
  const LayerButtonHooks& hooks = ButtonData(state).layerHooks;
  // Without a layer or a describe hook, the message carries layer 0 and an empty name.
  if (!simple && button.layer && hooks.describe) {
    hooks.describe(state, *display.bgpic, button.layer, &layerPosition, &layerName);
  }
  // The id is stored before the call, so the outcome names the button even when the handler fails.
  outcome.hasId = true;
  outcome.id = id;
  // The message gets the button's id, its rectangle, one 0/1 flag per mouse button from the copied
  // pressed array, and the display's id. Layer buttons also get the layer's position and name.
  error = CallEventHandler(state, slot, events::kButtonEventNames[delivery.handler], [&] {
    PushObjectId(state, id);
    SetField(state, -2, "id");
    SetNumber(state, "x", x);
    SetNumber(state, "y", y);
    SetNumber(state, "width", static_cast<double>(width));
    SetNumber(state, "height", static_cast<double>(height));
    SetNumber(state, "mousedown", pressed[0] ? 1 : 0);
    SetNumber(state, "rightmousedown", pressed[1] ? 1 : 0);
    SetNumber(state, "midmousedown", pressed[2] ? 1 : 0);
    PushObjectId(state, displayId);
    SetField(state, -2, "display");
    if (!simple) {
      SetNumber(state, "layer", layerPosition);
      PushStringView(state, layerName);
      SetField(state, -2, "layername");
    }
  }, outcome);
  // True means a handler was called; how it went is in error and outcome.
  return true;
}

}  // namespace

// Only left, right and middle button entries take part. A nonzero c is a press and zero is a
// release; a and b are the client position. Returns false when the window has no display, its
// BGPic has no button list, or the list delivers nothing.
bool DispatchButtonEntry(VMState* state, const events::InputEntry& entry, DispatchOutcome& outcome,
                         ErrorCode& error) {
  events::MouseButton mouse;
  switch (entry.kind) {
    case events::kInputLeftButton: mouse = events::MouseButton::kLeft; break;
    case events::kInputRightButton: mouse = events::MouseButton::kRight; break;
    case events::kInputMiddleButton: mouse = events::MouseButton::kMiddle; break;
    default: return false;
  }
  ObjectId displayId;
  gfx::Display* display = DisplayOfWindow(state, entry.window, &displayId);
  if (!display) return false;
  // A BGPic without buttons does not get a list made here.
  events::ButtonList* list = ButtonsOf(state, display->bgpic, false);
  if (!list) return false;
  const events::ButtonHitTest hit = HitTest(state, *display, PointOf(*display, entry.a, entry.b));
  const std::optional<events::ButtonDelivery> delivery =
      entry.c != 0 ? list->Press(mouse, hit) : list->Release(mouse, hit);
  if (!delivery) return false;
  return Deliver(state, *display, displayId, *delivery, outcome, error);
}

bool DispatchPointerOver(VMState* state, gfx::Display& display, ObjectId displayId, bool moved,
                         DispatchOutcome& outcome, ErrorCode& error) {
  events::ButtonList* list = ButtonsOf(state, display.bgpic, false);
  if (!list) return false;
  const events::WindowInputState input = Events(state).input().Snapshot(display.window);
  // Before the first test of this list, the caller's moved flag stands in for comparing positions;
  // after that, any change from the last tested position counts.
  const bool changed = list->pointerTested
                           ? input.pointerX != list->testedX || input.pointerY != list->testedY
                           : moved;
  // The test also runs on a still pointer while overPending is set, so a list keeps testing until
  // a test delivers nothing.
  if (!changed && !moved && !list->overPending) return false;
  list->pointerTested = true;
  list->testedX = input.pointerX;
  list->testedY = input.pointerY;
  const events::ButtonHitTest hit =
      HitTest(state, display, PointOf(display, input.pointerX, input.pointerY));
  const std::optional<events::ButtonDelivery> delivery = list->PointerOver(hit);
  // A delivery now makes the next pass test again even if the pointer has not moved.
  list->overPending = delivery.has_value();
  if (!delivery) return false;
  return Deliver(state, display, displayId, *delivery, outcome, error);
}

namespace {

// The applet's labels, by upper-case name.
void ReadLabels(VMState* state, ButtonLibraryData& data) {
  // The labels are read once: labelsRead stays set even when the registry holds no labels table,
  // so later calls return at once.
  if (data.labelsRead) return;
  data.labelsRead = true;
  GetField(state, kRegistryIndex, "labels");
  if (Type(state, -1) == TagTable) {
    PushNil(state);
    while (Next(state, -2) != 0) {
      // Only string keys with number values count. Each key is upper-cased byte by byte as
      // Latin-1, so "start" and "Start" both become "START", and emplace keeps the first of such
      // duplicates that Next yields.
      if (Type(state, -2) == TagString && Type(state, -1) == TagNumber) {
        size_t length = 0;
        const char* name = ToLString(state, -2, &length);
        std::string key(name, length);
        for (char& c : key) c = Latin1ToUpper(c);
        data.labels.emplace(std::move(key), static_cast<int>(ToNumber(state, -1)));
      }
      // Pops the value and keeps the key for Next.
      Pop(state, 1);
    }
  }
  // Pops the labels value, whatever its type.
  Pop(state, 1);
}

struct LabelChoice {
  // Stays -1 until a label is chosen.
  int target = -1;
  events::LegacyCandidate candidate;
};

// The first candidate whose label the applet has.
bool ChooseLabel(const ButtonLibraryData& data, const std::vector<events::LegacyCandidate>& candidates,
                 LabelChoice& choice) {
  // Candidates are tried in the order the legacy list gives them. A label is looked up exactly as
  // given, so it matches only when it is already upper-case.
  for (const events::LegacyCandidate& candidate : candidates) {
    auto found = data.labels.find(candidate.label);
    if (found == data.labels.end()) continue;
    choice.target = found->second;
    choice.candidate = candidate;
    return true;
  }
  return false;
}

// Returns true only for inputs that can lead to a label: left and right buttons on press (c
// nonzero), keys when a is nonzero, and moves, sizes, activation and close always. Middle buttons
// and other kinds never do.
bool LegacyInputOf(const events::InputEntry& entry, events::LegacyInput& input) {
  switch (entry.kind) {
    case events::kInputLeftButton:
      input = events::LegacyInput::kLeftPress;
      return entry.c != 0;
    case events::kInputRightButton:
      input = events::LegacyInput::kRightPress;
      return entry.c != 0;
    case events::kInputKey:
      input = events::LegacyInput::kKeyPress;
      return entry.a != 0;
    case events::kInputMoved: input = events::LegacyInput::kMoved; return true;
    case events::kInputResized: input = events::LegacyInput::kSized; return true;
    case events::kInputInactive: input = events::LegacyInput::kInactive; return true;
    case events::kInputActive: input = events::LegacyInput::kActive; return true;
    case events::kInputClose: input = events::LegacyInput::kClose; return true;
    default: return false;
  }
}

// The type 1 entry whose over label was taken last, while the pointer stays on it.
const events::LegacyEntry* LastOver(const ButtonLibraryData& data) {
  // The entry is found by id each time, so one deleted since then gives null and the caller drops
  // the over state.
  if (!data.overTaken) return nullptr;
  for (const events::LegacyEntry& entry : data.legacy.entries()) {
    if (entry.type == events::kLegacyOver && entry.id == data.lastOverId) return &entry;
  }
  return nullptr;
}

void TakeLabel(ButtonLibraryData& data, const LabelChoice& choice, DispatchOutcome& outcome) {
  // candidate.entry indexes the legacy entries, which must be the same list Candidates saw.
  const events::LegacyEntry& entry = data.legacy.entries()[choice.candidate.entry];
  // An ALL candidate records the entry's id for GetEventCode. Key and over entries record what
  // WhileKeyDown and the over test read later.
  if (choice.candidate.all) data.eventCode = entry.id;
  if (entry.type == events::kLegacyKey) data.lastLabelKey = entry.key;
  if (entry.type == events::kLegacyOver) {
    data.overTaken = true;
    data.lastOverId = entry.id;
  }
  // labelJump carries the instruction target, and action carries the label's name.
  outcome.labelJump = choice.target;
  outcome.action = choice.candidate.label;
}

}  // namespace

bool DispatchLegacyLabels(VMState* state, DispatchOutcome& outcome) {
  ButtonLibraryData& data = ButtonData(state);
  // With no legacy entries, neither the labels nor the queue are touched.
  if (data.legacy.entries().empty()) return false;
  ReadLabels(state, data);
  events::EventLoop& loop = Events(state);
  // Entries older than the loop's event timeout are dropped first, so an old click cannot jump to
  // a label.
  loop.queue().DropStale(loop.clock().PeekUs(), loop.eventTimeoutUs);
  LabelChoice choice;
  // Only the matching runs under the queue's lock: plain lookups, no script.
  const std::optional<events::InputEntry> taken =
      loop.queue().TakeFirstWhere([&](const events::InputEntry& entry) {
        events::LegacyInput input;
        if (!LegacyInputOf(entry, input)) return false;
        int32_t x = entry.a;
        int32_t y = entry.b;
        // Only presses are mapped to logical coordinates; other entries pass a and b through. A
        // press on a window without a display is never taken.
        if (input == events::LegacyInput::kLeftPress || input == events::LegacyInput::kRightPress) {
          const gfx::Display* display = DisplayOfWindow(state, entry.window, nullptr);
          if (!display) return false;
          ClientToLogical(*display, x, y);
        }
        return ChooseLabel(data, data.legacy.Candidates(input, x, y, static_cast<uint32_t>(entry.c)),
                           choice);
      });
  if (taken) {
    TakeLabel(data, choice, outcome);
    return true;
  }
  // The pointer over a type 1 rectangle: once as it comes on, not again while it stays.
  const gfx::Display* display = CurrentDisplay(state);
  if (!display || !display->IsOpen()) return false;
  const events::WindowInputState input = loop.input().Snapshot(display->window);
  int32_t x = input.pointerX;
  int32_t y = input.pointerY;
  ClientToLogical(*display, x, y);
  // The first time, the pointer counts as changed only if the window reports a move. After that,
  // only a change in logical position counts, so a still pointer takes no over label however many
  // passes run.
  const bool changed = data.pointerKnown ? x != data.pointerX || y != data.pointerY : input.moved;
  if (!changed) return false;
  data.pointerKnown = true;
  data.pointerX = x;
  data.pointerY = y;
  const events::LegacyEntry* last = LastOver(data);
  // Leaving the last over rectangle, or its entry being gone, clears overTaken, so coming back
  // onto it takes the label again.
  if (!last || !events::LegacyContains(*last, x, y)) data.overTaken = false;
  for (const events::LegacyCandidate& candidate :
       data.legacy.Candidates(events::LegacyInput::kPointer, x, y, 0)) {
    // While the pointer stays on the entry already taken, reaching it among the candidates ends
    // the search. Candidates listed before it can still be taken.
    if (data.overTaken && data.legacy.entries()[candidate.entry].id == data.lastOverId) return false;
    // Each candidate is tried alone, so the loop can stop at the one already taken.
    if (ChooseLabel(data, {candidate}, choice)) {
      TakeLabel(data, choice, outcome);
      return true;
    }
  }
  return false;
}

}  // namespace tembrovia
