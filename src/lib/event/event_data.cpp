/*
 * Holds the event library's per-run state. It makes the event loop lazily, owns the per-display
 * and global handler tables, and gives back registry references when handlers, timers or the whole
 * data go away. SyncDisplays connects display objects to the loop: each open window's options go
 * to the input side, the window system hears of drop and clipboard interest, and tables of
 * displays no longer listed are released. StartEventLoop runs before the script thread, so the
 * loop is rebuilt over the final clock and the frame hooks are in place. InitEventLibrary records
 * the state, then registers the attribute kinds and both timer lists.
 */
#include "lib/event/event_data.h"

#include <algorithm>

#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/core/object_id.h"
#include "lib/core/object_registry.h"
#include "lib/display/display_data.h"
#include "lib/event/button_data.h"
#include "lib/event/event_attributes.h"
#include "platform/clock.h"

namespace tembrovia {

// A serial of 0 means no queue entry, and references of -1 mean none. A second Release therefore
// neither touches the timer queue nor unrefs twice.
void TimerObject::Release(VMState* state) {
  EventLibraryData& data = EventData(state);
  if (serial && data.loop) data.loop->timers().Remove(serial);
  serial = 0;
  if (function >= 0) RegistryUnref(state, function);
  if (user >= 0) RegistryUnref(state, user);
  function = user = -1;
}

// The loop is stopped first. Slots are cleared only when InitEventLibrary recorded a state, since
// RegistryUnref needs one.
EventLibraryData::~EventLibraryData() {
  if (loop) loop->Stop();
  if (!state) return;
  for (DisplayHandlers& table : displayHandlers) {
    for (HandlerSlot& slot : table.slots) ClearSlot(state, slot);
  }
  for (HandlerSlot& slot : globalHandlers) ClearSlot(state, slot);
}

EventLibraryData& EventData(VMState* state) { return Runtime(state).Data<EventLibraryData>(); }

events::EventLoop& Events(VMState* state) {
  EventLibraryData& data = EventData(state);
  // Made over PlatformClock on first use. StartEventLoop may drop a loop that is unstarted and has
  // no timers, and then the next call here builds a new one.
  if (!data.loop) data.loop = std::make_unique<events::EventLoop>(PlatformClock());
  return *data.loop;
}

void ClearSlot(VMState* state, HandlerSlot& slot) {
  if (slot.function >= 0) RegistryUnref(state, slot.function);
  if (slot.user >= 0) RegistryUnref(state, slot.user);
  // The default slot puts both references back to -1, so set() is false afterwards.
  slot = HandlerSlot{};
}

// Linear search by display id; an unknown display gets an empty table appended. Any reference into
// displayHandlers holds only until the next call that appends.
DisplayHandlers& HandlersOf(EventLibraryData& data, ObjectId display) {
  for (DisplayHandlers& table : data.displayHandlers) {
    if (table.display == display) return table;
  }
  data.displayHandlers.push_back(DisplayHandlers{display, {}});
  return data.displayHandlers.back();
}

gfx::Display* DisplayOfWindow(VMState* state, WindowHandle window, ObjectId* id) {
  if (window == kNoWindow) return nullptr;
  gfx::Display* found = nullptr;
  // The first display whose window matches wins; the !found test ignores later matches.
  DisplayData(state).list.ForEach([&](DisplayObject& object) {
    if (!found && object.display.window == window) {
      found = &object.display;
      if (id) *id = object.id();
    }
  });
  return found;
}

void ClientToLogical(const gfx::Display& display, int32_t& x, int32_t& y) {
  if (display.scaleMode() == gfx::ScaleMode::kNone) return;
  const gfx::Letterbox& box = display.letterbox;
  if (box.width <= 0 || box.height <= 0) return;
  // The 64-bit product keeps x times width from overflowing before the division. Example:
  // letterbox left 100, width 600, display width 320; client x 400 gives (400-100)*320/600 = 160.
  // A zero-sized box returned early above, so there is no division by zero.
  x = static_cast<int32_t>((static_cast<int64_t>(x) - box.left) * display.width / box.width);
  y = static_cast<int32_t>((static_cast<int64_t>(y) - box.top) * display.height / box.height);
}

void SyncDisplays(VMState* state) {
  EventLibraryData& data = EventData(state);
  events::EventLoop& loop = Events(state);
  DisplayLibraryData& displays = DisplayData(state);
  std::vector<ObjectId> alive;
  std::vector<std::pair<WindowHandle, bool>> dropChanges;
  bool watchClipboard = false;
  // Every listed display counts as alive, closed or not, so only freed displays lose their tables
  // below.
  displays.list.ForEach([&](DisplayObject& object) {
    alive.push_back(object.id());
    gfx::Display& display = object.display;
    if (displays.system) displays.system->Sync(display);
    if (!display.IsOpen()) return;
    const DisplayHandlers& table = HandlersOf(data, object.id());
    events::WindowOptions options;
    options.hasCloseHandler = table.slots[events::kCloseWindow].set() || LegacyCloseHandling(state);
    options.queueSizes = display.scaleMode() == gfx::ScaleMode::kNone;
    options.acceptDrops = table.slots[events::kOnDropFile].set();
    options.watchClipboard = table.slots[events::kClipboardChange].set();
    options.modeSwitch = (display.flags & gfx::kFlagNoModeSwitch) == 0;
    watchClipboard |= options.watchClipboard;
    // SetOptions returns the previous options. Only a change of acceptDrops is queued for the
    // window system, and it is applied after the walk.
    const events::WindowOptions before = loop.input().SetOptions(display.window, options);
    if (before.acceptDrops != options.acceptDrops) {
      dropChanges.emplace_back(display.window, options.acceptDrops);
    }
  });
  // The host learns of a change of "OnDropFile" or "ClipboardChange" handlers only, as it is
  // a round trip to the window thread.
  if (displays.system) {
    WindowSystem& windows = displays.system->windows();
    for (const auto& [window, accept] : dropChanges) windows.SetDropTarget(window, accept);
    // Clipboard watching is a single flag for all windows. It stays on while any open display has
    // a "ClipboardChange" handler, and it is sent only when it differs from the last request.
    if (watchClipboard != data.clipboardWatched) {
      windows.WatchClipboard(watchClipboard);
      data.clipboardWatched = watchClipboard;
    }
  }
  // Handler tables of displays that are gone.
  auto& tables = data.displayHandlers;
  for (auto it = tables.begin(); it != tables.end();) {
    if (std::find(alive.begin(), alive.end(), it->display) != alive.end()) {
      ++it;
      continue;
    }
    // A table's references are released before it is erased, so handlers of a freed display do not
    // stay referenced.
    for (HandlerSlot& slot : it->slots) ClearSlot(state, slot);
    it = tables.erase(it);
  }
}

bool StartEventLoop(VMState* state, events::EventLoopStart start, std::string& message) {
  EventLibraryData& data = EventData(state);
  // The loop runs over the clock the run ended up with (the platform may have changed it
  // when it fell back to headless mode); no timer exists before the script starts.
  if (data.loop && !data.loop->started() && data.loop->timers().Count() == 0) data.loop.reset();
  // Flip with its sync flag paces itself with VWait's limiter; a new window puts the limit
  // back to the screen's refresh rate, whatever SetFPSLimit said before.
  gfx::DisplayHooks& hooks = DisplayHooksOf(state);
  // Both hooks capture the state pointer. The limiter's error code is dropped, and a newly opened
  // window clears fpsSet.
  hooks.frameLimiter = [state](gfx::Display&) { RunFrameLimiter(state); };
  hooks.windowOpened = [state](gfx::Display&) { EventData(state).fpsSet = false; };
  PrepareJoysticks(state, start);
  // Joysticks are prepared before the loop starts; on failure, message holds the reason.
  return Events(state).Start(std::move(start), message);
}

void StopEventLoop(VMState* state) {
  EventLibraryData& data = EventData(state);
  // The loop object stays in place; the destructor stops it again.
  if (data.loop) data.loop->Stop();
}

namespace {

// GetAttribute of an interval or a timeout: its period as given when it was made, its
// function, its user value (0 when none).
int TimerAttribute(VMState* state, int32_t attribute, ObjectList<TimerObject>& list) {
  TimerObject* object = nullptr;
  // The id is argument 2 and is looked up for reading. A failed lookup returns the list's own
  // error, ERR_FINDINTERVAL or ERR_FINDTIMEOUT.
  if (ErrorCode error = list.Find(ReadObjectId(state, 2), Access::kRead, &object)) return error;
  switch (attribute) {
    case kAttrDuration:
      PushNumber(state, static_cast<double>(object->periodMs));
      return 1;
    case kAttrFunction:
      PushRegistryRef(state, object->function);
      return 1;
    case kAttrUserData:
      if (object->user < 0) {
        PushNumber(state, 0);
      } else {
        PushRegistryRef(state, object->user);
      }
      return 1;
    default:
      // Any other attribute of a timer is unknown.
      return ERR_UNKNOWNATTR;
  }
}

int IntervalAttribute(VMState* state, int32_t attribute) {
  return TimerAttribute(state, attribute, EventData(state).intervals);
}

int TimeoutAttribute(VMState* state, int32_t attribute) {
  return TimerAttribute(state, attribute, EventData(state).timeouts);
}

}  // namespace

// The state is recorded first, so the destructor can release slots. If the interval list fails to
// register, the timeout list is never registered.
ErrorCode InitEventLibrary(VMState* state, LibraryRuntime& runtime) {
  EventLibraryData& data = runtime.Data<EventLibraryData>();
  data.state = state;
  RegisterAttributeKind(state, kTypeInterval, IntervalAttribute);
  RegisterAttributeKind(state, kTypeTimeout, TimeoutAttribute);
  RegisterEventAttributes(state);
  if (ErrorCode error = RegisterObjectList(state, data.intervals)) return error;
  return RegisterObjectList(state, data.timeouts);
}

}  // namespace tembrovia
