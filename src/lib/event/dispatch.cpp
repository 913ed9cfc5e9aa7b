// The dispatcher's sources and the handler calls with their message tables.
#include <functional>
#include <string_view>

#include "lib/core/object_id.h"
#include "events/user_message.h"
#include "lib/core/quit_check.h"
#include "lib/display/display_data.h"
#include "lib/event/button_dispatch.h"
#include "lib/event/event_data.h"

namespace tembrovia {
namespace {

using events::Source;

// Each of these helpers sets one field on the table at the stack top and leaves the table there.
void SetNumberField(VMState* state, const char* name, double value) {
  PushNumber(state, value);
  SetField(state, -2, name);
}

void SetStringField(VMState* state, const char* name, std::string_view text) {
  PushStringView(state, text);
  SetField(state, -2, name);
}

void SetIdField(VMState* state, const char* name, ObjectId id) {
  PushObjectId(state, id);
  SetField(state, -2, name);
}

// Calls a handler with its message table: "action", the fields `fill` adds, and "userdata"
// when one was installed. The references are pushed before the call, so a handler that
// replaces or removes itself (or frees what it belongs to) cannot pull them away.
ErrorCode CallHandler(VMState* state, const HandlerSlot& slot, const char* action,
                      const std::function<void()>& fill, DispatchOutcome& outcome) {
  // base is the stack top before the function is pushed, so everything above it after the call is
  // the handler's results.
  const int base = GetTop(state);
  // The function goes first and the message table becomes its single argument.
  PushRegistryRef(state, slot.function);
  NewTable(state);
  SetStringField(state, "action", action);
  // fill runs with the message table on top, so its SetField calls at -2 land in that table.
  if (fill) fill();
  // A negative user reference means no user value, and the field is left out.
  if (slot.user >= 0) {
    PushRegistryRef(state, slot.user);
    SetField(state, -2, "userdata");
  }
  events::Dispatcher& dispatcher = Events(state).dispatcher();
  // nesting counts the handler calls in progress and is decremented after the call, whether or not
  // the call failed.
  ++dispatcher.nesting;
  const ErrorCode error = CallbackCall(state, 1, kMultipleResults);
  --dispatcher.nesting;
  // triggered and action are set even when the handler failed.
  outcome.triggered = true;
  outcome.action = action;
  if (error) return error;
  const int results = GetTop(state) - base;
  outcome.nresults = results;
  // The results are packed into one table keyed from 0, inserted at base+1, and the loose values
  // are dropped: three results give keys 0, 1 and 2, nresults 3, and a single table above base.
  // With no results, nothing is left above base.
  if (results > 0) {
    NewTable(state);
    for (int i = 0; i < results; ++i) {
      PushValue(state, base + 1 + i);
      RawSetI(state, -2, i);
    }
    Insert(state, base + 1);
    SetTop(state, base + 1);
  }
  // A stop requested during the handler turns a successful call into ERR_USERABORT.
  if (ScriptShouldStop(state)) return ERR_USERABORT;
  return ERR_NONE;
}

// One dispatch pass. Try runs the source the dispatcher names and returns true when that source
// produced a call or a label jump; a handler's error is kept in error.
class Sources {
 public:
  Sources(VMState* state, DispatchOutcome& outcome)
      : state_(state), data_(EventData(state)), loop_(Events(state)), outcome_(outcome) {}

  ErrorCode error = ERR_NONE;

  bool Try(Source source) {
    switch (source) {
      case Source::kMusicStream: return MusicStream();
      case Source::kTimers: return Timers();
      case Source::kMedia: return Media();
      case Source::kPointerMoves: return PointerMoves();
      case Source::kNetwork: return NetworkPolls();
      case Source::kUserMessages: return UserMessages();
      case Source::kLegacyLabels: return LegacyLabels();
      case Source::kInputQueue: return InputQueue();
      case Source::kButtonHits: return ButtonHits();
      case Source::kPointerOver: return PointerOver();
      default: return false;
    }
  }

 private:
  // Records the object id in the outcome before the call. Call and CallNoId always return true,
  // meaning a handler ran, and leave its failure in error.
  bool Call(const HandlerSlot& slot, const char* action, ObjectId id,
            const std::function<void()>& fill) {
    outcome_.hasId = true;
    outcome_.id = id;
    error = CallHandler(state_, slot, action, fill, outcome_);
    return true;
  }

  bool CallNoId(const HandlerSlot& slot, const char* action, const std::function<void()>& fill) {
    error = CallHandler(state_, slot, action, fill, outcome_);
    return true;
  }

