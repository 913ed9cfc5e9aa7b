// Waiting on sockets without ever blocking the program: every wait polls in steps of at most
// 10 ms of real time and asks the program between the steps (NetWaiter) whether to go on, so
// its windows stay responsive and a quit ends the wait. Time here is always the host's
// monotonic clock: a peer answers in real time, also in a headless run, whose virtual clock
// the waiter moves on by what was waited.
#pragma once

#include <chrono>
#include <cstdint>

#include "net/net_status.h"

namespace tembrovia::net {

using SteadyTime = std::chrono::steady_clock::time_point;

// The program's side of a network wait.
class NetWaiter {
 public:
  virtual ~NetWaiter() = default;

  // Called between the steps of a network operation with the real microseconds since the
  // previous call; false ends the operation (the user asked to quit).
  virtual bool Check(int64_t elapsedUs) = 0;

  // Calls Check with the time since the last call: always after a wait (waited), else only
  // once a step's worth of time has passed (busy transfers that never wait).
  bool Step(bool waited);

 private:
  SteadyTime last_ = std::chrono::steady_clock::now();
};

// A waiter that never stops and does nothing (tools, tests, benchmarks).
class PlainWaiter final : public NetWaiter {
 public:
  bool Check(int64_t) override { return true; }
};

// The network timeout as a point in time; 0 milliseconds means no limit. An idle deadline
// starts again with every bit of progress, a total one does not.
class Deadline {
 public:
  static Deadline Idle(int64_t timeoutMs) { return Deadline(timeoutMs, true); }
  static Deadline Total(int64_t timeoutMs) { return Deadline(timeoutMs, false); }
  // Bytes moved: an idle deadline starts again.
  void Progress() {
    if (idle_) Restart();
  }
  void Restart();
  bool Passed() const;
  // Milliseconds to poll for in one step: at most stepMs, less near the deadline.
  int StepMs(int stepMs) const;
  int64_t timeoutMs() const { return timeoutMs_; }

 private:
  Deadline(int64_t timeoutMs, bool idle);
  int64_t timeoutMs_;
  bool idle_;
  SteadyTime end_;
};

// The length of one wait step.
constexpr int kWaitStepMs = 10;

// Waits until fd reports one of events (POLLIN, POLLOUT; errors and hang-ups count as
// ready, for the caller to find out), the deadline passes (kTimeout) or the waiter stops it
// (kStopped).
NetStatus WaitForSocket(int fd, short events, const Deadline& deadline, NetWaiter& waiter);

}  // namespace tembrovia::net
