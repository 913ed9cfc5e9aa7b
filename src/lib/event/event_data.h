// The event library's per-run data: the run's event loop, the interval and timeout objects,
// the handler tables (per display and global) and what the dispatcher keeps between passes.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/event_loop.h"
#include "events/handler_names.h"
#include "gfx/display/display.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"

namespace tembrovia {

// A handler: registry references of the function and the user value (-1: none).
struct HandlerSlot {
  int function = -1;
  int user = -1;
  bool set() const { return function >= 0; }
};

// An interval or a timeout.
struct TimerObject : ObjectRecord {
  int function = -1;
  int user = -1;
  int64_t periodMs = 0;  // as given when created
  events::TimerSerial serial = 0;
  void Release(VMState* state) override;
};

struct DisplayHandlers {
  ObjectId display;
  std::array<HandlerSlot, events::kDisplayHandlerCount> slots;
};

struct DispatchOutcome;
// The sound library's answer to the dispatcher's first source: whether a music stream wanted
// data and it made a "FillMusicBuffer" call (CallFillMusicBuffer), and that call's error.
using MusicStreamSource = bool (*)(VMState* state, DispatchOutcome& outcome, ErrorCode& error);
// Told after every InstallEventHandler, so that producers of queued events (the sound library)
// make them only while a handler for them is installed.
using HandlersChangedHook = void (*)(VMState* state);
// The network library's part of the dispatcher: whether a network object had news and a
// handler was called for it (with that call's error).
using NetworkSource = bool (*)(VMState* state, DispatchOutcome& outcome, ErrorCode& error);
// The network library's sleep between passes of a wait for events: true when it slept
// (until a watched socket has news, a timer is due or something else woke the clock),
// false when no network object is watched.
using NetworkSleep = bool (*)(VMState* state);
// Virtual time: brings the sound that plays up to the clock (posting the events that became
// due) and says whether something still plays toward an event that a handler waits for.
using MediaProgressHook = bool (*)(VMState* state);

struct EventLibraryData : LibraryData {
  ~EventLibraryData() override;
  VMState* state = nullptr;
  std::unique_ptr<events::EventLoop> loop;
  ObjectList<TimerObject> intervals{kTypeInterval, ERR_FINDINTERVAL};
  ObjectList<TimerObject> timeouts{kTypeTimeout, ERR_FINDTIMEOUT};
  std::vector<DisplayHandlers> displayHandlers;
  std::array<HandlerSlot, events::kGlobalHandlerCount> globalHandlers;
  // The queued mouse entry whose button hit test is the dispatcher's next step.
  std::optional<events::InputEntry> buttonEntry;
  bool fpsSet = false;  // SetFPSLimit gave a limit of its own
  bool clipboardWatched = false;  // the window system was asked for clipboard changes
  MusicStreamSource musicStream = nullptr;  // set by the sound library
  HandlersChangedHook handlersChanged = nullptr;  // set by the sound library
  MediaProgressHook mediaProgress = nullptr;      // set by the sound library
  NetworkSource networkSource = nullptr;          // set by the network library
  NetworkSleep networkSleep = nullptr;            // set by the network library
};

EventLibraryData& EventData(VMState* state);
// The run's event loop (made on first use over the platform clock).
events::EventLoop& Events(VMState* state);

// The handler table of a display, made on first use.
DisplayHandlers& HandlersOf(EventLibraryData& data, ObjectId display);
// The display whose window this is, with its object id; null when none.
gfx::Display* DisplayOfWindow(VMState* state, WindowHandle window, ObjectId* id);
// Releases a slot's references.
void ClearSlot(VMState* state, HandlerSlot& slot);

// Window-to-display bookkeeping done at each wait round and by CheckEvent: the displays
// take in what the window thread reported, the window side learns which windows have a
// "CloseWindow" handler, and the tables of freed displays go.
void SyncDisplays(VMState* state);

// Pointer position in the display's logical pixels from client pixels.
void ClientToLogical(const gfx::Display& display, int32_t& x, int32_t& y);

// What one dispatch did, for the result table of WaitEvent and CheckEvent.
struct DispatchOutcome {
  bool triggered = false;
  std::string action;
  bool hasId = false;
  ObjectId id;
  int nresults = 0;  // the results table is on the stack top when > 0
  // A legacy label was taken: the instruction the command asks the VM to jump to.
  int labelJump = -1;
};

// Runs passes until one calls a handler or a whole pass finds nothing.
ErrorCode Dispatch(VMState* state, DispatchOutcome& outcome);
// Pushes the result table.
void PushDispatchResult(VMState* state, DispatchOutcome& outcome);

// The dispatcher's first source, a music stream that wants data, is the sound library's.
void SetMusicStreamSource(VMState* state, MusicStreamSource source);
void SetHandlersChangedHook(VMState* state, HandlersChangedHook hook);
void SetMediaProgressHook(VMState* state, MediaProgressHook hook);
// The dispatcher's network source and the sleep that watches the sockets.
void SetNetworkHooks(VMState* state, NetworkSource source, NetworkSleep sleep);

// One sleep of a wait that dispatches events, until something may have happened. False on
// virtual time when nothing can happen any more: no timer is due and no sound plays toward
// a handled event (which is stepped along with the clock meanwhile).
bool SleepForEvents(VMState* state);
// Calls the "FillMusicBuffer" handler with "id", "samples" and "count"; false when none is
// installed. Its results, if any, are left on the stack as for a dispatch.
bool CallFillMusicBuffer(VMState* state, ObjectId id, double samples, double count,
                         DispatchOutcome& outcome, ErrorCode& error);

// VWait's limiter: sleeps until a frame's time has passed since the last one.
ErrorCode RunFrameLimiter(VMState* state);

// Driver side: connect the loop to the run before the script thread starts (the window
// system when one is started, scripted input, the record file, the quit request), and
// disconnect it after the script has ended. The message is the reason a start failed.
bool StartEventLoop(VMState* state, events::EventLoopStart start, std::string& message);
void StopEventLoop(VMState* state);

ErrorCode InitEventLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
