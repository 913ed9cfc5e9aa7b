/*
 * Turns one run's settings into a working set of event queues, timers and clock. The constructor
 * points every wake-up source at the inner clock's Wake: window input, fired timers, media and
 * ports. Start records input when asked, turns each scripted input line into a timer action at its
 * time, registers the window sink, starts the timer thread unless time is virtual, and installs
 * the loop's clock. Stop undoes each of these steps. Deliver runs as the timer action: it turns a
 * scripted line into a window event and, on virtual time, holds the clock until the window thread
 * has passed the event on.
 */
#include "events/event_loop.h"

#include <chrono>
#include <thread>

namespace tembrovia::events {

// The pointer position is filled in first, so button, wheel and key events carry where the pointer
// is now; only a move replaces it with the line's own coordinates.
WindowEvent ScriptedWindowEvent(const ScriptedInput& input, int32_t pointerX, int32_t pointerY) {
  WindowEvent event;
  event.x = pointerX;
  event.y = pointerY;
  switch (input.kind) {
    case ScriptedInputKind::kMove:
      event.kind = WindowEventKind::kPointerMove;
      event.x = input.x;
      event.y = input.y;
      break;
    case ScriptedInputKind::kButton:
      event.kind = WindowEventKind::kButton;
      event.button = input.button;
      event.pressed = input.pressed;
      break;
    case ScriptedInputKind::kWheel:
      event.kind = WindowEventKind::kWheel;
      event.wheel = input.wheel;
      break;
    case ScriptedInputKind::kKey:
      event.kind = WindowEventKind::kKey;
      event.key = input.key;
      event.pressed = input.pressed;
      break;
    case ScriptedInputKind::kClose: event.kind = WindowEventKind::kCloseRequest; break;
    case ScriptedInputKind::kActivate: event.kind = WindowEventKind::kActivated; break;
    case ScriptedInputKind::kDeactivate: event.kind = WindowEventKind::kDeactivated; break;
    case ScriptedInputKind::kDrop:
      event.kind = WindowEventKind::kDropFile;
      event.text = input.names;
      break;
    case ScriptedInputKind::kClipboard: event.kind = WindowEventKind::kClipboardChange; break;
    default:
      // Joysticks are read elsewhere; nothing for the window.
      event.kind = WindowEventKind::kExposed;
      break;
  }
  return event;
}

// The members are built in declaration order: timers_ uses the inner clock, clock_ wraps both, and
// input_ posts into queue_, which is already built at that point.
EventLoop::EventLoop(Clock& clock)
    : inner_(clock),
      timers_(clock),
      clock_(clock, timers_),
      input_(queue_, WindowInput::Callbacks{
                         [this] {
                           if (requestQuit_) requestQuit_();
                         },
                         [this] { Wake(); }, [this] { return inner_.PeekUs(); },
                         [this] {
                           if (displayChanged_) displayChanged_();
                         }}) {
  timers_.SetOnFired([this] { Wake(); });
  media_.SetWake([this] { Wake(); });
  ports_.SetWake([this] { Wake(); });
}

EventLoop::~EventLoop() { Stop(); }

void EventLoop::Wake() { inner_.Wake(); }

bool EventLoop::Start(EventLoopStart start, std::string& error) {
  // Starting again first tears down the previous run, so the sink, timer thread and installed
  // clock are never connected twice.
  Stop();
  start_ = std::move(start);
  requestQuit_ = start_.requestQuit;
  displayChanged_ = start_.displayChanged;
  // Each scripted time and the recorder are measured from this one origin, so an entry at 250 ms
  // falls due 250000 µs after it.
  const int64_t origin = inner_.PeekUs();
  if (!start_.recordPath.empty()) {
    if (!recorder_.Open(start_.recordPath, origin)) {
      error = recorder_.error();
      return false;
    }
    input_.SetRecorder(&recorder_);
  }
  for (const ScriptedInput& line : start_.scriptedInput) {
    // The line is captured by value, so the action does not depend on start_.scriptedInput staying
    // unchanged.
    const int64_t due = SaturatingAdd(origin, MillisecondsToUs(line.timeMs));
    // The serial is known only once added: the action looks it up through a shared cell.
    auto serial = std::make_shared<TimerSerial>(0);
    *serial = timers_.AddAction(due, [this, line, serial] { Deliver(line, *serial); });
  }
  if (start_.windows) start_.windows->AddEventSink(&input_);
  // With virtual time there is no thread; timers fire only through FireDueNow or the clock's
  // waits.
  if (!start_.virtualTime) timers_.StartThread();
  if (start_.installClock) {
    SetPlatformClock(&clock_);
    clockInstalled_ = true;
  }
  started_ = true;
  return true;
}

void EventLoop::Stop() {
  if (!started_) return;
  timers_.StopThread();
  if (start_.windows) start_.windows->RemoveEventSink(&input_);
  // The inner clock is put back only if Start installed the loop's clock.
  if (clockInstalled_) SetPlatformClock(&inner_);
  clockInstalled_ = false;
  input_.SetRecorder(nullptr);
  recorder_.Close();
  ports_.Close();
  started_ = false;
}

void EventLoop::Deliver(const ScriptedInput& line, TimerSerial serial) {
  // Joystick lines never become window events and go only to the joystick callback; with no
  // callback they are dropped.
  if (line.kind == ScriptedInputKind::kJoyAxis || line.kind == ScriptedInputKind::kJoyButton) {
    if (start_.joystickInput) start_.joystickInput(line);
    return;
  }
  const WindowHandle target = input_.TargetWindow();
  const WindowInputState state = input_.Snapshot(target);
  WindowEvent event = ScriptedWindowEvent(line, state.pointerX, state.pointerY);
  // Covers every kind that ScriptedWindowEvent does not map, so nothing is delivered for them.
  if (event.kind == WindowEventKind::kExposed) return;
  event.window = target;
  // A negative time marks scripted input, so that its delivery can be awaited.
  event.timeUs = -static_cast<int64_t>(serial);
  if (!start_.windows) {
    // With no window system, the event is translated right here on the thread that fired the
    // timer.
    input_.OnWindowEvent(event);
    return;
  }
  start_.windows->InjectEvent(event);
  if (!start_.virtualTime) return;
  // Virtual time stands still until the window thread has handed the event on, so that the
  // script sees it at the time the file gives. A window thread that does not pump for two
  // seconds is not waited for any longer.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // LastScriptedSerial rises as the window side hands on scripted events; the wait ends when it
  // reaches this line's serial or the two seconds run out.
  while (input_.LastScriptedSerial() < serial && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

bool EventLoop::Wait(int64_t deadlineUs) { return clock_.WaitUntilUs(deadlineUs); }

// Without a timer thread, kNeverUs from NextDueUs means no timer or scripted action remains.
bool EventLoop::idle() const { return !timers_.threaded() && timers_.NextDueUs() == kNeverUs; }

bool EventLoop::inputExhausted() const { return !timers_.threaded() && !timers_.ActionsPending(); }

void EventLoop::FireDueNow() {
  if (!timers_.threaded()) timers_.FireDue(inner_.PeekUs(), false);
}

}  // namespace tembrovia::events
