// The player's message port: a Unix-domain datagram socket named after the port in
// $XDG_RUNTIME_DIR (or /tmp/tembrovia-<uid>), read by a small thread that queues what
// arrives for "OnUserMessage" and wakes the script.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "common/error_codes.h"

namespace tembrovia::events {

// The directory the port sockets live in (made private to the user when it is ours).
std::string PortDirectory();
// The socket path of a port name (hex of the name, or of its hash when too long).
std::string PortSocketPath(const std::string& directory, const std::string& name);

class UserPorts {
 public:
  explicit UserPorts(std::function<void()> wake = {}) : wake_(std::move(wake)) {}
  ~UserPorts();
  UserPorts(const UserPorts&) = delete;
  UserPorts& operator=(const UserPorts&) = delete;

  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }
  // Gives the player this port name (replacing an earlier one). ERR_WRONGUSAGE for a name
  // of 128 characters or more or an empty one, ERR_CREATEPORT when the socket cannot be made
  // (another running player holds the name).
  ErrorCode Open(const std::string& name);
  void Close();
  const std::string& name() const { return name_; }

  // Sends to another player's port: ERR_WRONGUSAGE for our own, ERR_FINDPORT when no player
  // takes it.
  ErrorCode Send(const std::string& port, const std::string& message);

  std::optional<std::string> TakeMessage();
  size_t Pending();

  // The directory to use instead of PortDirectory() (tests).
  void set_directory(std::string directory) { directory_ = std::move(directory); }

 private:
  void ReceiveLoop(int socket, int stopPipe, std::string name);

  std::function<void()> wake_;
  std::string directory_;
  std::string name_;
  std::string path_;
  int socket_ = -1;
  int stopPipe_[2] = {-1, -1};
  std::thread receiver_;
  std::mutex lock_;
  std::deque<std::string> messages_;
};

}  // namespace tembrovia::events
