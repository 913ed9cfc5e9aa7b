/*
 * Drives a WindowInput through OnWindowEvent and checks three results: the entries it adds to a
 * shared EventQueue, the per-window state that Snapshot returns, and how often its four callbacks
 * run. The fixture owns the queue, counters for quits, wakes and display changes, and a fake clock
 * now_ that supplies entry times. The fixture builds input_ after all of these, since its lambdas
 * capture this and read them. Tests send events stamped with kWindow through Send or Key, then
 * take the entries in order with Next, or read the queue directly when a test expects no entry.
 */
#include "events/window_input.h"

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace tembrovia::events {
namespace {

// The handle that Send stamps on every event; tests that need other windows use 3 and 9 and call
// OnWindowEvent themselves.
constexpr WindowHandle kWindow = 7;

class WindowInputTest : public ::testing::Test {
 protected:
  // The four lambdas count quits and wakes, return now_ as the clock, and count display changes.
  // input_ is declared after queue_ and the counters, so member order ensures these exist when its
  // constructor runs.
  WindowInputTest()
      : input_(queue_, {[this] { ++quits_; }, [this] { ++wakes_; }, [this] { return now_; },
                        [this] { ++displayChanges_; }}) {
    // Registers kWindow with default options; tests that need a close handler, drops, clipboard
    // watching or no size entries call SetOptions again.
    input_.SetOptions(kWindow, {});
  }

  // Overwrites event.window, so a window set by the caller is lost; tests aimed at another window
  // bypass Send.
  void Send(WindowEvent event) {
    event.window = kWindow;
    input_.OnWindowEvent(event);
  }
  // Modifiers default to 0, so a plain call is an unshifted, uncontrolled key.
  void Key(uint32_t key, bool pressed, uint32_t modifiers = 0) {
    WindowEvent event;
    event.kind = WindowEventKind::kKey;
    event.key = key;
    event.pressed = pressed;
    event.modifiers = modifiers;
    Send(event);
  }
  // On an empty queue the expectation fails but a default entry is still returned, so the caller's
  // checks report mismatches instead of crashing.
  InputEntry Next() {
    std::optional<InputEntry> entry = queue_.TakeFirst();
    EXPECT_TRUE(entry.has_value());
    return entry.value_or(InputEntry{});
  }

  EventQueue queue_;
  int quits_ = 0;
  int wakes_ = 0;
  int displayChanges_ = 0;
  // The clock's value, so every entry's timeUs is 5000 unless a test changes now_ before sending.
  int64_t now_ = 5000;
  WindowInput input_;
};

// Each entry's kind depends on the button, a and b carry the window coordinates 12 and 34, and c
// is 1 for a press and 0 for a release. The wheel event has no coordinates and is checked by kind
// only.
TEST_F(WindowInputTest, ButtonsAndWheelBecomeEntriesWithWindowCoordinates) {
  struct Case {
    PointerButton button;
    bool pressed;
    uint32_t kind;
  } cases[] = {{PointerButton::kLeft, true, kInputLeftButton},
               {PointerButton::kRight, false, kInputRightButton},
               {PointerButton::kMiddle, true, kInputMiddleButton}};
  for (const Case& c : cases) {
    WindowEvent event;
    event.kind = WindowEventKind::kButton;
    event.button = c.button;
    event.pressed = c.pressed;
    event.x = 12;
    event.y = 34;
    Send(event);
    const InputEntry entry = Next();
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.a, 12);
    EXPECT_EQ(entry.b, 34);
    EXPECT_EQ(entry.c, c.pressed ? 1 : 0);
    EXPECT_EQ(entry.timeUs, 5000);
    EXPECT_EQ(entry.window, kWindow);
  }
  WindowEvent wheel;
  wheel.kind = WindowEventKind::kWheel;
  wheel.wheel = -2;
  Send(wheel);
  EXPECT_EQ(Next().kind, kInputWheelDown);
  // The snapshot keeps the last state of each button: middle was last pressed and right last
  // released.
  EXPECT_TRUE(input_.Snapshot(kWindow).middle);
  EXPECT_FALSE(input_.Snapshot(kWindow).right);
}

// The release carries no shift, so it would map to 'a'. It still reports 'A' with a = 0 and clears
// keys['A'], which shows a release is matched to the code its press stored.
TEST_F(WindowInputTest, KeyReleasedUnderAnotherShiftStateReleasesThePressedCode) {
  Key('a', true, kModLeftShift);
  EXPECT_EQ(Next().c, 'A');
  EXPECT_EQ(input_.Snapshot(kWindow).keys['A'], 1);
  Key('a', false);  // Shift let go first
  const InputEntry up = Next();
  EXPECT_EQ(up.c, 'A');
  EXPECT_EQ(up.a, 0);
  EXPECT_EQ(input_.Snapshot(kWindow).keys['A'], 0);
  EXPECT_EQ(input_.Snapshot(kWindow).keys['a'], 0);
}

TEST_F(WindowInputTest, OnlyCodesInsideTheKeyStateArrayAreStored) {
  Key(kKeyF13 + 3, true);  // 290: inside
  EXPECT_EQ(input_.Snapshot(kWindow).keys[290], 1);
  Key(0x80010000u, true);  // a qualifier: no entry, no key state, a qualifier bit
  EXPECT_EQ(input_.Snapshot(kWindow).modifiers, uint32_t{kModLeftShift});
  Key(0x1234, true);  // beyond the array: queued, not stored
  // The entries come out in send order, and the qualifier added nothing between them; the empty
  // queue afterwards proves there were exactly two.
  EXPECT_EQ(Next().c, 290);
  EXPECT_EQ(Next().c, 0x1234);
  EXPECT_EQ(queue_.Count(), 0u);
}

// Each quit condition comes from a public flag. Ctrl+C quits by default with either control key
// and swallows the key. Escape and a left click quit only once escapeQuit or leftMouseQuit is set.
// Presses that don't quit are queued but never taken, since only quits_ is checked.
TEST_F(WindowInputTest, BreakConditions) {
  Key('c', true, kModLeftControl);  // Ctrl+C: quit (on by default), nothing queued
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(queue_.Count(), 0u);
  input_.ctrlCQuit = false;
  Key('c', true, kModRightControl);
  EXPECT_EQ(quits_, 1);
  Key(kKeyEsc, true);  // Escape: queued; quits only with EscapeQuit
  EXPECT_EQ(quits_, 1);
  input_.escapeQuit = true;
  Key(kKeyEsc, true);
  EXPECT_EQ(quits_, 2);
  WindowEvent click;
  click.kind = WindowEventKind::kButton;
  click.button = PointerButton::kLeft;
  click.pressed = true;
  Send(click);
  EXPECT_EQ(quits_, 2);
  input_.leftMouseQuit = true;
  Send(click);
  EXPECT_EQ(quits_, 3);
}

// Without a close handler the request quits at once. With one, it is queued as kInputClose and
// marks the snapshot as closing, and quits_ stays at 1.
TEST_F(WindowInputTest, CloseRequestQuitsOnlyWithoutAHandler) {
  WindowEvent close;
  close.kind = WindowEventKind::kCloseRequest;
  Send(close);
  EXPECT_EQ(quits_, 1);
  input_.SetOptions(kWindow, {.hasCloseHandler = true, .queueSizes = true});
  // Empties the queue so that Next sees only what the second request queued.
  queue_.Clear();
  Send(close);
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(Next().kind, kInputClose);
  EXPECT_TRUE(input_.Snapshot(kWindow).closing);
}

// A key is held first so the focus loss in the loop can be seen to clear it. Clear drops its entry
// so that each Next in the loop returns a window-state entry.
TEST_F(WindowInputTest, WindowStateEvents) {
  Key('x', true);
  queue_.Clear();
  struct Case {
    WindowEventKind event;
    uint32_t kind;
  } cases[] = {{WindowEventKind::kMoved, kInputMoved},       {WindowEventKind::kResized, kInputResized},
               {WindowEventKind::kActivated, kInputActive},  {WindowEventKind::kDeactivated, kInputInactive},
               {WindowEventKind::kMinimised, kInputMinimised}, {WindowEventKind::kRestored, kInputRestored},
               {WindowEventKind::kModeSwitch, kInputModeSwitch}};
  for (const Case& c : cases) {
    WindowEvent event;
    event.kind = c.event;
    Send(event);
    EXPECT_EQ(Next().kind, c.kind);
  }
  // Losing the focus forgets the keys held.
  EXPECT_EQ(input_.Snapshot(kWindow).keys['x'], 0);
  // A display that scales itself gets no size entries.
  input_.SetOptions(kWindow, {.hasCloseHandler = false, .queueSizes = false});
  WindowEvent size;
  size.kind = WindowEventKind::kResized;
  // With queueSizes false the resize adds no entry; the count check below covers this.
  Send(size);
  EXPECT_EQ(queue_.Count(), 0u);
  // Moves, sizes, focus and minimising ask for the display sync; a key does not.
  EXPECT_EQ(displayChanges_, 7);
  Key('x', true);
  // The key press leaves the display-change count where the window events left it.
  EXPECT_EQ(displayChanges_, 7);
  queue_.Clear();
  // A "nomodeswitch" display ignores Alt+Enter.
  input_.SetOptions(kWindow, {.modeSwitch = false});
  WindowEvent modeSwitch;
  modeSwitch.kind = WindowEventKind::kModeSwitch;
  Send(modeSwitch);
  // With modeSwitch off in the options, a mode-switch event queues nothing.
  EXPECT_EQ(queue_.Count(), 0u);
}

// Dropped files reach a window whose display has an "OnDropFile" handler, as one entry at
// the drop point with every name; a clipboard change reaches every window that watches the
// clipboard, whichever has the focus.
TEST_F(WindowInputTest, DropsAndClipboardChangesOnlyWhereAskedFor) {
  // A second registered window with default options, used to show that clipboard changes reach
  // every watcher and not only the focused one.
  constexpr WindowHandle kOther = 9;
  input_.SetOptions(kOther, {});
  WindowEvent drop;
  drop.kind = WindowEventKind::kDropFile;
  // Names are separated by a NUL. The explicit length of 19 keeps the embedded NUL that a C-string
  // constructor would stop at.
  drop.text = std::string("/tmp/x.png\0/tmp/y z", 19);
  drop.x = 5;
  drop.y = 6;
  Send(drop);
  WindowEvent clipboard;
  clipboard.kind = WindowEventKind::kClipboardChange;
  // The clipboard event carries no window of its own.
  input_.OnWindowEvent(clipboard);
  // Before either window opts in, neither the drop nor the clipboard change queues anything.
  EXPECT_EQ(queue_.Count(), 0u);

  // SetOptions returns the options it replaces, so before shows the default of no drops.
  const WindowOptions before = input_.SetOptions(kWindow, {.acceptDrops = true});
  EXPECT_FALSE(before.acceptDrops);
  input_.SetOptions(kOther, {.watchClipboard = true});
  Send(drop);
  InputEntry entry = Next();
  EXPECT_EQ(entry.kind, kInputDropFiles);
  EXPECT_EQ(entry.window, kWindow);
  EXPECT_EQ(entry.a, 5);
  EXPECT_EQ(entry.b, 6);
  // The entry's data is the 19 bytes of names plus two closing NULs, 21 in all.
  EXPECT_EQ(entry.data, std::string("/tmp/x.png\0/tmp/y z\0\0", 21));
  // An empty drop is nothing.
  drop.text.clear();
  Send(drop);
  EXPECT_EQ(queue_.Count(), 0u);

  // kWindow now watches the clipboard too, so one change should give one entry per watcher and run
  // the wake callback.
  input_.SetOptions(kWindow, {.acceptDrops = true, .watchClipboard = true});
  const int wakes = wakes_;
  input_.OnWindowEvent(clipboard);
  EXPECT_GT(wakes_, wakes);
  std::vector<WindowHandle> told;
  while (std::optional<InputEntry> next = queue_.TakeFirst()) {
    EXPECT_EQ(next->kind, kInputClipboard);
    told.push_back(next->window);
  }
  // One entry per watching window, kWindow first and kOther second.
  EXPECT_EQ(told, (std::vector<WindowHandle>{kWindow, kOther}));
}

// A pointer move updates the snapshot's position, moved flag and time from the clock, but queues
// no entry; it still runs the wake callback. ClearMoved resets only the flag.
TEST_F(WindowInputTest, PointerMovesSetTheMovedFlagWithTheirTime) {
  WindowEvent move;
  move.kind = WindowEventKind::kPointerMove;
  move.x = 3;
  move.y = 4;
  now_ = 9000;
  Send(move);
  WindowInputState state = input_.Snapshot(kWindow);
  EXPECT_TRUE(state.moved);
  EXPECT_EQ(state.movedUs, 9000);
  EXPECT_EQ(state.pointerX, 3);
  input_.ClearMoved(kWindow);
  EXPECT_FALSE(input_.Snapshot(kWindow).moved);
  EXPECT_EQ(queue_.Count(), 0u);
  EXPECT_GT(wakes_, 0);
}

TEST_F(WindowInputTest, EventsWithoutAWindowGoToTheFocusedOne) {
  // Window 3 must be registered before its activation makes it the target.
  input_.SetOptions(3, {});
  WindowEvent activate;
  activate.kind = WindowEventKind::kActivated;
  activate.window = 3;
  input_.OnWindowEvent(activate);
  EXPECT_EQ(input_.TargetWindow(), 3u);
  WindowEvent key;
  key.kind = WindowEventKind::kKey;
  key.key = 'q';
  key.pressed = true;
  key.timeUs = -42;  // scripted
  // The key event has no window, so it is applied to window 3, which is the focused window. A
  // negative timeUs marks a scripted event, and its magnitude, 42, becomes LastScriptedSerial.
  input_.OnWindowEvent(key);
  EXPECT_EQ(input_.Snapshot(3).keys['q'], 1);
  EXPECT_EQ(input_.LastScriptedSerial(), 42u);
}

}  // namespace
}  // namespace tembrovia::events
