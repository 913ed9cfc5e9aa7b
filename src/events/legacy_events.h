// The event interface of the earliest scripts: rectangles and keys registered with an id
// (CreateButton, CreateKeyDown) and window events switched on with EnableEvent, each of which
// sends the script to a label ("ONBUTTONCLICK3", "ONKEYDOWN1", "CLOSEWINDOW" ...) instead of
// calling a function. The list keeps creation order; the first enabled entry that matches an
// input and whose label the script has wins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tembrovia::events {

enum LegacyType : int32_t {
  kLegacyOver = 1,        // pointer over the rectangle
  kLegacyClick = 2,       // left click in the rectangle
  kLegacyKey = 3,
  kLegacyRightClick = 5,  // right click in the rectangle
  kLegacyMoved = 6,
  kLegacySized = 7,
  kLegacyInactive = 8,
  kLegacyActive = 9,
  kLegacyClose = 10,
};

// EnableEvent/DisableEvent codes of the ALL modes: every rectangle (or key) of that kind
// goes to one label, and GetEventCode tells which id it was.
enum LegacyAllMode : int32_t {
  kLegacyClickAll = 11,
  kLegacyRightClickAll = 12,
  kLegacyOverAll = 13,
  kLegacyKeyDownAll = 14,
};

struct LegacyEntry {
  int32_t type = 0;
  int32_t id = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // inclusive, logical display pixels
  uint32_t key = 0;                        // the player's key code
  bool enabled = true;
};

// A label an input may lead to, in the order they are to be tried.
struct LegacyCandidate {
  std::string label;
  size_t entry = 0;  // index into entries()
  bool all = false;  // an ALL label: GetEventCode reports the entry's id
};

// What an input is, for the matching.
enum class LegacyInput : uint8_t {
  kLeftPress,
  kRightPress,
  kKeyPress,
  kMoved,
  kSized,
  kInactive,
  kActive,
  kClose,
  kPointer,  // the pointer is at (x, y)
};

class LegacyEvents {
 public:
  const std::vector<LegacyEntry>& entries() const { return entries_; }

  // CreateButton: entries of types 1, 2 and 5 with this rectangle (corners in any order).
  void CreateButton(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void ModifyButton(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void RemoveButton(int32_t id);
  void CreateKeyDown(int32_t id, uint32_t key);
  void ModifyKeyDown(int32_t id, uint32_t key);
  void RemoveKeyDown(int32_t id);
  // EnableEvent/DisableEvent: codes 11..14 switch the ALL modes, code 10 close handling;
  // then the first entry of that type and id gets the flag. Window events (6..10) have no
  // creating command, so enabling one adds its entry when it has none.
  void SetEnabled(int32_t code, int32_t id, bool enabled);
  // ClearEvents: every entry goes; close handling ends with its entry.
  void Clear();

  // The labels an input may lead to, in search order. x, y: logical pixels for the
  // pointer kinds; key: the key code for kKeyPress.
  std::vector<LegacyCandidate> Candidates(LegacyInput input, int32_t x, int32_t y,
                                          uint32_t key) const;

  bool allMode(int32_t code) const;
  // While on, a close request does not end the script.
  bool closeHandling() const { return closeHandling_; }

 private:
  std::vector<LegacyEntry> entries_;
  bool all_[4] = {false, false, false, false};
  bool closeHandling_ = false;
};

// The rectangle test of the legacy entries (edges included).
inline bool LegacyContains(const LegacyEntry& entry, int32_t x, int32_t y) {
  return x >= entry.x1 && x <= entry.x2 && y >= entry.y1 && y <= entry.y2;
}

}  // namespace tembrovia::events
