/*
 * Deadline turns a millisecond timeout into a point on the monotonic clock. WaitForSocket polls
 * one socket in steps no longer than kWaitStepMs or the time left. After each step NetWaiter::Step
 * hands the elapsed real time to the program's Check, and a false from Check ends the wait as
 * kStopped.
 */
#include "net/net_wait.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace tembrovia::net {

bool NetWaiter::Step(bool waited) {
  const SteadyTime now = std::chrono::steady_clock::now();
  const int64_t elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
  // Busy callers pass waited=false after every chunk, so Check runs about once per step; last_
  // stays put, so the elapsed time keeps adding up until then.
  if (!waited && elapsedUs < kWaitStepMs * 1000) return true;
  last_ = now;
  return Check(elapsedUs);
}

Deadline::Deadline(int64_t timeoutMs, bool idle) : timeoutMs_(std::max<int64_t>(timeoutMs, 0)), idle_(idle) {
  Restart();
}

void Deadline::Restart() {
  if (timeoutMs_ > 0) end_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
}

bool Deadline::Passed() const {
  return timeoutMs_ > 0 && std::chrono::steady_clock::now() >= end_;
}

int Deadline::StepMs(int stepMs) const {
  if (timeoutMs_ <= 0) return stepMs;
  const int64_t left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now()).count();
  // The +1 rounds up the truncated milliseconds so a step doesn't end just short of the deadline:
  // 3.4 ms left gives 4, and a passed deadline gives 0.
  return static_cast<int>(std::clamp<int64_t>(left + 1, 0, stepMs));
}

NetStatus WaitForSocket(int fd, short events, const Deadline& deadline, NetWaiter& waiter) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, deadline.StepMs(kWaitStepMs));
    if (ready < 0 && errno != EINTR) return NetStatus::FromErrno(errno);
    if (!waiter.Step(ready == 0)) return NetStatus::Of(NetResult::kStopped);
    if (ready > 0) return {};
    if (deadline.Passed()) return NetStatus::Of(NetResult::kTimeout);
  }
}

}  // namespace tembrovia::net
