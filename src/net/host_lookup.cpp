/*
 * Resolves host names to IPv4 addresses and looks up host entries. The blocking resolver calls run
 * on a detached helper thread through RunLookup, while the calling thread waits in steps of the
 * deadline and calls the waiter between steps so the user can stop. The helper and the caller
 * share a heap-allocated state held by shared pointers, so a helper that finishes after the caller
 * has given up writes into state nobody reads any more. Resolver failures become reference codes,
 * with 11001 used when the resolver's code maps to none.
 */
#include "net/host_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "net/ipv4_address.h"
#include "net/socket_errors.h"

namespace tembrovia::net {
namespace {

// Runs work on a helper thread and waits for it in steps. The state is shared, so a wait
// that gives up leaves the thread to finish into it alone.
template <class Result>
NetStatus RunLookup(std::function<Result()> work, Result& result, const Deadline& deadline,
                    NetWaiter& waiter) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    Result result{};
  };
  auto shared = std::make_shared<Shared>();
  try {
    // The thread holds its own copy of the shared pointer, so the state outlives this function if
    // the wait gives up first.
    std::thread([shared, work = std::move(work)] {
      Result value = work();
      std::lock_guard lock(shared->mutex);
      shared->result = std::move(value);
      shared->finished = true;
      shared->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return NetStatus::Failed(10067);  // no thread to be had
  }
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->done.wait_for(lock, std::chrono::milliseconds(deadline.StepMs(kWaitStepMs)),
                          [&] { return shared->finished; });
    if (shared->finished) {
      result = std::move(shared->result);
      return {};
    }
    // The lock is released during the waiter's step so the helper can store its result meanwhile.
    lock.unlock();
    const bool goOn = waiter.Step(true);
    lock.lock();
    if (!goOn) return NetStatus::Of(NetResult::kStopped);
    // The finished check after the deadline lets a result that arrived during the step still
    // count.
    if (deadline.Passed() && !shared->finished) return NetStatus::Of(NetResult::kTimeout);
  }
}

struct Resolved {
  int code = 0;  // reference code of the failure
  uint32_t address = 0;
};

Resolved ResolveName(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  // Only IPv4 stream addresses are requested, and the first one in the list is used.
  const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  Resolved resolved;
  if (result != 0 || !list) {
    resolved.code = SocketCodeOfResolver(result, false);
    if (resolved.code == 0) resolved.code = 11001;
    return resolved;
  }
  const auto* in = reinterpret_cast<const sockaddr_in*>(list->ai_addr);
  // Stored in host byte order, the same as ParseDottedIPv4 returns.
  resolved.address = ntohl(in->sin_addr.s_addr);
  ::freeaddrinfo(list);
  return resolved;
}

struct Looked {
  int code = 0;
  HostEntry entry;
};

Looked FromHostent(const hostent* host) {
  Looked looked;
  looked.entry.name = host->h_name ? host->h_name : "";
  for (char** alias = host->h_aliases; alias && *alias; ++alias) looked.entry.aliases.emplace_back(*alias);
  if (host->h_addrtype == AF_INET && host->h_length == 4) {
    for (char** item = host->h_addr_list; item && *item; ++item) {
      uint32_t address = 0;
      // memcpy avoids reading a possibly unaligned address through a pointer; ntohl then turns
      // network order into host order for FormatIPv4.
      std::memcpy(&address, *item, 4);
      looked.entry.addresses.push_back(FormatIPv4(ntohl(address)));
    }
  }
  return looked;
}

Looked LookupEntry(const std::string& text) {
  hostent storage{};
  hostent* found = nullptr;
  int hostError = 0;
  std::vector<char> buffer(16384);
  // The buffer doubles on ERANGE: 16 KiB, then 32, 64, 128, 256 and 512 KiB across six attempts.
  // If it is still too small, found stays null and the call fails.
  for (int attempt = 0; attempt < 6; ++attempt) {
    int result = 0;
    if (std::optional<uint32_t> dotted = ParseDottedIPv4(text)) {
      // gethostbyaddr_r expects the address in network byte order.
      const uint32_t network = htonl(*dotted);
      result = ::gethostbyaddr_r(&network, 4, AF_INET, &storage, buffer.data(), buffer.size(), &found,
                                 &hostError);
    } else {
      result = ::gethostbyname_r(text.c_str(), &storage, buffer.data(), buffer.size(), &found, &hostError);
    }
    if (result == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    break;
  }
  if (!found) {
    Looked failed;
    failed.code = SocketCodeOfResolver(hostError, true);
    if (failed.code == 0) failed.code = 11001;
    return failed;
  }
  return FromHostent(found);
}

}  // namespace

NetStatus ResolveIPv4(const std::string& host, uint32_t& address, const Deadline& deadline,
                      NetWaiter& waiter) {
  // Dotted text needs no resolver and no thread.
  if (std::optional<uint32_t> dotted = ParseDottedIPv4(host)) {
    address = *dotted;
    return {};
  }
  // c_str would end the text at an embedded NUL and resolve a shorter name, so such hosts are
  // rejected.
  if (host.empty() || host.find('\0') != std::string::npos) return NetStatus::Failed(11001);
  Resolved resolved;
  // host is captured by value because the helper thread may outlive this call.
  NetStatus status = RunLookup<Resolved>([host] { return ResolveName(host); }, resolved, deadline, waiter);
  if (!status.ok()) return status;
  if (resolved.code != 0) return NetStatus::Failed(resolved.code);
  address = resolved.address;
  return {};
}

NetStatus LookupHost(const std::string& nameOrAddress, HostEntry& entry, const Deadline& deadline,
                     NetWaiter& waiter) {
  if (nameOrAddress.empty() || nameOrAddress.find('\0') != std::string::npos) {
    return NetStatus::Failed(11001);
  }
  Looked looked;
  NetStatus status =
      RunLookup<Looked>([nameOrAddress] { return LookupEntry(nameOrAddress); }, looked, deadline, waiter);
  if (!status.ok()) return status;
  if (looked.code != 0) return NetStatus::Failed(looked.code);
  entry = std::move(looked.entry);
  return {};
}

bool LocalHostName(std::string& name) {
  char buffer[257] = {};
  // Passing one byte less than the buffer keeps the zeroed last byte as a terminator even if the
  // name is cut short.
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return false;
  name = buffer;
  return true;
}

}  // namespace tembrovia::net
