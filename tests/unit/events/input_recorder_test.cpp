#include "events/input_recorder.h"

#include <gtest/gtest.h>

#include "events/event_loop.h"
#include "platform/input_script.h"
#include "platform/key_names.h"

namespace tembrovia::events {
namespace {

// Every recorded line reads back as the same event.
TEST(InputRecorder, RecordedLinesReplayAsTheSameEvents) {
  std::vector<WindowEvent> events(7);
  events[0].kind = WindowEventKind::kPointerMove;
  events[0].x = 40;
  events[0].y = 25;
  events[1].kind = WindowEventKind::kButton;
  events[1].button = PointerButton::kRight;
  events[1].pressed = true;
  events[1].x = 40;
  events[1].y = 25;
  events[2].kind = WindowEventKind::kKey;
  events[2].key = kKeyTab;
  events[2].pressed = true;
  events[3].kind = WindowEventKind::kKey;
  events[3].key = 'q';
  events[4].kind = WindowEventKind::kWheel;
  events[4].wheel = 1;
  events[5].kind = WindowEventKind::kCloseRequest;
  events[6].kind = WindowEventKind::kDeactivated;
  std::string text;
  for (const WindowEvent& event : events) text += InputScriptLine(event, 250);
  const InputScriptResult parsed = ParseInputScript(text);
  ASSERT_EQ(parsed.error, "");
  ASSERT_EQ(parsed.events.size(), 8u);  // the click brings its pointer position
  std::vector<WindowEvent> replayed;
  for (const ScriptedInput& line : parsed.events) {
    EXPECT_EQ(line.timeMs, 250);
    replayed.push_back(ScriptedWindowEvent(line, 40, 25));
  }
  EXPECT_EQ(replayed[0].kind, WindowEventKind::kPointerMove);
  EXPECT_EQ(replayed[1].x, 40);
  EXPECT_EQ(replayed[2].button, PointerButton::kRight);
  EXPECT_TRUE(replayed[2].pressed);
  EXPECT_EQ(replayed[2].x, 40);
  EXPECT_EQ(replayed[3].key, kKeyTab);
  EXPECT_EQ(replayed[4].key, uint32_t{'q'});
  EXPECT_FALSE(replayed[4].pressed);
  EXPECT_EQ(replayed[5].wheel, 1);
  EXPECT_EQ(replayed[6].kind, WindowEventKind::kCloseRequest);
  EXPECT_EQ(replayed[7].kind, WindowEventKind::kDeactivated);
  // Nothing to write for events the format has no word for.
  WindowEvent expose;
  expose.kind = WindowEventKind::kExposed;
  EXPECT_EQ(InputScriptLine(expose, 1), "");
}

// A drop is written with the pointer's place and every name, quoted where it must be, and a
// clipboard change as its word; both read back as the same events.
TEST(InputRecorder, DropsAndClipboardChangesReplay) {
  WindowEvent drop;
  drop.kind = WindowEventKind::kDropFile;
  drop.x = 12;
  drop.y = 34;
  drop.text = std::string("/tmp/plain.png\0/tmp/with space \"q\"\\.txt", 39);
  WindowEvent clipboard;
  clipboard.kind = WindowEventKind::kClipboardChange;
  const std::string text = InputScriptLine(drop, 80) + InputScriptLine(clipboard, 90);
  const InputScriptResult parsed = ParseInputScript(text);
  ASSERT_EQ(parsed.error, "") << text;
  ASSERT_EQ(parsed.events.size(), 3u) << text;
  const WindowEvent move = ScriptedWindowEvent(parsed.events[0], 0, 0);
  EXPECT_EQ(move.kind, WindowEventKind::kPointerMove);
  EXPECT_EQ(move.x, 12);
  EXPECT_EQ(move.y, 34);
  const WindowEvent replayed = ScriptedWindowEvent(parsed.events[1], 12, 34);
  EXPECT_EQ(replayed.kind, WindowEventKind::kDropFile);
  EXPECT_EQ(replayed.text, drop.text);
  EXPECT_EQ(replayed.x, 12);
  EXPECT_EQ(parsed.events[1].timeMs, 80);
  EXPECT_EQ(ScriptedWindowEvent(parsed.events[2], 0, 0).kind, WindowEventKind::kClipboardChange);
  // A name the format cannot hold on one line drops the line, never half of it.
  drop.text = std::string("ok\0bad\nname", 11);
  EXPECT_EQ(InputScriptLine(drop, 1), "");
}

}  // namespace
}  // namespace tembrovia::events