  // A music stream that wants data: the sound library looks and calls "FillMusicBuffer".
  bool MusicStream() { return data_.musicStream && data_.musicStream(state_, outcome_, error); }
  // Network objects with news: the network library looks and calls their handlers.
  bool NetworkPolls() { return data_.networkSource && data_.networkSource(state_, outcome_, error); }
  // Legacy CreateButton/CreateKeyDown labels: a label taken is a jump the command asks for.
  bool LegacyLabels() { return DispatchLegacyLabels(state_, outcome_); }
  // The buttons' hit test of a mouse entry.
  bool TestButtons(const events::InputEntry& entry) {
    return DispatchButtonEntry(state_, entry, outcome_, error);
  }
  // The buttons' pointer-over test of a display.
  bool TestPointerOver(gfx::Display& display, ObjectId id, bool moved) {
    return DispatchPointerOver(state_, display, id, moved, outcome_, error);
  }

  // Takes fired timers after the dispatcher's timer position and moves that position to each taken
  // serial, so a timer is not taken twice. A fired timer whose object is gone is skipped and the
  // next one tried.
  bool Timers() {
    events::Dispatcher& dispatcher = loop_.dispatcher();
    for (;;) {
      std::optional<events::FiredTimer> fired = loop_.timers().TakeFired(dispatcher.timerPosition());
      if (!fired) return false;
      dispatcher.set_timerPosition(fired->serial);
      const bool timeout = fired->kind == events::TimerKind::kOneShot;
      ObjectList<TimerObject>& list = timeout ? data_.timeouts : data_.intervals;
      TimerObject* found = nullptr;
      // The object is found by the fired serial, in timeouts for one-shot timers and in intervals
      // for the others.
      list.ForEach([&](TimerObject& object) {
        if (object.serial == fired->serial) found = &object;
      });
      if (!found) continue;  // freed meanwhile
      const ObjectId id = found->id();
      // Intervals stay registered and keep their references.
      if (!timeout) {
        const HandlerSlot slot{found->function, found->user};
        return Call(slot, "Interval", id, [&] { SetIdField(state_, "id", id); });
      }
      // A timeout is gone (its id free again) before its function runs; the references
      // live until the call has returned.
      HandlerSlot slot{found->function, found->user};
      // The references move into the local slot and the serial is zeroed before FreeNow. The
      // handler therefore runs with the id already free while its references are still held, and
      // ClearSlot releases them after the call.
      found->function = found->user = -1;
      found->serial = 0;
      list.FreeNow(state_, found);
      Call(slot, "Timeout", id, [&] { SetIdField(state_, "id", id); });
      ClearSlot(state_, slot);
      return true;
    }
  }

  bool Media() {
    // Media events of other kinds, or whose global handler is unset, are consumed and skipped. The
    // first event with a handler is delivered.
    while (std::optional<events::MediaEvent> event = loop_.media().Take()) {
      events::GlobalHandler handler;
      switch (event->kind) {
        case events::kMediaSampleEnded: handler = events::kOnSampleEnd; break;
        case events::kMediaSampleLooped: handler = events::kOnSampleLoop; break;
        case events::kMediaMusicEnded: handler = events::kOnMusicEnd; break;
        case events::kMediaVideoEnded: handler = events::kOnVideoEnd; break;
        default: continue;
      }
      const HandlerSlot slot = data_.globalHandlers[handler];
      if (!slot.set()) continue;
      const bool sample = handler == events::kOnSampleEnd || handler == events::kOnSampleLoop;
      return Call(slot, events::kGlobalEventNames[handler],
                  ObjectId{static_cast<int32_t>(event->objectId), nullptr}, [&] {
        SetNumberField(state_, "id", static_cast<double>(event->objectId));
        if (sample) {
          // time is in milliseconds: a timeUs of 2500000 gives 2500.
          SetNumberField(state_, "time", static_cast<double>(event->timeUs / 1000));
          SetNumberField(state_, "starts", event->starts);
        }
      });
    }
    return false;
  }

  bool PointerMoves() {
    const int64_t now = loop_.clock().PeekUs();
    // Displays are tried in list order. One without an OnMouseMove handler, without a move, or
    // whose move is older than the event timeout is skipped and keeps its moved bit.
    for (const auto& [window, id, display] : OpenDisplays()) {
      const HandlerSlot slot = HandlersOf(data_, id).slots[events::kOnMouseMove];
      if (!slot.set()) continue;
      const events::WindowInputState input = loop_.input().Snapshot(window);
      if (!input.moved || now - input.movedUs > loop_.eventTimeoutUs) continue;
      int32_t x = input.pointerX;
      int32_t y = input.pointerY;
      ClientToLogical(*display, x, y);
      // Clearing the moved bit before the call keeps the same move from being delivered twice, and
      // PointerOver then sees it cleared.
      loop_.input().ClearMoved(window);
      // A structured binding is no variable a lambda may capture before C++20 (clang).
      const ObjectId displayId = id;
      return Call(slot, "OnMouseMove", displayId, [&] {
        SetNumberField(state_, "x", x);
        SetNumberField(state_, "y", y);
        SetIdField(state_, "id", displayId);
      });
    }
    return false;
  }

