/*
 * Carries calls from other threads onto the window thread: RunThere queues a stack-held Request
 * and blocks, and the window thread's RunPending takes requests one at a time in order, runs each
 * and marks it done.
 */
#include "platform/window_thread_calls.h"

namespace tembrovia {

void WindowThreadCalls::RunThere(std::function<void()> task) {
  Request request{std::move(task)};
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(&request);
  }
  if (wake_) wake_();
  std::unique_lock lock(mutex_);
  // The request lives on this caller's stack, so the caller stays here until RunPending sets done
  // under the mutex; the predicate also covers a notify that comes before the wait starts.
  done_.wait(lock, [&request] { return request.done; });
}

bool WindowThreadCalls::HasPending() {
  std::lock_guard lock(mutex_);
  return !pending_.empty();
}

void WindowThreadCalls::RunPending() {
  for (;;) {
    Request* request = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      request = pending_.front();
      pending_.pop_front();
    }
    // Run without the lock: the task may itself post events or take other locks.
    request->task();
    {
      std::lock_guard lock(mutex_);
      request->done = true;
    }
    done_.notify_all();
  }
}

}  // namespace tembrovia
