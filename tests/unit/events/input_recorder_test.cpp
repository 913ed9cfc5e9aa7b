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

}  // namespace
}  // namespace tembrovia::events
