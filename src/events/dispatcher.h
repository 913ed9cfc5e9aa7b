// The dispatcher's walk over its sources, in their fixed order, resumable: a pass stops at
// the first source that called a handler, and the next pass continues after it, so one busy
// source cannot starve the ones after it. Within the fired timers the walk also remembers
// the last timer it delivered (by serial number: a timer freed meanwhile is simply passed).
// What each source does is the caller's: TrySource returns true when it called a handler.
#pragma once

#include <cstdint>
#include <functional>

#include "events/timer_queue.h"

namespace tembrovia::events {

enum class Source : uint8_t {
  kMusicStream,    // a music stream waiting for data
  kTimers,         // fired timeouts and intervals
  kMedia,          // the MediaEventQueue
  kPointerMoves,   // "OnMouseMove" per display
  kNetwork,        // network polls
  kUserMessages,   // one queued user message
  kLegacyLabels,   // legacy button and key labels
  kInputQueue,     // the EventQueue, entry by entry
  kButtonHits,     // the queued entry's button hit test (next step of the same entry)
  kPointerOver,    // pointer-over tests of buttons
  kCount
};

class Dispatcher {
 public:
  // One pass from where the last one stopped; true when a handler was called. A pass that
  // resumed part way and found nothing runs once more from the start.
  bool RunPass(const std::function<bool(Source)>& trySource);
  // Forgets the position (BreakEventHandler).
  void Reset();

  // The timer walk's position, for the timer source.
  TimerSerial timerPosition() const { return timerPosition_; }
  void set_timerPosition(TimerSerial serial) { timerPosition_ = serial; }

  // Whether a handler is running (WaitEvent and CheckEvent are refused inside one).
  int nesting = 0;

 private:
  bool Walk(int start, const std::function<bool(Source)>& trySource);

  int resume_ = 0;  // the source to continue with
  TimerSerial timerPosition_ = 0;
};

}  // namespace tembrovia::events
