/*
 * Computes how long VWait sleeps so frames stay 1/limit seconds apart. Example: with a limit of 50
 * and 5000 µs elapsed, (20000 − 5000) / 1000 = 15 ms.
 */
#include "events/frame_limiter.h"

namespace tembrovia::events {

int64_t FrameLimiter::SleepMs(int64_t nowUs) const {
  if (limit_ <= 0 || !started_) return 0;
  const int64_t elapsed = nowUs - lastUs_;
  const int64_t frameUs = 1000000 / limit_;
  // A clock that went backwards, a gap of a second or more, or a full frame already passed means
  // no sleep.
  if (elapsed < 0 || elapsed >= 1000000 || elapsed >= frameUs) return 0;
  return (frameUs - elapsed) / 1000;
}

}  // namespace tembrovia::events
