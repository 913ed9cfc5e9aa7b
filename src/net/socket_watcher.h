// Watches sockets for the program while it sleeps for events: a thread of its own polls the
// sockets it was handed and calls the wake function once one has something (data, a
// client, the peer's end), then rests until it is handed sockets again. So a sleeping
// program wakes for the network at once and never spins on a socket whose news it has not
// taken yet.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tembrovia::net {

class SocketWatcher {
 public:
  SocketWatcher();
  ~SocketWatcher();
  SocketWatcher(const SocketWatcher&) = delete;
  SocketWatcher& operator=(const SocketWatcher&) = delete;

  // Starts watching these sockets (each for its events); wake runs (on the watcher's thread)
  // when one is ready. Replaces what was watched before.
  void Arm(std::vector<pollfd> sockets, std::function<void()> wake);
  // Stops watching; wake is not called after this returns.
  void Disarm();

 private:
  void Run();
  void Signal();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<pollfd> sockets_;
  std::function<void()> wake_;
  uint64_t generation_ = 0;  // counts Arm and Disarm calls
  bool armed_ = false;
  bool stop_ = false;
  int signal_ = -1;          // an eventfd that ends the thread's poll
  std::thread thread_;
};

}  // namespace tembrovia::net
