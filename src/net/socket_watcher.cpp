/*
 * One background thread, started by the first Arm, polls the armed sockets plus an eventfd. Arm,
 * Disarm and the destructor change the shared state under the mutex, bump generation_ and write
 * the eventfd, so a poll already running returns and sees the change.
 */
#include "net/socket_watcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tembrovia::net {

// If eventfd fails, signal_ stays -1, Signal does nothing and Arm never starts the thread.
SocketWatcher::SocketWatcher() : signal_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

SocketWatcher::~SocketWatcher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    armed_ = false;
  }
  Signal();
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (signal_ >= 0) ::close(signal_);
}

void SocketWatcher::Signal() {
  if (signal_ < 0) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(signal_, &one, sizeof one);
}

void SocketWatcher::Arm(std::vector<pollfd> sockets, std::function<void()> wake) {
  {
    std::lock_guard lock(mutex_);
    sockets_ = std::move(sockets);
    wake_ = std::move(wake);
    armed_ = true;
    ++generation_;
    if (!thread_.joinable() && signal_ >= 0) thread_ = std::thread([this] { Run(); });
  }
  Signal();
  changed_.notify_all();
}

void SocketWatcher::Disarm() {
  {
    std::lock_guard lock(mutex_);
    if (!armed_) return;
    armed_ = false;
    wake_ = nullptr;
    ++generation_;
  }
  Signal();
}

void SocketWatcher::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || armed_; });
    if (stop_) return;
    std::vector<pollfd> polled = sockets_;
    // The generation copied here shows after the unlocked poll whether Arm or Disarm ran
    // meanwhile; a result for an older set is dropped.
    const uint64_t generation = generation_;
    polled.push_back(pollfd{signal_, POLLIN, 0});
    lock.unlock();
    int ready = ::poll(polled.data(), polled.size(), -1);
    uint64_t drained = 0;
    // Reading resets the eventfd counter so the next poll doesn't return at once; with nothing
    // written, the non-blocking read just fails with EAGAIN.
    [[maybe_unused]] const ssize_t read = ::read(signal_, &drained, sizeof drained);
    lock.lock();
    if (ready < 0 || generation != generation_ || !armed_) continue;
    bool news = false;
    // The last entry is the eventfd, so only the entries before it count as news.
    for (size_t i = 0; i + 1 < polled.size(); ++i) news |= polled[i].revents != 0;
    if (!news) continue;
    // Rests until armed again: the program takes the news first.
    armed_ = false;
    // wake_ runs with the mutex held, so Disarm cannot return while it runs; for the same reason
    // wake_ must not call Arm or Disarm, which lock that mutex.
    if (wake_) wake_();
    wake_ = nullptr;
  }
}

}  // namespace tembrovia::net
