/*
 * Gives the player a named message port as a Unix-domain datagram socket whose file name comes
 * from the port name, and sends datagrams to other players' ports. Open binds the socket, clearing
 * a stale socket file that nobody answers on, then makes a stop pipe and starts a receiver thread.
 * ReceiveLoop polls the socket and the pipe, keeps only datagrams whose packed port name equals
 * ours, queues their messages under lock_ and calls wake_. TakeMessage and Pending read that queue
 * from other threads. Close must write the stop byte and join the thread before the descriptors
 * are closed and the file removed.
 */
#include "events/user_ports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "events/user_message.h"

namespace tembrovia::events {
namespace {

// Size of the receive buffer; Send refuses anything larger, so a datagram from Send always fits it
// whole.
constexpr size_t kMaxDatagram = 256 * 1024;

// False when the path plus its terminating NUL would not fit sun_path; zeroing the address first
// supplies that NUL, since string::copy writes no terminator.
bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

// Lowercase, two digits per byte, high nibble first: byte 0x3a gives "3a".
std::string Hex(const unsigned char* bytes, size_t size) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out.push_back(kDigits[bytes[i] >> 4]);
    out.push_back(kDigits[bytes[i] & 15]);
  }
  return out;
}

}  // namespace

// XDG_RUNTIME_DIR is used only when set to an absolute path; otherwise uid 1000 gets
// /tmp/tembrovia-1000, and an already existing directory is returned as it is.
std::string PortDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return runtime;
  std::string directory = "/tmp/tembrovia-" + std::to_string(getuid());
  mkdir(directory.c_str(), 0700);
  return directory;
}

// Hex encoding lets any name bytes, '/' and NUL included, form one file name: port "ab" becomes
// <dir>/tembrovia-port-6162. Each byte takes two characters, so a long name can exceed sun_path
// and falls through to the hash.
std::string PortSocketPath(const std::string& directory, const std::string& name) {
  std::string path = directory + "/tembrovia-port-" +
                     Hex(reinterpret_cast<const unsigned char*>(name.data()), name.size());
  if (path.size() < sizeof(sockaddr_un{}.sun_path)) return path;
  // FNV-1a: a long name gets a short file name; the datagram still names the port in full.
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
  unsigned char bytes[8];
  // Big-endian bytes, so the 16 digits read as the hash value; the 'h', which is no hex digit,
  // keeps these names apart from hex-of-name ones.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(hash >> (56 - 8 * i));
  return directory + "/tembrovia-port-h" + Hex(bytes, 8);
}

// A std::thread still joinable at destruction terminates the program, so the receiver is stopped
// and joined here.
UserPorts::~UserPorts() { Close(); }

ErrorCode UserPorts::Open(const std::string& name) {
  if (name.empty() || name.size() > kMaxPortNameLength) return ERR_WRONGUSAGE;
  // The earlier port is closed first, so a failure below leaves the player with no port at all.
  Close();
  const std::string directory = directory_.empty() ? PortDirectory() : directory_;
  const std::string path = PortSocketPath(directory, name);
  sockaddr_un address;
  if (!FillAddress(path, address)) return ERR_CREATEPORT;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return ERR_CREATEPORT;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // A socket file left by a player that ended without removing it: nobody answers on it.
    const int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // bind failed because the file exists; a successful connect means a live socket is bound there
    // and the name is taken.
    const bool alive = probe >= 0 &&
                       connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0) close(probe);
    // On EACCES the file is left alone; otherwise the stale file is removed and bind tried once
    // more.
    if (alive || errno == EACCES || unlink(path.c_str()) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return ERR_CREATEPORT;
    }
  }
  // The pipe lets Close interrupt the blocking poll; on failure the freshly bound socket file is
  // unlinked so the name is not left occupied.
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) {
    close(fd);
    unlink(path.c_str());
    return ERR_CREATEPORT;
  }
  socket_ = fd;
  name_ = name;
  path_ = path;
  // Descriptors and name are passed by value, so the thread never reads socket_, stopPipe_ or
  // name_, which Close resets after the join.
  receiver_ = std::thread([this, fd, stop = stopPipe_[0], name] { ReceiveLoop(fd, stop, name); });
  return ERR_NONE;
}

// socket_ < 0 means no open port, so a second Close does nothing. Joining before closing keeps the
// thread from polling a closed or reused descriptor.
void UserPorts::Close() {
  if (socket_ < 0) return;
  const char byte = 0;
  [[maybe_unused]] ssize_t written = write(stopPipe_[1], &byte, 1);
  receiver_.join();
  close(socket_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
  unlink(path_.c_str());
  socket_ = -1;
  stopPipe_[0] = stopPipe_[1] = -1;
  name_.clear();
  path_.clear();
}

// Waits with no timeout on both descriptors. Any event on the stop pipe, error or hangup included,
// ends the loop, as does a poll failure other than EINTR.
void UserPorts::ReceiveLoop(int fd, int stop, std::string name) {
  std::vector<char> buffer(kMaxDatagram);
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    // MSG_DONTWAIT keeps a spurious readiness from blocking the thread in recv, where the stop
    // byte could not reach it.
    const ssize_t size = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (size <= 0) continue;
    std::string message;
    // Datagrams for another name are dropped, e.g. one whose long name hashes to the same socket
    // file.
    if (!UnpackUserMessage(std::string_view(buffer.data(), static_cast<size_t>(size)), name,
                           message)) {
      continue;
    }
    {
      std::lock_guard guard(lock_);
      messages_.push_back(std::move(message));
    }
    // Called on the receiver thread, outside lock_.
    if (wake_) wake_();
  }
}

ErrorCode UserPorts::Send(const std::string& port, const std::string& message) {
  if (port.empty() || port.size() > kMaxPortNameLength) return ERR_FINDPORT;
  // Only our own open port is refused; with no port open any name may be tried.
  if (socket_ >= 0 && port == name_) return ERR_WRONGUSAGE;
  const std::string directory = directory_.empty() ? PortDirectory() : directory_;
  sockaddr_un address;
  if (!FillAddress(PortSocketPath(directory, port), address)) return ERR_FINDPORT;
  const std::string datagram = PackUserMessage(port, message);
  if (datagram.size() > kMaxDatagram) return ERR_FINDPORT;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return ERR_FINDPORT;
  // An unbound socket is enough for sendto; no socket file, no receiver or a partial send all come
  // back as ERR_FINDPORT.
  const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), 0,
                              reinterpret_cast<sockaddr*>(&address), sizeof address);
  close(fd);
  return sent == static_cast<ssize_t>(datagram.size()) ? ERR_NONE : ERR_FINDPORT;
}

// Oldest first; nullopt when the queue is empty.
std::optional<std::string> UserPorts::TakeMessage() {
  std::lock_guard guard(lock_);
  if (messages_.empty()) return std::nullopt;
  std::string first = std::move(messages_.front());
  messages_.pop_front();
  return first;
}

size_t UserPorts::Pending() {
  std::lock_guard guard(lock_);
  return messages_.size();
}

}  // namespace tembrovia::events
