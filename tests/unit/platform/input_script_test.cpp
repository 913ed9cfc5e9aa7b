/*
 * Checks the scripted-input parser. Each accepted line form is parsed alone into one event whose
 * fields are all compared with a table. Each malformed form must fail the whole script with an
 * error that names its line. Drop lines keep their file names joined by NUL bytes, and comments,
 * blank lines and times that go backwards are handled as listed. Random bytes check that a result
 * never holds both events and an error, and the file loader and the two-way key name table are
 * checked last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

#include "platform/input_script.h"
#include "platform/key_names.h"

namespace tembrovia {
namespace {

using Kind = ScriptedInputKind;

// Expected parse of one valid line; fields the line's kind does not use must stay zero, false or
// kNone, as every row shows.
struct GoodLine {
  const char* text;
  int64_t time;
  Kind kind;
  int x, y;
  PointerButton button;
  bool pressed;
  // Wheel direction as a step: +1 for up and -1 for down.
  int wheel;
  uint32_t key;
  // For joyaxis, port and value are taken as given and the axis is x as 0, Y as 1 or a plain
  // number. For joybutton the button number lands in value and the 0/1 state in pressed.
  int port, axis, value;
};

constexpr PointerButton kNo = PointerButton::kNone;

// Rows cover case-insensitive words, tabs and extra blanks around fields, a trailing carriage
// return, and the largest int as a coordinate. A one-character key name keeps that character's
// code, in either case.
const GoodLine kGoodLines[] = {
    {"0 move 10 20", 0, Kind::kMove, 10, 20, kNo, false, 0, 0, 0, 0, 0},
    {"  15\tmove   -5 2147483647  ", 15, Kind::kMove, -5, 2147483647, kNo, false, 0, 0, 0, 0, 0},
    {"100 down left", 100, Kind::kButton, 0, 0, PointerButton::kLeft, true, 0, 0, 0, 0, 0},
    {"100 UP Right", 100, Kind::kButton, 0, 0, PointerButton::kRight, false, 0, 0, 0, 0, 0},
    {"7 down middle", 7, Kind::kButton, 0, 0, PointerButton::kMiddle, true, 0, 0, 0, 0, 0},
    {"1 wheel up", 1, Kind::kWheel, 0, 0, kNo, false, 1, 0, 0, 0, 0},
    {"1 wheel DOWN", 1, Kind::kWheel, 0, 0, kNo, false, -1, 0, 0, 0, 0},
    {"2 keydown esc", 2, Kind::kKey, 0, 0, kNo, true, 0, kKeyEsc, 0, 0, 0},
    {"2 keyup F12", 2, Kind::kKey, 0, 0, kNo, false, 0, kKeyF12, 0, 0, 0},
    {"2 keydown a", 2, Kind::kKey, 0, 0, kNo, true, 0, 'a', 0, 0, 0},
    {"2 keydown A", 2, Kind::kKey, 0, 0, kNo, true, 0, 'A', 0, 0, 0},
    {"2 keydown \xc3\xa9", 2, Kind::kKey, 0, 0, kNo, true, 0, 0xe9, 0, 0, 0},
    {"2 keydown LSHIFT", 2, Kind::kKey, 0, 0, kNo, true, 0, 0x80010000u, 0, 0, 0},
    {"3 close", 3, Kind::kClose, 0, 0, kNo, false, 0, 0, 0, 0, 0},
    {"3 activate", 3, Kind::kActivate, 0, 0, kNo, false, 0, 0, 0, 0, 0},
    {"3 Deactivate", 3, Kind::kDeactivate, 0, 0, kNo, false, 0, 0, 0, 0, 0},
    {"4 joyaxis 0 x -1000", 4, Kind::kJoyAxis, 0, 0, kNo, false, 0, 0, 0, 0, -1000},
    {"4 joyaxis 15 Y 1000", 4, Kind::kJoyAxis, 0, 0, kNo, false, 0, 0, 15, 1, 1000},
    {"4 joyaxis 1 7 0", 4, Kind::kJoyAxis, 0, 0, kNo, false, 0, 0, 1, 7, 0},
    {"5 joybutton 2 32 1", 5, Kind::kJoyButton, 0, 0, kNo, true, 0, 0, 2, 0, 32},
    {"5 joybutton 0 1 0\r", 5, Kind::kJoyButton, 0, 0, kNo, false, 0, 0, 0, 0, 1},
    {"6 Clipboard", 6, Kind::kClipboard, 0, 0, kNo, false, 0, 0, 0, 0, 0},
};

TEST(InputScript, ReadsEveryKindOfLine) {
  for (const GoodLine& line : kGoodLines) {
    SCOPED_TRACE(line.text);
    InputScriptResult result = ParseInputScript(line.text);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.events.size(), 1u);
    const ScriptedInput& e = result.events[0];
    EXPECT_EQ(e.timeMs, line.time);
    EXPECT_EQ(e.kind, line.kind);
    EXPECT_EQ(e.x, line.x);
    EXPECT_EQ(e.y, line.y);
    EXPECT_EQ(e.button, line.button);
    EXPECT_EQ(e.pressed, line.pressed);
    EXPECT_EQ(e.wheel, line.wheel);
    EXPECT_EQ(e.key, line.key);
    EXPECT_EQ(e.port, line.port);
    EXPECT_EQ(e.axis, line.axis);
    EXPECT_EQ(e.value, line.value);
    EXPECT_EQ(e.line, 1);
  }
}

// The message only has to occur somewhere in the error, so "bad time" alone is enough for the time
// that overflows.
struct BadLine {
  const char* text;
  const char* message;
};

// Bounds enforced, as the rows show: times must be whole and non-negative, the argument count must
// be exact, and y must fit an int. Ports run 0 to 15, axis values -1000 to 1000, joystick buttons
// 1 to 32 and button states 0 or 1. Non-printing bytes appear in the error as "?".
const BadLine kBadLines[] = {
    {"move 1 2", "bad time \"move\""},
    {"-1 close", "bad time \"-1\""},
    {"1.5 close", "bad time \"1.5\""},
    {"99999999999999999999 close", "bad time"},
    {"10", "an event must follow the time"},
    {"10 jump", "unknown event \"jump\""},
    {"10 move 1", "\"move\" takes 2 arguments"},
    {"10 move 1 2 3", "\"move\" takes 2 arguments"},
    {"10 move x 2", "bad x \"x\""},
    {"10 move 1 2147483648", "bad y \"2147483648\""},
    {"10 down", "\"down\" takes 1 argument"},
    {"10 down centre", "bad button \"centre\""},
    {"10 wheel left", "bad wheel direction \"left\""},
    {"10 keydown", "\"keydown\" takes 1 argument"},
    {"10 keydown NOSUCHKEY", "unknown key \"NOSUCHKEY\""},
    {"10 keydown ab", "unknown key \"ab\""},
    {"10 close now", "\"close\" takes 0 arguments"},
    {"10 joyaxis 16 x 0", "bad port \"16\""},
    {"10 joyaxis 0 w 0", "bad axis \"w\""},
    {"10 joyaxis 0 x 1001", "bad axis value \"1001\""},
    {"10 joybutton 0 0 1", "bad button \"0\""},
    {"10 joybutton 0 33 1", "bad button \"33\""},
    {"10 joybutton 0 1 2", "bad button state \"2\""},
    {"10 move \x01\x02 4", "bad x \"??\""},
    {"10 clipboard abc", "\"clipboard\" takes 0 arguments"},
    {"10 drop", "needs at least one file name"},
    {"10 drop   \t", "needs at least one file name"},
    {"10 drop \"a b", "no closing"},
    {"10 drop \"a\"b", "a blank must follow a quoted file name"},
    {"10 drop a \"\"", "an empty file name"},
};

TEST(InputScript, NamesTheMalformedLineAndKeepsNothing) {
  for (const BadLine& line : kBadLines) {
    SCOPED_TRACE(line.text);
    const std::string text = std::string("# leading comment\n\n1 close\n") + line.text + "\n2 close\n";
    InputScriptResult result = ParseInputScript(text);
    EXPECT_TRUE(result.events.empty());
    // rfind from position 0 only matches at the start, so this checks that the error begins with
    // the prefix.
    EXPECT_EQ(result.error.rfind("TEMBROVIA_INPUT line 4: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(line.message), std::string::npos) << result.error;
  }
}

// One drop line is one drop of all its files, NUL-separated as the window event carries them.
TEST(InputScript, DropLinesKeepEveryNameOfTheDrop) {
  // Names are joined by NUL. Quotes let a name hold blanks, and inside quotes a backslash escapes
  // a quote or a backslash. In an unquoted name, quotes and backslashes are plain characters.
  const struct {
    const char* text;
    std::string names;
  } cases[] = {
      {"9 drop /tmp/a.png", "/tmp/a.png"},
      {"9 DROP a\tb  c ", std::string("a\0b\0c", 5)},
      {"9 drop \"/tmp/my file.txt\" plain", std::string("/tmp/my file.txt\0plain", 22)},
      {"9 drop \"say \\\"hi\\\"\" \"back\\\\slash\"", std::string("say \"hi\"\0back\\slash", 19)},
      {"9 drop un\"quoted\\", "un\"quoted\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    InputScriptResult result = ParseInputScript(c.text);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.events.size(), 1u);
    EXPECT_EQ(result.events[0].kind, Kind::kDrop);
    EXPECT_EQ(result.events[0].timeMs, 9);
    EXPECT_EQ(result.events[0].names, c.names);
  }
  // A NUL byte inside a name would split it in two.
  InputScriptResult nul = ParseInputScript(std::string("9 drop a\0b", 10));
  EXPECT_TRUE(nul.events.empty());
  EXPECT_NE(nul.error.find("NUL"), std::string::npos) << nul.error;
}

TEST(InputScript, SkipsCommentsAndBlankLinesAndKeepsTheFileOrder) {
  InputScriptResult result = ParseInputScript(
      "# a script\n\n   \n  # indented comment\n50 move 1 1\r\n20 down left\n60 up left");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.events.size(), 3u);
  EXPECT_EQ(result.events[0].line, 5);
  EXPECT_EQ(result.events[1].line, 6);
  // An earlier time than the line before counts as that line's time.
  EXPECT_EQ(result.events[1].timeMs, 50);
  EXPECT_EQ(result.events[2].timeMs, 60);
  // Empty input yields neither events nor an error.
  EXPECT_TRUE(ParseInputScript("").events.empty());
  EXPECT_EQ(ParseInputScript("").error, "");
}

TEST(InputScript, HostileBytesNeverCrash) {
  // The fixed seed makes every run draw the same texts.
  std::mt19937 random(1234);
  // sizeof counts the literal's embedded zero byte, so NUL bytes are drawn too; the minus one
  // drops only the terminator.
  const char alphabet[] = "0123456789 -\t\n\r#movedwnlfrightupkeyjoaxisbtc\x00\xff\x80\"\\p";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 200);
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
    InputScriptResult result = ParseInputScript(text);
    EXPECT_TRUE(result.error.empty() || result.events.empty());
    // Checked as unsigned, so high bytes pass and only control bytes fail.
    for (char c : result.error) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  }
}

TEST(InputScript, LoadsAFileAndReportsOneThatCannotBeRead) {
  // The process id keeps parallel test runs from sharing the file.
  const std::string path = std::filesystem::temp_directory_path() /
                           ("tembrovia-input-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(path) << "0 move 3 4\n10 close\n";
  InputScriptResult result = LoadInputScript(path);
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.events.size(), 2u);
  // Once the file has been removed, the same path must give a read error.
  std::filesystem::remove(path);
  result = LoadInputScript(path);
  EXPECT_NE(result.error.find("cannot read"), std::string::npos);
}

TEST(KeyNames, NamesAndCodesGoBothWays) {
  struct Case {
    const char* name;
    uint32_t code;
  };
  // Each pair is checked both ways, name to code and code back to name.
  const Case cases[] = {{"UP", 256},        {"F10", 270},       {"BACKSPACE", 271},
                        {"RETURN", 274},    {"SPACE", 276},     {"F11", 278},
                        {"PAUSE", 286},     {"F16", 290},       {"RCONTROL", 0x80800000u},
                        {"x", 'x'},         {"7", '7'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyCodeFromName(c.name), c.code);
    EXPECT_EQ(KeyNameFromCode(c.code), c.name);
  }
  // Lookup ignores case. An empty name, a blank, a lone UTF-8 lead byte and an unnamed code all
  // map to nothing.
  EXPECT_EQ(KeyCodeFromName("pageup"), kKeyPageUp);
  EXPECT_EQ(KeyCodeFromName(""), 0u);
  EXPECT_EQ(KeyCodeFromName(" "), 0u);
  EXPECT_EQ(KeyCodeFromName("\xc3"), 0u);
  EXPECT_EQ(KeyNameFromCode(5), "");
}

}  // namespace
}  // namespace tembrovia
