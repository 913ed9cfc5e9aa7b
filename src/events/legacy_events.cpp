/*
 * Keeps the legacy entry list in creation order. CreateButton adds three rectangle entries per id
 * and CreateKeyDown one key entry, while the Modify and Remove calls touch only entries of the
 * matching id and kind. SetEnabled switches an ALL mode, close handling or one entry's flag, and
 * adds window entries on demand. Candidates maps an input to an entry type, walks the list in
 * order and builds the labels that input may lead to, which the caller tries in turn.
 */
#include "events/legacy_events.h"

#include <algorithm>

namespace tembrovia::events {
namespace {

// Only the three types CreateButton makes carry a rectangle, so key and window entries that share
// an id are left alone by ModifyButton and RemoveButton.
bool IsRectangleType(int32_t type) {
  return type == kLegacyOver || type == kLegacyClick || type == kLegacyRightClick;
}

// Window types are 6 to 10: moved, sized, inactive, active, close.
bool IsWindowType(int32_t type) { return type >= kLegacyMoved && type <= kLegacyClose; }

// Normalises the corners so LegacyContains can test x1 <= x <= x2; for example (50, 40, 10, 20) is
// stored as x 10..50, y 20..40.
void SetRectangle(LegacyEntry& entry, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  entry.x1 = std::min(x1, x2);
  entry.x2 = std::max(x1, x2);
  entry.y1 = std::min(y1, y2);
  entry.y2 = std::max(y1, y2);
}

// Any type other than 6 to 9 gets CLOSEWINDOW; Candidates calls this only for window types.
const char* WindowLabel(int32_t type) {
  switch (type) {
    case kLegacyMoved: return "MOVEWINDOW";
    case kLegacySized: return "SIZEWINDOW";
    case kLegacyInactive: return "INACTIVEWINDOW";
    case kLegacyActive: return "ACTIVEWINDOW";
    default: return "CLOSEWINDOW";
  }
}

}  // namespace

void LegacyEvents::CreateButton(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // One entry per pointer kind, so each can be enabled on its own; calling this twice with one id
  // adds three more entries.
  for (int32_t type : {kLegacyOver, kLegacyClick, kLegacyRightClick}) {
    LegacyEntry entry;
    entry.type = type;
    entry.id = id;
    SetRectangle(entry, x1, y1, x2, y2);
    entries_.push_back(entry);
  }
}

// Every rectangle entry with this id changes, duplicates included.
void LegacyEvents::ModifyButton(int32_t id, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  for (LegacyEntry& entry : entries_) {
    if (entry.id == id && IsRectangleType(entry.type)) SetRectangle(entry, x1, y1, x2, y2);
  }
}

void LegacyEvents::RemoveButton(int32_t id) {
  std::erase_if(entries_, [id](const LegacyEntry& e) { return e.id == id && IsRectangleType(e.type); });
}

void LegacyEvents::CreateKeyDown(int32_t id, uint32_t key) {
  LegacyEntry entry;
  entry.type = kLegacyKey;
  entry.id = id;
  entry.key = key;
  entries_.push_back(entry);
}

// A key of 0 never matches in Candidates, so it leaves the entry inert.
void LegacyEvents::ModifyKeyDown(int32_t id, uint32_t key) {
  for (LegacyEntry& entry : entries_) {
    if (entry.id == id && entry.type == kLegacyKey) entry.key = key;
  }
}

void LegacyEvents::RemoveKeyDown(int32_t id) {
  std::erase_if(entries_, [id](const LegacyEntry& e) { return e.id == id && e.type == kLegacyKey; });
}

void LegacyEvents::SetEnabled(int32_t code, int32_t id, bool enabled) {
  // Codes 11 to 14 index all_ 0 to 3; for example 13 (OverAll) sets all_[2]. No entry is touched.
  if (code >= kLegacyClickAll && code <= kLegacyKeyDownAll) {
    all_[code - kLegacyClickAll] = enabled;
    return;
  }
  // Close handling follows code 10 whatever the id, even when no entry matches.
  if (code == kLegacyClose) closeHandling_ = enabled;
  for (LegacyEntry& entry : entries_) {
    // Only the first entry with this type and id changes.
    if (entry.type == code && entry.id == id) {
      entry.enabled = enabled;
      return;
    }
  }
  // Disabling a missing window entry adds nothing, and rectangle and key entries are never created
  // here; the new entry starts enabled.
  if (enabled && IsWindowType(code)) {
    LegacyEntry entry;
    entry.type = code;
    entry.id = id;
    entries_.push_back(entry);
  }
}

void LegacyEvents::Clear() {
  // Close handling ends only when a close entry existed.
  const bool hadClose = std::any_of(entries_.begin(), entries_.end(),
                                    [](const LegacyEntry& e) { return e.type == kLegacyClose; });
  entries_.clear();
  if (hadClose) closeHandling_ = false;
}

// Codes outside 11 to 14 report false.
bool LegacyEvents::allMode(int32_t code) const {
  if (code < kLegacyClickAll || code > kLegacyKeyDownAll) return false;
  return all_[code - kLegacyClickAll];
}

std::vector<LegacyCandidate> LegacyEvents::Candidates(LegacyInput input, int32_t x, int32_t y,
                                                      uint32_t key) const {
  int32_t type = 0;
  const char* prefix = nullptr;
  int32_t allCode = 0;
  // Pointer and key inputs get a label prefix and an ALL code; window inputs keep prefix null and
  // match by type alone.
  switch (input) {
    case LegacyInput::kLeftPress:
      type = kLegacyClick, prefix = "ONBUTTONCLICK", allCode = kLegacyClickAll;
      break;
    case LegacyInput::kRightPress:
      type = kLegacyRightClick, prefix = "ONBUTTONRIGHTCLICK", allCode = kLegacyRightClickAll;
      break;
    case LegacyInput::kPointer:
      type = kLegacyOver, prefix = "ONBUTTONOVER", allCode = kLegacyOverAll;
      break;
    case LegacyInput::kKeyPress:
      type = kLegacyKey, prefix = "ONKEYDOWN", allCode = kLegacyKeyDownAll;
      break;
    case LegacyInput::kMoved: type = kLegacyMoved; break;
    case LegacyInput::kSized: type = kLegacySized; break;
    case LegacyInput::kInactive: type = kLegacyInactive; break;
    case LegacyInput::kActive: type = kLegacyActive; break;
    case LegacyInput::kClose: type = kLegacyClose; break;
  }
  std::vector<LegacyCandidate> out;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const LegacyEntry& entry = entries_[i];
    if (!entry.enabled || entry.type != type) continue;
    // Window entries use a fixed label and never an ALL one.
    if (!prefix) {
      out.push_back({WindowLabel(type), i, false});
      continue;
    }
    // Key entries match on the code, where 0 never matches; rectangle entries match on the
    // inclusive rectangle.
    const bool match = type == kLegacyKey ? entry.key == key && key != 0 : LegacyContains(entry, x, y);
    if (!match) continue;
    const bool all = allMode(allCode);
    // A left click inside button 3 gives "ONBUTTONCLICK3", or "ONBUTTONCLICKALL" while ClickAll is
    // on; overlapping buttons each add a candidate, and the entry index lets GetEventCode report
    // the id.
    out.push_back({all ? std::string(prefix) + "ALL" : prefix + std::to_string(entry.id), i, all});
  }
  return out;
}

}  // namespace tembrovia::events
