/*
 * A fixed array of 256 entries, guarded by one mutex, that keeps input in arrival order. Entries
 * are removed by shifting the later entries down, so the front is always at index 0. Each vacated
 * slot at the end is reset to a default InputEntry, so it keeps no old file-name data.
 */
#include "events/event_queue.h"

#include <utility>

namespace tembrovia::events {

bool EventQueue::Post(InputEntry entry) {
  std::lock_guard guard(lock_);
  // A full queue refuses the new entry and keeps the older ones.
  if (count_ == kCapacity) return false;
  entries_[count_++] = std::move(entry);
  return true;
}

std::optional<InputEntry> EventQueue::TakeFirst() {
  std::lock_guard guard(lock_);
  if (count_ == 0) return std::nullopt;
  InputEntry first = std::move(entries_[0]);
  // Everything behind the front moves one slot toward index 0, which costs O(count) for each take.
  for (size_t i = 1; i < count_; ++i) entries_[i - 1] = std::move(entries_[i]);
  entries_[--count_] = InputEntry{};
  return first;
}

std::optional<InputEntry> EventQueue::TakeFirstWhere(
    const std::function<bool(const InputEntry&)>& match) {
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < count_; ++i) {
    if (!match(entries_[i])) continue;
    InputEntry taken = std::move(entries_[i]);
    for (size_t j = i + 1; j < count_; ++j) entries_[j - 1] = std::move(entries_[j]);
    entries_[--count_] = InputEntry{};
    return taken;
  }
  return std::nullopt;
}

void EventQueue::DropStale(int64_t nowUs, int64_t timeoutUs) {
  std::lock_guard guard(lock_);
  // The last stale entry decides: it goes with everything queued before it.
  size_t drop = 0;
  for (size_t i = 0; i < count_; ++i) {
    // Example: times 1800 and 100 with now 2000 and a timeout of 1500 give drop 2, so the fresh
    // entry at 1800 goes as well because it sits before the stale one.
    if (nowUs - entries_[i].timeUs > timeoutUs) drop = i + 1;
  }
  if (drop == 0) return;
  for (size_t i = drop; i < count_; ++i) entries_[i - drop] = std::move(entries_[i]);
  // Clears the drop slots that are left at the tail after the shift.
  for (size_t i = count_ - drop; i < count_; ++i) entries_[i] = InputEntry{};
  count_ -= drop;
}

void EventQueue::Clear() {
  std::lock_guard guard(lock_);
  for (size_t i = 0; i < count_; ++i) entries_[i] = InputEntry{};
  count_ = 0;
}

size_t EventQueue::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}

}  // namespace tembrovia::events
