// Host names and addresses, the reachability test and the network timeout.
#include <cstdlib>
#include <string>

#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/network/network_commands.h"
#include "lib/network/network_data.h"
#include "net/host_lookup.h"

namespace tembrovia {
namespace {

// The web server IsOnline tries: a host that is always there, unless TEMBROVIA_ONLINE_HOST
// names another ("host" or "host:port"; tests point it at a server of their own).
constexpr const char* kOnlineHost = "example.com";
// The port used when the environment variable names a host without a port.
constexpr uint16_t kOnlinePort = 80;

void SetStringField(VMState* state, const char* name, const std::string& text) {
  PushStringView(state, text);
  // The table must be on top before the call: the string pushed here sits above it, hence index
  // -2.
  SetField(state, -2, name);
}

// Names at keys 1, 2, ...
void SetListField(VMState* state, const char* name, const std::vector<std::string>& items) {
  NewTable(state);
  for (size_t i = 0; i < items.size(); ++i) {
    PushStringView(state, items[i]);
    RawSetI(state, -2, static_cast<int>(i + 1));
  }
  // With the list table now on top, the outer table is again at -2.
  SetField(state, -2, name);
}

// ToIP and ToHostName: the first result, then the table of names and addresses.
int LookUp(VMState* state, bool wantName) {
  CheckArgCount(state, 1, 1);
  const std::string text(CheckString(state, 1));
  ScriptWaiter waiter(state);
  net::HostEntry entry;
  const net::NetStatus status =
      net::LookupHost(text, entry, net::Deadline::Total(Network(state).timeoutMs), waiter);
  if (status.result == net::NetResult::kStopped) return 0;
  if (!status.ok()) return SocketError(status, net::SocketCall::kLookup);
  // Without wantName the first address is pushed, or an empty string when the lookup found none.
  if (wantName) PushStringView(state, entry.name);
  else PushStringView(state, entry.addresses.empty() ? std::string() : entry.addresses.front());
  // The second result: a table with "name", "alias" and "ip", the last two lists keyed from 1.
  NewTable(state);
  SetStringField(state, "name", entry.name);
  SetListField(state, "alias", entry.aliases);
  SetListField(state, "ip", entry.addresses);
  return 2;
}

}  // namespace

int CmdGetHostName(VMState* state) {
  CheckArgCount(state, 0, 0);
  std::string name;
  // A failure is ERR_HOSTNAME, not a socket error.
  if (!net::LocalHostName(name)) return ERR_HOSTNAME;
  PushStringView(state, name);
  return 1;
}

int CmdToIP(VMState* state) { return LookUp(state, false); }
int CmdToHostName(VMState* state) { return LookUp(state, true); }

int CmdIsOnline(VMState* state) {
  CheckArgCount(state, 0, 0);
  std::string host = kOnlineHost;
  uint16_t port = kOnlinePort;
  if (const char* chosen = std::getenv("TEMBROVIA_ONLINE_HOST"); chosen && *chosen) {
    const std::string text(chosen);
    const size_t colon = text.rfind(':');
    // Without a colon rfind gives npos and the whole text is the host; "localhost:8080" gives host
    // "localhost" and port 8080.
    host = text.substr(0, colon);
    if (colon != std::string::npos) port = static_cast<uint16_t>(std::atoi(text.c_str() + colon + 1));
  }
  ScriptWaiter waiter(state);
  const net::Deadline deadline = net::Deadline::Total(Network(state).timeoutMs);
  uint32_t address = 0;
  net::TcpConnection connection;
  // A port of 0, such as from "host:x", gives 0 without any lookup; the lookup and the connect
  // share one total deadline, and any failure becomes 0, not an error.
  const bool online = port != 0 && net::ResolveIPv4(host, address, deadline, waiter).ok() &&
                      connection.Connect(address, port, deadline, waiter).ok();
  PushNumber(state, online ? 1 : 0);
  return 1;
}

int CmdSetNetworkTimeout(VMState* state) {
  CheckArgCount(state, 1, 1);
  const int64_t ms = CheckInt64(state, 1);
  // Zero stays allowed and means no limit; the new value applies to each later command, which
  // reads it when it starts.
  if (ms < 0) return ERR_WRONGUSAGE;
  Network(state).timeoutMs = ms;
  return 0;
}

}  // namespace tembrovia
