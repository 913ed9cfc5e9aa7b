// One run's event machinery, tied together: the EventQueue with the window-side translation
// (a WindowEventSink), the MediaEventQueue, the timer queue with the clock every wait goes
// through, the user-message port, the dispatcher's walk and the frame limiter.
//
// Threads and locks. The window thread runs WindowInput::OnWindowEvent (window-input lock,
// then the EventQueue lock). The timer thread (real time) fires timers under the timer lock
// and then wakes the script through the clock, holding nothing. The port's reader thread
// queues messages under the port lock. The script thread takes each of these locks alone
// and never waits for another thread while holding one. Order where two are held: the
// display-list lock, the window-input lock, the EventQueue lock; the audio channel lock,
// the MediaEventQueue lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "events/dispatcher.h"
#include "events/event_queue.h"
#include "events/frame_limiter.h"
#include "events/input_recorder.h"
#include "events/media_event_queue.h"
#include "events/timer_clock.h"
#include "events/timer_queue.h"
#include "events/user_ports.h"
#include "events/window_input.h"
#include "platform/clock.h"
#include "platform/input_script.h"
#include "platform/window_system.h"

namespace tembrovia::events {

struct EventLoopStart {
  // The window system whose events come in (its window thread pumps it); null: none, and
  // scripted input goes straight to the translation.
  WindowSystem* windows = nullptr;
  // Virtual time: no timer thread; waits step the clock from one due timer to the next.
  bool virtualTime = false;
  // Put the loop's clock in place of the platform clock while it runs.
  bool installClock = true;
  std::function<void()> requestQuit;
  // A window moved, changed size, focus or minimised state: the script thread is to take the
  // display's new state in before its next line (the line hook's display sync).
  std::function<void()> displayChanged;
  std::vector<ScriptedInput> scriptedInput;  // TEMBROVIA_INPUT
  // Scripted joystick lines go here at their times (they are no window input).
  std::function<void(const ScriptedInput&)> joystickInput;
  std::string recordPath;                    // TEMBROVIA_RECORD ("" for none)
};

class EventLoop {
 public:
  // clock: the clock under the timer queue (the platform clock).
  explicit EventLoop(Clock& clock);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Connects the loop to the run; false with a message in error when the record file cannot
  // be written.
  bool Start(EventLoopStart start, std::string& error);
  // Disconnects everything Start connected (timer thread, sink, clock, port).
  void Stop();
  bool started() const { return started_; }
  // Started on virtual time: waits step the clock instead of sleeping.
  bool virtualTime() const { return started_ && start_.virtualTime; }

  TimerClock& clock() { return clock_; }
  TimerQueue& timers() { return timers_; }
  EventQueue& queue() { return queue_; }
  MediaEventQueue& media() { return media_; }
  WindowInput& input() { return input_; }
  UserPorts& ports() { return ports_; }
  Dispatcher& dispatcher() { return dispatcher_; }
  FrameLimiter& limiter() { return limiter_; }

  // Stale input: entries older than this are dropped before queued input is dispatched.
  int64_t eventTimeoutUs = 1500000;

  // The script side waits for something to do until deadlineUs. With virtual time and
  // nothing ever due it returns false at once (idle() is then true).
  bool Wait(int64_t deadlineUs);
  // The same for a wait that the script's own timers do not end (TimerClock's
  // WaitPastTimersUntilUs): Wait, the key and mouse waits.
  bool WaitPastTimers(int64_t deadlineUs) { return clock_.WaitPastTimersUntilUs(deadlineUs); }
  // Virtual time only: nothing is due and no scripted input is left.
  bool idle() const;
  // Virtual time only: no scripted input is left, so only the script's own timers can still
  // fire. A wait that they do not end (Wait, the key and mouse waits) would never end.
  bool inputExhausted() const;
  // Fires the timers due now (virtual time; the timer thread does it in real time).
  void FireDueNow();

 private:
  void Deliver(const ScriptedInput& input, TimerSerial serial);
  void Wake();

  Clock& inner_;
  TimerQueue timers_;
  TimerClock clock_;
  EventQueue queue_;
  MediaEventQueue media_;
  WindowInput input_;
  UserPorts ports_;
  Dispatcher dispatcher_;
  FrameLimiter limiter_;
  InputRecorder recorder_;
  EventLoopStart start_;
  bool started_ = false;
  bool clockInstalled_ = false;
  std::function<void()> requestQuit_;
  std::function<void()> displayChanged_;
};

// The window event a line of scripted input stands for (window kNoWindow: the focused one).
WindowEvent ScriptedWindowEvent(const ScriptedInput& input, int32_t pointerX, int32_t pointerY);

}  // namespace tembrovia::events