  bool UserMessages() {
    // A message is taken even when no OnUserMessage handler is set, and is then dropped.
    std::optional<std::string> message = loop_.ports().TakeMessage();
    if (!message) return false;
    const HandlerSlot slot = data_.globalHandlers[events::kOnUserMessage];
    if (!slot.set()) return false;
    const events::UserMessageFields fields = events::ParseUserMessage(*message);
    // hasId is cleared so the outcome carries no id left from an earlier call.
    outcome_.hasId = false;
    return CallNoId(slot, "OnUserMessage", [&] {
      SetStringField(state_, "command", fields.command);
      SetStringField(state_, "args", fields.args);
      SetStringField(state_, "rawargs", fields.rawargs);
      SetNumberField(state_, "argc", fields.argc);
    });
  }

  // Takes entries in order after dropping stale ones, and skips entries whose window has no
  // display. Key entries count as pressed by a, all others by c. A handler value past
  // kDisplayHandlerCount means there is no display handler for the entry.
  bool InputQueue() {
    events::EventQueue& queue = loop_.queue();
    queue.DropStale(loop_.clock().PeekUs(), loop_.eventTimeoutUs);
    while (std::optional<events::InputEntry> entry = queue.TakeFirst()) {
      ObjectId id;
      gfx::Display* display = DisplayOfWindow(state_, entry->window, &id);
      if (!display) continue;
      const bool mouse = entry->kind == events::kInputLeftButton ||
                         entry->kind == events::kInputRightButton ||
                         entry->kind == events::kInputMiddleButton;
      const bool pressed = entry->kind == events::kInputKey ? entry->a != 0 : entry->c != 0;
      const events::DisplayHandler handler = events::HandlerForInput(entry->kind, pressed);
      const HandlerSlot slot = handler < events::kDisplayHandlerCount
                                   ? HandlersOf(data_, id).slots[handler]
                                   : HandlerSlot{};
      if (!slot.set()) {
        // A mouse entry with no display handler goes straight to the buttons. If no button takes
        // it, the entry is dropped and the next one tried.
        if (mouse && TestButtons(*entry)) return true;
        continue;
      }
      // A mouse entry taken by a display handler is saved in buttonEntry, so the ButtonHits source
      // can still test it against the buttons.
      if (mouse) data_.buttonEntry = *entry;
      return Call(slot, events::kDisplayEventNames[handler], id, [&] { Fields(*entry, *display, id); });
    }
    return false;
  }

  void Fields(const events::InputEntry& entry, gfx::Display& display, ObjectId id) {
    SetIdField(state_, "id", id);
    switch (entry.kind) {
      case events::kInputKey:
        SetStringField(state_, "key", events::KeyFieldText(static_cast<uint32_t>(entry.c)));
        break;
      case events::kInputResized:
        SetNumberField(state_, "width", display.width);
        SetNumberField(state_, "height", display.height);
        break;
      case events::kInputMoved:
        // Positions are given relative to the display's border: a of 108 with a left border of 8
        // gives x 100.
        SetNumberField(state_, "x", entry.a - display.border.left);
        SetNumberField(state_, "y", entry.b - display.border.top);
        break;
      case events::kInputModeSwitch: {
        const bool full = Displays(state_).screenMode() == gfx::kModeFullScreen;
        // mode names the mode being switched to, the opposite of the current screen mode.
        SetNumberField(state_, "mode", full ? gfx::kModeWindowed : gfx::kModeFullScreen);
        break;
      }
      case events::kInputDropFiles: {
        int32_t x = entry.a;
        int32_t y = entry.b;
        ClientToLogical(display, x, y);
        SetNumberField(state_, "x", x);
        SetNumberField(state_, "y", y);
        NewTable(state_);
        int count = 0;
        // data holds NUL-terminated names one after another, keyed from 0. The walk stops at an
        // empty name or a missing terminator, so "a\0b\0\0" gives two files.
        for (size_t start = 0; start < entry.data.size();) {
          const size_t end = entry.data.find('\0', start);
          if (end == std::string::npos || end == start) break;
          PushStringView(state_, std::string_view(entry.data).substr(start, end - start));
          RawSetI(state_, -2, count++);
          start = end + 1;
        }
        SetField(state_, -2, "dropfiles");
        SetNumberField(state_, "numdropfiles", count);
        break;
      }
      default: break;
    }
  }

  bool ButtonHits() {
    // The saved entry is moved out and cleared before testing, so each saved entry is tested once
    // even if the handler saves another.
    if (!data_.buttonEntry) return false;
    const events::InputEntry entry = std::move(*data_.buttonEntry);
    data_.buttonEntry.reset();
    return TestButtons(entry);
  }

