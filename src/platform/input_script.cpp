/*
 * Turns the text of a scripted-input file into a list of timed events. ParseInputScript cuts the
 * text into lines, strips a trailing CR, skips blank and '#' lines and splits the rest into words.
 * Each line then goes to a LineParser, which reads the time, picks the event by its
 * case-insensitive name and fills one ScriptedInput in place. The first bad line throws away every
 * event and returns a message naming that line. LoadInputScript reads a file in 64 KiB chunks,
 * stops once the text passes the size cap, and then parses it.
 */
#include "platform/input_script.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/key_names.h"

namespace tembrovia {
namespace {

// 16 MiB. LoadInputScript checks the size after each chunk is appended, so a file of exactly this
// size passes and one byte more fails.
constexpr size_t kMaxInputFileBytes = 16u << 20;
constexpr int kMaxJoyPort = 15;
constexpr int kMaxJoyAxis = 7;
constexpr int kMaxJoyButton = 32;
constexpr int kJoyAxisRange = 1000;

// Only spaces and tabs separate words, and runs of them give no empty words, so " a\tb " gives
// {"a", "b"}. The views point into line, so line must outlive them.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// An ASCII-only case fold of word. lower must already be lowercase: "MoVe" matches "move", but
// nothing matches "Move".
bool EqualsLower(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// A whole decimal number (optional minus sign) within [low, high].
bool ParseInteger(std::string_view word, int64_t low, int64_t high, int64_t& value) {
  if (word.empty()) return false;
  const char* first = word.data();
  const char* last = first + word.size();
  // from_chars takes a leading minus but no plus or blanks, so "+5" fails. Requiring end == last
  // rejects trailing text such as "12x". A number too large for int64 fails through error.
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && value >= low && value <= high;
}

// Shows a word of the file in a message without letting control characters through.
std::string Printable(std::string_view text) {
  std::string out;
  // The word is cut to 200 bytes before control bytes are replaced, so a long word cannot blow up
  // an error message.
  for (char c : text.substr(0, 200)) {
    out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  }
  return out;
}

std::string Quote(std::string_view word) { return "\"" + Printable(word) + "\""; }

// The file names after `drop`: separated by blanks; a name in double quotes may hold blanks,
// and there \" is a quote and \\ a backslash. Joined by NUL bytes into `names`.
bool SplitNames(std::string_view text, std::string& names, std::string& error) {
  size_t count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    std::string name;
    if (text[i] == '"') {
      ++i;
      bool closed = false;
      while (i < text.size()) {
        char c = text[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        // A backslash escapes only a quote or another backslash. Any other backslash is kept, so
        // "a\b" gives the name a\b.
        if (c == '\\' && i < text.size() && (text[i] == '"' || text[i] == '\\')) c = text[i++];
        name.push_back(c);
      }
      if (!closed) {
        error = "a quoted file name has no closing \"";
        return false;
      }
      // Rejects text stuck to a closing quote, such as "a"b, instead of reading it as the start of
      // the next name.
      if (i < text.size() && text[i] != ' ' && text[i] != '\t') {
        error = "a blank must follow a quoted file name";
        return false;
      }
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') name.push_back(text[i++]);
    }
    if (name.empty()) {
      error = "an empty file name";
      return false;
    }
    // NUL is the separator in names, so a name holding one would split into two names.
    if (name.find('\0') != std::string::npos) {
      error = "a file name holds a NUL byte";
      return false;
    }
    // The separator goes only between names, so "a b" gives "a\0b".
    if (count++ > 0) names.push_back('\0');
    names += name;
  }
  if (count == 0) {
    error = "\"drop\" needs at least one file name";
    return false;
  }
  return true;
}

// words[0] is the time and words[1] the event name. event refers to the caller's ScriptedInput,
// filled in place, and error keeps the message from the first failure.
struct LineParser {
  std::string_view line;
  std::vector<std::string_view> words;
  ScriptedInput& event;
  std::string error;

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }
  bool ArgumentCount(size_t count) {
    // The + 2 counts the time and the event name. Parse has already checked that words[1] exists,
    // so the message below can use it.
    if (words.size() == count + 2) return true;
    return Fail(Quote(words[1]) + " takes " + std::to_string(count) +
                (count == 1 ? " argument" : " arguments"));
  }
  bool Integer(size_t index, int64_t low, int64_t high, const char* what, int& out) {
    int64_t value = 0;
    if (!ParseInteger(words[index], low, high, value)) {
      return Fail(std::string("bad ") + what + " " + Quote(words[index]) + " (" +
                  std::to_string(low) + ".." + std::to_string(high) + ")");
    }
    // The value was range-checked before this cast, so the cast fits as long as the bounds fit in
    // int.
    out = static_cast<int>(value);
    return true;
  }
  bool Button(size_t index) {
    static constexpr std::pair<const char*, PointerButton> kButtons[] = {
        {"left", PointerButton::kLeft}, {"right", PointerButton::kRight},
        {"middle", PointerButton::kMiddle}};
    for (const auto& [name, button] : kButtons) {
      if (EqualsLower(words[index], name)) {
        event.button = button;
        return true;
      }
    }
    return Fail("bad button " + Quote(words[index]) + " (left, right or middle)");
  }

  bool Parse();
};

bool LineParser::Parse() {
  int64_t time = 0;
  if (!ParseInteger(words[0], 0, INT64_MAX / 1000, time)) {
    return Fail("bad time " + Quote(words[0]) + " (milliseconds, 0 or more)");
  }
  event.timeMs = time;
  // The caller skips empty lines, so words[0] exists here; only the event word can be missing.
  if (words.size() < 2) return Fail("an event must follow the time");
  const std::string_view name = words[1];
  if (EqualsLower(name, "move")) {
    event.kind = ScriptedInputKind::kMove;
    // ArgumentCount runs first, so words[2] and words[3] exist. The && chain stops at the first
    // bad argument, so the message names that one.
    return ArgumentCount(2) && Integer(2, INT32_MIN, INT32_MAX, "x", event.x) &&
           Integer(3, INT32_MIN, INT32_MAX, "y", event.y);
  }
  if (EqualsLower(name, "down") || EqualsLower(name, "up")) {
    event.kind = ScriptedInputKind::kButton;
    event.pressed = EqualsLower(name, "down");
    return ArgumentCount(1) && Button(2);
  }
  if (EqualsLower(name, "wheel")) {
    event.kind = ScriptedInputKind::kWheel;
    if (!ArgumentCount(1)) return false;
    if (EqualsLower(words[2], "up")) event.wheel = 1;
    else if (EqualsLower(words[2], "down")) event.wheel = -1;
    else return Fail("bad wheel direction " + Quote(words[2]) + " (up or down)");
    return true;
  }
  if (EqualsLower(name, "keydown") || EqualsLower(name, "keyup")) {
    event.kind = ScriptedInputKind::kKey;
    event.pressed = EqualsLower(name, "keydown");
    if (!ArgumentCount(1)) return false;
    event.key = KeyCodeFromName(words[2]);
    if (event.key == 0) return Fail("unknown key " + Quote(words[2]));
    return true;
  }
  static constexpr std::pair<const char*, ScriptedInputKind> kPlain[] = {
      {"close", ScriptedInputKind::kClose},
      {"activate", ScriptedInputKind::kActivate},
      {"deactivate", ScriptedInputKind::kDeactivate},
      {"clipboard", ScriptedInputKind::kClipboard}};
  for (const auto& [plainName, kind] : kPlain) {
    if (EqualsLower(name, plainName)) {
      event.kind = kind;
      return ArgumentCount(0);
    }
  }
  if (EqualsLower(name, "drop")) {
    event.kind = ScriptedInputKind::kDrop;
    // The names are taken from the raw line, not from words, so quoted names with blanks stay
    // whole. The offset comes from view pointers because name points into line. For "5 drop a",
    // name starts at 2 with size 4, so the rest is " a".
    const size_t after = static_cast<size_t>(name.data() + name.size() - line.data());
    return SplitNames(line.substr(after), event.names, error);
  }
  if (EqualsLower(name, "joyaxis")) {
    event.kind = ScriptedInputKind::kJoyAxis;
    if (!ArgumentCount(3) || !Integer(2, 0, kMaxJoyPort, "port", event.port)) return false;
    static constexpr const char* kAxisLetters[] = {"x", "y", "z"};
    bool found = false;
    // "x", "y" and "z" (any case) give axes 0, 1 and 2. Any other word must be a number 0..7, so
    // "Y" gives 1 and "5" gives 5.
    for (int i = 0; i < 3; ++i) {
      if (EqualsLower(words[3], kAxisLetters[i])) {
        event.axis = i;
        found = true;
      }
    }
    if (!found && !Integer(3, 0, kMaxJoyAxis, "axis", event.axis)) return false;
    return Integer(4, -kJoyAxisRange, kJoyAxisRange, "axis value", event.value);
  }
  if (EqualsLower(name, "joybutton")) {
    event.kind = ScriptedInputKind::kJoyButton;
    int state = 0;
    // The button number 1..32 is stored in value. The state must be exactly 0 or 1, and only 1
    // counts as pressed.
    if (!ArgumentCount(3) || !Integer(2, 0, kMaxJoyPort, "port", event.port) ||
        !Integer(3, 1, kMaxJoyButton, "button", event.value) ||
        !Integer(4, 0, 1, "button state", state)) {
      return false;
    }
    event.pressed = state == 1;
    return true;
  }
  return Fail("unknown event " + Quote(name));
}

}  // namespace

InputScriptResult ParseInputScript(std::string_view text) {
  InputScriptResult result;
  int lineNumber = 0;
  int64_t lastTime = 0;
  size_t position = 0;
  while (position < text.size()) {
    size_t end = text.find('\n', position);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(position, end - position);
    // After the last line, end is text.size(), so position passes the end and the loop stops. A
    // final '\n' adds no empty line.
    position = end + 1;
    ++lineNumber;
    // Strips the CR of CRLF line endings, which the binary-mode read in LoadInputScript leaves in
    // the text.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::vector<std::string_view> words = SplitWords(line);
    // The '#' test is on the first word, so leading blanks before a comment are allowed. A '#'
    // later in a line is not a comment and trips the argument count.
    if (words.empty() || words[0].front() == '#') continue;
    ScriptedInput event;
    event.line = lineNumber;
    LineParser parser{line, std::move(words), event, {}};
    if (!parser.Parse()) {
      // Clearing the events means a caller never gets a partial script with an error.
      result.events.clear();
      result.error = "TEMBROVIA_INPUT line " + std::to_string(lineNumber) + ": " +
                     parser.error;
      return result;
    }
    // Events keep the file's order: a time earlier than the line before counts as that time.
    if (event.timeMs < lastTime) event.timeMs = lastTime;
    lastTime = event.timeMs;
    result.events.push_back(std::move(event));
  }
  return result;
}

InputScriptResult LoadInputScript(const std::string& path) {
  InputScriptResult result;
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    result.error = "TEMBROVIA_INPUT: cannot read " + Quote(path);
    return result;
  }
  std::string text;
  char buffer[65536];
  // read fails on the last partial chunk, but gcount() is still above zero, so that chunk is
  // appended. The loop ends only when nothing more was read.
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxInputFileBytes) {
      result.error = "TEMBROVIA_INPUT: " + Quote(path) + " is larger than 16 MiB";
      return result;
    }
  }
  // bad() separates a real read failure from simply reaching the end of the file, which also fails
  // the read.
  if (file.bad()) {
    result.error = "TEMBROVIA_INPUT: cannot read " + Quote(path);
    return result;
  }
  return ParseInputScript(text);
}

}  // namespace tembrovia
