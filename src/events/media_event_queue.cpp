/*
 * An event is appended under the lock and the wake function then runs without it; Take returns the
 * oldest event first.
 */
#include "events/media_event_queue.h"

namespace tembrovia::events {

void MediaEventQueue::SetWake(std::function<void()> wake) {
  std::lock_guard guard(lock_);
  wake_ = std::move(wake);
}

void MediaEventQueue::PostMediaEvent(const MediaEvent& event) {
  // The wake function is copied under the lock so it runs unlocked, while SetWake may replace the
  // stored one meanwhile.
  std::function<void()> wake;
  {
    std::lock_guard guard(lock_);
    events_.push_back(event);
    wake = wake_;
  }
  if (wake) wake();
}

std::optional<MediaEvent> MediaEventQueue::Take() {
  std::lock_guard guard(lock_);
  if (events_.empty()) return std::nullopt;
  MediaEvent first = events_.front();
  events_.pop_front();
  return first;
}

void MediaEventQueue::Clear() {
  std::lock_guard guard(lock_);
  events_.clear();
}

}  // namespace tembrovia::events
