// The request-and-done pair between the script thread and the window thread: a call made on
// another thread is stored, the window thread is woken, and the caller waits until the window
// thread has run it. A call made on the window thread runs directly.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

namespace tembrovia {

class WindowThreadCalls {
 public:
  // The calling thread becomes the window thread.
  WindowThreadCalls() : windowThread_(std::this_thread::get_id()) {}

  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }
  void BecomeWindowThread() { windowThread_.store(std::this_thread::get_id()); }
  bool OnWindowThread() const { return windowThread_.load() == std::this_thread::get_id(); }

  // Runs fn on the window thread and returns its result.
  template <class F>
  auto Call(F&& fn) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    if (OnWindowThread()) return fn();
    if constexpr (std::is_void_v<Result>) {
      RunThere([&fn] { fn(); });
    } else {
      std::optional<Result> result;
      RunThere([&fn, &result] { result.emplace(fn()); });
      return std::move(*result);
    }
  }

  // On the window thread: runs every stored call and signals each one done.
  void RunPending();
  bool HasPending();

 private:
  struct Request {
    std::function<void()> task;
    bool done = false;
  };
  void RunThere(std::function<void()> task);

  std::atomic<std::thread::id> windowThread_;
  std::function<void()> wake_;
  std::mutex mutex_;
  std::condition_variable done_;
  std::deque<Request*> pending_;
};

}  // namespace tembrovia
