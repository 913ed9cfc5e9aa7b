// Host names and addresses. The resolver blocks, so every lookup runs on a helper thread of
// its own while the caller waits in steps (a lookup abandoned by a quitting user finishes
// there by itself and is thrown away). Only IPv4 is looked up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/net_status.h"
#include "net/net_wait.h"

namespace tembrovia::net {

// What ToIP and ToHostName report about a host.
struct HostEntry {
  std::string name;                    // the official name
  std::vector<std::string> aliases;
  std::vector<std::string> addresses;  // dotted texts, the first one first
};

// The address to connect or bind to: a dotted address as it is, else the first IPv4 address
// of the name. Failures carry the resolver's reference code (11001 "host not found" ...).
NetStatus ResolveIPv4(const std::string& host, uint32_t& address, const Deadline& deadline,
                      NetWaiter& waiter);

// A dotted address looked up by address, anything else by name.
NetStatus LookupHost(const std::string& nameOrAddress, HostEntry& entry, const Deadline& deadline,
                     NetWaiter& waiter);

// This machine's name, at most 256 characters; false when the system cannot tell.
bool LocalHostName(std::string& name);

}  // namespace tembrovia::net
