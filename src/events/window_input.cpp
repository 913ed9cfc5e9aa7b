/*
 * Turns window-system events into EventQueue entries and keeps each window's input state, creating
 * a window's Part the first time it is addressed. OnWindowEvent picks the target window, records
 * the event, translates it through Translate and TranslateKey and posts the entries, all under
 * lock_. Afterwards, outside the lock, it calls requestQuit, displayChanged and wake as needed.
 * Translate returns true when an event meets a break condition. The script-side methods read or
 * change the same parts_ map and focused_ under the same lock.
 */
#include "events/window_input.h"

#include "events/input_recorder.h"
#include "platform/key_names.h"

namespace tembrovia::events {
namespace {

// Either side's bit counts: right Shift alone still shifts letters.
constexpr uint32_t kShift = kModLeftShift | kModRightShift;
constexpr uint32_t kControl = kModLeftControl | kModRightControl;

// One queue entry stamped with the engine time and the event's window; a, b and c carry
// kind-specific values such as coordinates, size, pressed flag or key code.
InputEntry Entry(uint32_t kind, const WindowEvent& event, int64_t now, int32_t a = 0,
                 int32_t b = 0, int32_t c = 0) {
  InputEntry entry;
  entry.kind = kind;
  entry.a = a;
  entry.b = b;
  entry.c = c;
  entry.timeUs = now;
  entry.window = event.window;
  return entry;
}

// 0 for any other button; Translate drops those events.
uint32_t ButtonKind(PointerButton button) {
  switch (button) {
    case PointerButton::kLeft: return kInputLeftButton;
    case PointerButton::kRight: return kInputRightButton;
    case PointerButton::kMiddle: return kInputMiddleButton;
    default: return 0;
  }
}

// Every held key counts as released.
void ReleaseKeys(WindowInputState& state) {
  // A release is counted for each held key, so press and release counts stay paired when keys are
  // dropped without their up events.
  for (size_t code = 0; code < kKeyStates; ++code) {
    if (state.keys[code]) ++state.keyReleases[code];
  }
  state.keys.fill(0);
}

}  // namespace

uint32_t ShiftedKeyCode(uint32_t hostCode, uint32_t modifiers) {
  // Only ASCII a-z change: with either Shift, 'q' becomes 'Q'; digits and punctuation keep the
  // host code.
  if ((modifiers & kShift) && hostCode >= 'a' && hostCode <= 'z') return hostCode - 'a' + 'A';
  return hostCode;
}

WindowInput::WindowInput(EventQueue& queue, Callbacks callbacks)
    : queue_(queue), callbacks_(std::move(callbacks)) {}

void WindowInput::SetRecorder(InputRecorder* recorder) {
  // OnWindowEvent reads recorder_ under the same lock.
  std::lock_guard guard(lock_);
  recorder_ = recorder;
}

bool WindowInput::TranslateKey(Part& part, const WindowEvent& event, int64_t now,
                               std::vector<InputEntry>& out) {
  WindowInputState& state = part.state;
  // Qualifiers only change the qualifier state; nothing is queued for them.
  if (event.key & kKeyQualifierFlag) {
    // With the flag removed, the remaining bits are the KeyModifier bit to set or clear in the
    // kept state.
    const uint32_t bit = event.key & ~kKeyQualifierFlag;
    state.modifiers = event.pressed ? (state.modifiers | bit) : (state.modifiers & ~bit);
    return false;
  }
  // Hosts report the qualifiers with each key; scripted keys rely on the qualifier keys seen.
  const uint32_t modifiers = event.modifiers | state.modifiers;
  if (event.key == 0) return false;
  uint32_t code = ShiftedKeyCode(event.key, modifiers);
  if (event.pressed) {
    // With right Alt held, Ctrl+C passes as an ordinary key. Otherwise it is swallowed: nothing is
    // queued or counted, and it quits only when ctrlCQuit is set.
    if ((modifiers & kControl) && !(modifiers & kModRightAlt) &&
        (event.key == 'c' || event.key == 'C')) {
      // Ctrl+C is the break key, not input.
      return ctrlCQuit.load();
    }
    // Shift+a stores 'A' under 'a'; if Shift comes up first, the later release of 'a' still
    // reports 'A' and clears keys['A'].
    part.downCodes[event.key] = code;
  } else {
    // A release with no recorded press, e.g. after deactivation cleared downCodes, keeps the code
    // under the current qualifiers.
    auto down = part.downCodes.find(event.key);
    if (down != part.downCodes.end()) {
      code = down->second;
      part.downCodes.erase(down);
    }
  }
  // Codes of kKeyStates or more are queued but have no state slot. Counting only on a change makes
  // repeated presses without a release count once.
  if (code < kKeyStates) {
    if (event.pressed && !state.keys[code]) ++state.keyPresses[code];
    if (!event.pressed && state.keys[code]) ++state.keyReleases[code];
    state.keys[code] = event.pressed ? 1 : 0;
  }
  out.push_back(Entry(kInputKey, event, now, event.pressed ? 1 : 0, 0, static_cast<int32_t>(code)));
  // The Escape entry is queued either way; it quits only when pressed and escapeQuit is set.
  return event.pressed && code == kKeyEsc && escapeQuit.load();
}

bool WindowInput::Translate(Part& part, const WindowEvent& event, int64_t now,
                            std::vector<InputEntry>& out) {
  WindowInputState& state = part.state;
  switch (event.kind) {
    case WindowEventKind::kCloseRequest:
      // closing stays set; the request quits only when the display has no close handler.
      state.closing = true;
      out.push_back(Entry(kInputClose, event, now));
      return !part.options.hasCloseHandler;
    case WindowEventKind::kMoved:
      out.push_back(Entry(kInputMoved, event, now, event.x, event.y));
      return false;
    case WindowEventKind::kResized:
      if (part.options.queueSizes) {
        out.push_back(Entry(kInputResized, event, now, event.width, event.height));
      }
      return false;
    case WindowEventKind::kActivated:
      // Only activation changes focused_; deactivation leaves it, so events without a window still
      // go to the last active one.
      focused_ = event.window;
      out.push_back(Entry(kInputActive, event, now));
      return false;
    case WindowEventKind::kDeactivated:
      // Every held key is released and counted, its press code dropped and the qualifier state
      // cleared, so no key stays down while the window is inactive.
      ReleaseKeys(state);
      part.downCodes.clear();
      state.modifiers = 0;
      out.push_back(Entry(kInputInactive, event, now));
      return false;
    case WindowEventKind::kMinimised:
      out.push_back(Entry(kInputMinimised, event, now));
      return false;
    case WindowEventKind::kRestored:
      out.push_back(Entry(kInputRestored, event, now));
      return false;
    case WindowEventKind::kPointerMove:
      // Nothing is queued; the script reads position and the moved flag through Snapshot and
      // clears the flag with ClearMoved.
      state.pointerX = event.x;
      state.pointerY = event.y;
      state.moved = true;
      state.movedUs = now;
      return false;
    case WindowEventKind::kButton: {
      const uint32_t kind = ButtonKind(event.button);
      if (kind == 0) return false;
      state.pointerX = event.x;
      state.pointerY = event.y;
      // held is the button's own flag, compared before it is updated so the counts change only on
      // a transition.
      bool& held = kind == kInputLeftButton ? state.left
                   : kind == kInputRightButton ? state.right
                                               : state.middle;
      // Index 0, 1, 2 for left, right, middle, the order of presses and releases.
      const size_t index = kind == kInputLeftButton ? 0 : kind == kInputRightButton ? 1 : 2;
      if (event.pressed && !held) ++state.presses[index];
      if (!event.pressed && held) ++state.releases[index];
      held = event.pressed;
      out.push_back(Entry(kind, event, now, event.x, event.y, event.pressed ? 1 : 0));
      return kind == kInputLeftButton && event.pressed && leftMouseQuit.load();
    }
    case WindowEventKind::kWheel:
      // Only the direction is queued, not the amount; a zero delta queues nothing.
      if (event.wheel == 0) return false;
      out.push_back(Entry(event.wheel > 0 ? kInputWheelUp : kInputWheelDown, event, now, event.x,
                          event.y));
      return false;
    case WindowEventKind::kKey:
      return TranslateKey(part, event, now, out);
    case WindowEventKind::kDropFile: {
      // Only a window that asked for drops gets them (a host may not refuse them itself).
      if (!part.options.acceptDrops || event.text.empty()) return false;
      InputEntry entry = Entry(kInputDropFiles, event, now, event.x, event.y);
      entry.data = event.text;
      // The text ends in two NULs: a single name "a.txt" gives data "a.txt\0\0".
      entry.data.push_back('\0');
      entry.data.push_back('\0');
      out.push_back(std::move(entry));
      return false;
    }
    case WindowEventKind::kModeSwitch:
      if (!part.options.modeSwitch) return false;
      out.push_back(Entry(kInputModeSwitch, event, now));
      return false;
    default:
      return false;
  }
}

void WindowInput::OnWindowEvent(const WindowEvent& original) {
  WindowEvent event = original;
  uint64_t scripted = 0;
  // A negative stamp marks scripted input: -5 gives serial 5.
  if (event.timeUs < 0) scripted = static_cast<uint64_t>(-event.timeUs);
  // Without an engine clock the event's own stamp is used, negative for scripted input.
  const int64_t now = callbacks_.nowUs ? callbacks_.nowUs() : event.timeUs;
  std::vector<InputEntry> entries;
  bool quit = false;
  {
    std::lock_guard guard(lock_);
    // An event without a window goes to the focused window, else the lowest known handle; with no
    // windows it is recorded but translated only if it is a clipboard change.
    if (event.window == kNoWindow) event.window = focused_ != kNoWindow ? focused_
                                                  : parts_.empty() ? kNoWindow
                                                                   : parts_.begin()->first;
    if (recorder_) recorder_->Record(event, now);
    if (event.kind == WindowEventKind::kClipboardChange) {
      // The clipboard belongs to no window: every window watching it hears of the change.
      for (auto& [window, part] : parts_) {
        if (!part.options.watchClipboard) continue;
        InputEntry entry;
        entry.kind = kInputClipboard;
        entry.timeUs = now;
        entry.window = window;
        entries.push_back(std::move(entry));
      }
    } else if (event.window != kNoWindow) {
      // operator[] creates a default Part for a window not seen before.
      quit = Translate(parts_[event.window], event, now, entries);
    }
    // Posting while holding lock_ keeps the queue in the order events were translated; the serial
    // is stored after the entries are posted.
    for (InputEntry& entry : entries) queue_.Post(std::move(entry));
    if (scripted) lastScripted_.store(scripted);
  }
  // Callbacks run after the lock is released, so they can call methods that take lock_ without
  // deadlocking on the non-recursive mutex.
  if (quit && callbacks_.requestQuit) callbacks_.requestQuit();
  switch (event.kind) {
    case WindowEventKind::kMoved:
    case WindowEventKind::kResized:
    case WindowEventKind::kActivated:
    case WindowEventKind::kDeactivated:
    case WindowEventKind::kMinimised:
    case WindowEventKind::kRestored:
      if (callbacks_.displayChanged) callbacks_.displayChanged();
      break;
    default: break;
  }
  // Pointer moves and scripted events wake the script even though they queue nothing.
  if ((quit || !entries.empty() || event.kind == WindowEventKind::kPointerMove || scripted) &&
      callbacks_.wake) {
    callbacks_.wake();
  }
}

WindowOptions WindowInput::SetOptions(WindowHandle window, const WindowOptions& options) {
  // kNoWindow never gets a Part; default options are returned for it.
  if (window == kNoWindow) return {};
  std::lock_guard guard(lock_);
  WindowOptions& stored = parts_[window].options;
  const WindowOptions before = stored;
  stored = options;
  return before;
}

void WindowInput::ForgetWindow(WindowHandle window) {
  std::lock_guard guard(lock_);
  // Drops state, options and press codes; a later event for the handle starts afresh.
  parts_.erase(window);
  if (focused_ == window) focused_ = kNoWindow;
}

WindowInputState WindowInput::Snapshot(WindowHandle window) {
  std::lock_guard guard(lock_);
  auto found = parts_.find(window);
  // A copy, so the caller reads it without the lock; an unknown window gives a default state.
  return found == parts_.end() ? WindowInputState{} : found->second.state;
}

void WindowInput::ClearMoved(WindowHandle window) {
  std::lock_guard guard(lock_);
  auto found = parts_.find(window);
  if (found != parts_.end()) found->second.state.moved = false;
}

void WindowInput::ResetKeyStates(WindowHandle window) {
  std::lock_guard guard(lock_);
  auto found = parts_.find(window);
  if (found == parts_.end()) return;
  // Held keys count as released, as on deactivation, but qualifiers are kept.
  ReleaseKeys(found->second.state);
  found->second.downCodes.clear();
}

WindowHandle WindowInput::TargetWindow() {
  std::lock_guard guard(lock_);
  // The same choice OnWindowEvent makes for an event without a window.
  if (focused_ != kNoWindow) return focused_;
  return parts_.empty() ? kNoWindow : parts_.begin()->first;
}

}  // namespace tembrovia::events
