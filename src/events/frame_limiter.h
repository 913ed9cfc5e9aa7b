// VWait's frame limiter: at most `limit` frames a second.
#pragma once

#include <cstdint>

namespace tembrovia::events {

class FrameLimiter {
 public:
  int32_t limit() const { return limit_; }
  // Negative counts as 0; 0 means no limit (until a display gives its refresh rate).
  void set_limit(int32_t fps) { limit_ = fps < 0 ? 0 : fps; }

  // The whole milliseconds to sleep at nowUs before the next frame; call Record after it.
  // No limit, a first frame, or a second or more since the last one: 0.
  int64_t SleepMs(int64_t nowUs) const;
  void Record(int64_t nowUs) {
    lastUs_ = nowUs;
    started_ = true;
  }

 private:
  int32_t limit_ = 0;
  int64_t lastUs_ = 0;
  bool started_ = false;
};

}  // namespace tembrovia::events
