#include "events/input_queries.h"

#include <gtest/gtest.h>

#include "platform/key_names.h"

namespace tembrovia::events {
namespace {

TEST(ScriptKeyCode, NamesCharactersAndQualifiers) {
  struct Case {
    const char* name;
    bool qualifiers;
    uint32_t code;
  } cases[] = {
      {"a", false, 'a'},
      {"A", false, 'A'},
      {" ", false, kKeySpace},
      {"\xe4", false, 0xe4},  // Latin-1
      {"\xc3\xa4", false, 0xe4},  // the same in UTF-8
      {"\t", false, 0},  // not printable
      {"", false, 0},
      {"PageUp", false, kKeyPageUp},
      {"pAgEuP", false, kKeyPageUp},
      {"TAB", false, kKeyTab},
      {"PAUSE", false, kKeyPause},
      // Arrow and function keys count too, not only TAB .. PAUSE.
      {"UP", false, kKeyUp},
      {"left", false, kKeyLeft},
      {"HELP", false, kKeyHelp},
      {"F1", false, kKeyF1},
      {"f10", false, kKeyF1 + 9},
      {"F16", false, kKeyF13 + 3},
      {"Shift", true, 0},
      {"LSHIFT", false, 0},
      {"LSHIFT", true, 0x80010000u},
      {"rcontrol", true, 0x80800000u},
      {"F17", false, 0},
      {"ab", false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptKeyCode(c.name, c.qualifiers), c.code) << '"' << c.name << '"';
  }
}

TEST(PressReleaseWait, CountsTransitionsNotStates) {
  // Not held: one press and one release, however quick.
  PressReleaseWait wait(false, 4, 4, false);
  EXPECT_FALSE(wait.Done(4, 4));
  EXPECT_FALSE(wait.Done(5, 4));
  EXPECT_TRUE(wait.Done(5, 5));
  EXPECT_TRUE(wait.Done(6, 6));
  // Held at the start (a mouse button): its release is enough.
  PressReleaseWait held(true, 1, 0, false);
  EXPECT_FALSE(held.Done(1, 0));
  EXPECT_TRUE(held.Done(1, 1));
  // A held key: released, pressed and released again.
  PressReleaseWait key(true, 1, 0, true);
  EXPECT_FALSE(key.Done(1, 1));
  EXPECT_FALSE(key.Done(2, 1));
  EXPECT_TRUE(key.Done(2, 2));
  // Counters wrap without harm.
  PressReleaseWait wrapped(false, 0xffffffffu, 0xffffffffu, false);
  EXPECT_TRUE(wrapped.Done(0, 0));
}

TEST(DirectionOfAxes, ThresholdsAreExclusive) {
  struct Case {
    int32_t x, y;
    JoyDirection direction;
  } cases[] = {
      {0, 0, kJoyNoDir},        {500, 0, kJoyNoDir},       {501, 0, kJoyRight},
      {-500, -500, kJoyNoDir},  {-501, 0, kJoyLeft},       {0, -501, kJoyUp},
      {0, 1000, kJoyDown},      {1000, -1000, kJoyUpRight}, {1000, 1000, kJoyDownRight},
      {-1000, 1000, kJoyDownLeft}, {-1000, -1000, kJoyUpLeft},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectionOfAxes(c.x, c.y), c.direction) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace tembrovia::events
