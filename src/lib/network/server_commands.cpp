// The commands about servers and UDP objects.
#include <string>

#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/network/network_commands.h"
#include "lib/network/network_data.h"
#include "net/host_lookup.h"
#include "net/ipv4_address.h"

namespace tembrovia {
namespace {

// Backlog passed to Listen when CreateServer gets no fourth argument.
constexpr int32_t kDefaultBacklog = 32;

// The interface argument: "*" for every interface, else an address or a name.
ErrorCode ReadInterface(VMState* state, int i, uint32_t& address) {
  // An absent interface argument reads as "*", which leaves the address at 0, the value this code
  // uses for every interface; anything else goes through ResolveIPv4.
  const std::string name(OptString(state, i, "*"));
  if (name == "*") {
    address = 0;
    return ERR_NONE;
  }
  // The lookup waits through the script's waiter, and the network timeout is its total deadline. A
  // stop while waiting becomes ERR_USERABORT, not a socket error; any other failure is reported as
  // a lookup error.
  ScriptWaiter waiter(state);
  const net::NetStatus status =
      net::ResolveIPv4(name, address, net::Deadline::Total(Network(state).timeoutMs), waiter);
  if (status.result == net::NetResult::kStopped) return ERR_USERABORT;
  if (!status.ok()) return SocketError(status, net::SocketCall::kLookup);
  return ERR_NONE;
}

// Turns the step that failed into an error. A failed option setting gives ERR_SOCKOPT and drops
// the status. Bind and listen failures keep the status, tagged with their call. kSocket and any
// other step fall to kOther.
ErrorCode BindFailure(const net::NetStatus& status, net::BindStep step) {
  switch (step) {
    case net::BindStep::kOption: return ERR_SOCKOPT;
    case net::BindStep::kBind: return SocketError(status, net::SocketCall::kBind);
    case net::BindStep::kListen: return SocketError(status, net::SocketCall::kListen);
    default: return SocketError(status, net::SocketCall::kOther);
  }
}

}  // namespace

// CreateServer(id, port = 0, interface = "*", backlog = 32)
int CmdCreateServer(VMState* state) {
  // Port and backlog are read before the interface, so a bad port returns before a name lookup can
  // wait.
  CheckArgCount(state, 1, 4);
  const NewObjectId id = ReadNewObjectId(state, 1);
  uint16_t port = 0;
  if (!IsNone(state, 2)) {
    if (ErrorCode error = ReadPort(state, 2, true, port)) return error;
  }
  const int32_t backlog = OptInteger(state, 4, kDefaultBacklog);
  uint32_t address = 0;
  if (ErrorCode error = ReadInterface(state, 3, address)) return error;
  auto server = std::make_unique<ServerObject>();
  // The step starts at kSocket and is handed to Listen. Whatever it holds when Listen fails
  // chooses the error in BindFailure.
  net::BindStep step = net::BindStep::kSocket;
  if (net::NetStatus status = server->server.Listen(address, port, backlog, step); !status.ok()) {
    return BindFailure(status, step);
  }
  // The socket is already listening before PrepareNew checks the id. If that check fails, the
  // unique_ptr still owns the server, and it goes out of scope unregistered.
  NetworkData& data = Network(state);
  if (ErrorCode error = data.servers.PrepareNew(state, id)) return error;
  return PushCreated(state, data.servers.Add(id, std::move(server)), id);
}

// Closing is the shared CloseObject applied to the server list.
int CmdCloseServer(VMState* state) { return CloseObject(state, Network(state).servers); }

// CreateUDPObject(id, port = 0, interface = "*")
int CmdCreateUDPObject(VMState* state) {
  CheckArgCount(state, 1, 3);
  const NewObjectId id = ReadNewObjectId(state, 1);
  uint16_t port = 0;
  if (!IsNone(state, 2)) {
    if (ErrorCode error = ReadPort(state, 2, true, port)) return error;
  }
  uint32_t address = 0;
  if (ErrorCode error = ReadInterface(state, 3, address)) return error;
  auto udp = std::make_unique<UdpObject>();
  net::BindStep step = net::BindStep::kSocket;
  // The same step tracking as CreateServer: Bind reports how far it got, and BindFailure maps that
  // step to an error.
  if (net::NetStatus status = udp->socket.Bind(address, port, step); !status.ok()) return BindFailure(status, step);
  NetworkData& data = Network(state);
  if (ErrorCode error = data.udpObjects.PrepareNew(state, id)) return error;
  return PushCreated(state, data.udpObjects.Add(id, std::move(udp)), id);
}

int CmdCloseUDPObject(VMState* state) { return CloseObject(state, Network(state).udpObjects); }

// SendUDPData(id, data, ip, port): the address must be dotted; names are not looked up.
int CmdSendUDPData(VMState* state) {
  CheckArgCount(state, 4, 4);
  UdpObject* udp = nullptr;
  // The lookup error is held, not returned, until data, ip and port have been read. An unknown id
  // is therefore reported only after those argument checks, but before the empty-data and bad-port
  // checks.
  ErrorCode error = FindUdpObject(state, 1, &udp);
  const std::string data(CheckString(state, 2));
  const std::string ip(CheckString(state, 3));
  uint16_t port = 0;
  // Any ReadPort failure is reported below as ERR_WRONGUSAGE, not as ReadPort's own code.
  const ErrorCode badPort = ReadPort(state, 4, false, port);
  if (error) return error;
  if (data.empty() || badPort) return ERR_WRONGUSAGE;
  // Only dotted text parses. A host name such as "localhost" gives ERR_BADIP.
  const std::optional<uint32_t> address = net::ParseDottedIPv4(ip);
  if (!address) return ERR_BADIP;
  ScriptWaiter waiter(state);
  size_t sent = 0;
  const net::NetStatus status = udp->socket.SendTo(data.data(), data.size(), *address, port,
                                                   net::Deadline::Total(Network(state).timeoutMs), waiter, sent);
  // A stop during the send returns no values and no error.
  if (status.result == net::NetResult::kStopped) return 0;
  if (!status.ok()) return SocketError(status, net::SocketCall::kOther);
  PushNumber(state, static_cast<double>(sent));
  return 1;
}

// ReceiveUDPData(id, maxlength = 8192): the datagram, the sender's address and port; "", ""
// and 0 when none waits.
int CmdReceiveUDPData(VMState* state) {
  CheckArgCount(state, 1, 2);
  UdpObject* udp = nullptr;
  ErrorCode error = FindUdpObject(state, 1, &udp);
  const int64_t maxLength = OptInt64(state, 2, net::UdpSocket::kMaxDatagram);
  if (error) return error;
  if (maxLength <= 0) return ERR_WRONGUSAGE;
  std::string data;
  uint32_t address = 0;
  uint16_t port = 0;
  const size_t limit = static_cast<size_t>(std::min<int64_t>(maxLength, net::UdpSocket::kMaxDatagram));
  const bool got = udp->socket.Receive(limit, data, address, port);
  udp->dataReported = false;
  PushStringView(state, data);
  PushStringView(state, got ? net::FormatIPv4(address) : std::string());
  PushNumber(state, got ? port : 0);
  return 3;
}

}  // namespace tembrovia