  bool PointerOver() {
    for (const auto& [window, id, display] : OpenDisplays()) {
      // An "OnMouseMove" handler may have taken the moved bit already: the buttons also look
      // at where the pointer is, and go on with a test that delivered a handler.
      const bool moved = loop_.input().Snapshot(window).moved;
      if (moved) loop_.input().ClearMoved(window);
      if (TestPointerOver(*display, id, moved)) return true;
    }
    return false;
  }

  struct OpenDisplay {
    WindowHandle window;
    ObjectId id;
    gfx::Display* display;
  };
  // A list of the open displays, taken before any handler runs.
  std::vector<OpenDisplay> OpenDisplays() {
    std::vector<OpenDisplay> open;
    DisplayData(state_).list.ForEach([&](DisplayObject& object) {
      if (object.display.IsOpen()) open.push_back({object.display.window, object.id(), &object.display});
    });
    return open;
  }

  VMState* state_;
  EventLibraryData& data_;
  events::EventLoop& loop_;
  DispatchOutcome& outcome_;
};

}  // namespace

ErrorCode CallEventHandler(VMState* state, const HandlerSlot& slot, const char* action,
                           const std::function<void()>& fill, DispatchOutcome& outcome) {
  return CallHandler(state, slot, action, fill, outcome);
}

// One pass, with the sources asked in the dispatcher's own order. The error returned is the one
// left by the handler called in this pass.
ErrorCode Dispatch(VMState* state, DispatchOutcome& outcome) {
  Sources sources(state, outcome);
  Events(state).dispatcher().RunPass([&](Source source) { return sources.Try(source); });
  return sources.error;
}

void SetMusicStreamSource(VMState* state, MusicStreamSource source) { EventData(state).musicStream = source; }

void SetHandlersChangedHook(VMState* state, HandlersChangedHook hook) { EventData(state).handlersChanged = hook; }

void SetMediaProgressHook(VMState* state, MediaProgressHook hook) { EventData(state).mediaProgress = hook; }

void SetNetworkHooks(VMState* state, NetworkSource source, NetworkSleep sleep) {
  EventLibraryData& data = EventData(state);
  data.networkSource = source;
  data.networkSleep = sleep;
}

// Returns true after waiting, or when the network library slept. Returns false only when the loop
// is idle.
bool SleepForEvents(VMState* state) {
  // Headless sound is mixed as the virtual clock passes: 10 ms steps, as the streaming
  // thread refills a real device.
  constexpr int64_t kMediaStepUs = 10000;
  events::EventLoop& loop = Events(state);
  const MediaProgressHook progress = EventData(state).mediaProgress;
  // Without a timer thread, while the progress hook reports work, the clock waits one 10 ms step
  // and mixes again, then returns so the caller can dispatch.
  if (!loop.timers().threaded() && progress && progress(state)) {
    loop.Wait(loop.clock().PeekUs() + kMediaStepUs);
    progress(state);
    return true;
  }
  // Watched sockets: the network library sleeps, waking for their news too.
  if (const NetworkSleep sleep = EventData(state).networkSleep; sleep && sleep(state)) return true;
  // An idle loop returns false instead of waiting with no deadline.
  if (loop.idle()) return false;
  loop.Wait(events::kNeverUs);
  return true;
}

// Returns false without a call when no FillMusicBuffer handler is set.
bool CallFillMusicBuffer(VMState* state, ObjectId id, double samples, double count,
                         DispatchOutcome& outcome, ErrorCode& error) {
  const HandlerSlot slot = EventData(state).globalHandlers[events::kFillMusicBuffer];
  if (!slot.set()) return false;
  outcome.hasId = true;
  outcome.id = id;
  error = CallHandler(state, slot, events::kGlobalEventNames[events::kFillMusicBuffer], [&] {
    SetIdField(state, "id", id);
    SetNumberField(state, "samples", samples);
    SetNumberField(state, "count", count);
  }, outcome);
  return true;
}

// When nresults is positive, this expects the results table at the stack top, as CallHandler
// leaves it. It is stored under "results" and removed, so the outcome table takes its place.
void PushDispatchResult(VMState* state, DispatchOutcome& outcome) {
  const bool hasResults = outcome.nresults > 0;
  NewTable(state);
  SetStringField(state, "action", outcome.action);
  if (outcome.hasId) SetIdField(state, "id", outcome.id);
  SetNumberField(state, "triggered", outcome.triggered ? 1 : 0);
  SetNumberField(state, "nresults", outcome.nresults);
  if (hasResults) {
    // The results table sits right below the new one.
    PushValue(state, -2);
    SetField(state, -2, "results");
    Remove(state, -2);
  }
}

}  // namespace tembrovia
