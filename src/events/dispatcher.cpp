#include "events/dispatcher.h"

namespace tembrovia::events {

bool Dispatcher::Walk(int start, const std::function<bool(Source)>& trySource) {
  const int count = static_cast<int>(Source::kCount);
  for (int s = start; s < count; ++s) {
    const Source source = static_cast<Source>(s);
    if (trySource(source)) {
      // The timers and the queued input continue inside the same source next time; any
      // other source lets the ones after it have their turn.
      resume_ = (source == Source::kTimers) ? s : s + 1;
      if (resume_ >= count) resume_ = 0;
      return true;
    }
    if (source == Source::kTimers) timerPosition_ = 0;
  }
  resume_ = 0;
  return false;
}

bool Dispatcher::RunPass(const std::function<bool(Source)>& trySource) {
  const int start = resume_;
  if (Walk(start, trySource)) return true;
  return start != 0 && Walk(0, trySource);
}

void Dispatcher::Reset() {
  resume_ = 0;
  timerPosition_ = 0;
}

}  // namespace tembrovia::events
