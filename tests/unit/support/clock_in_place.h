// Makes a clock the platform's (PlatformClock) for as long as it lives.
#pragma once

#include "platform/clock.h"

namespace tembrovia {

class ClockInPlace {
 public:
  explicit ClockInPlace(Clock* clock) { SetPlatformClock(clock); }
  ~ClockInPlace() { SetPlatformClock(nullptr); }
  ClockInPlace(const ClockInPlace&) = delete;
  ClockInPlace& operator=(const ClockInPlace&) = delete;
};

}  // namespace tembrovia
