// The commands about connections: opening, closing, sending, the three receive modes and the
// addresses of both ends.
#include <algorithm>
#include <string>

#include "common/error_state.h"
#include "common/string_limits.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/network/network_commands.h"
#include "lib/network/network_data.h"
#include "net/host_lookup.h"
#include "net/ipv4_address.h"
#include "net/receive_modes.h"

namespace tembrovia {
namespace {

// Receive modes of ReceiveData; their values match RECEIVEALL, RECEIVEBYTES and RECEIVELINE in
// library_table.cpp.
constexpr int32_t kReceiveAll = 0;
constexpr int32_t kReceiveBytes = 1;
constexpr int32_t kReceiveLine = 2;

// Socket kinds for the type argument of GetLocalIP and GetLocalPort, equal to the
// NETWORKCONNECTION, NETWORKSERVER and NETWORKUDP constants.
constexpr int32_t kNetworkConnection = 99;
constexpr int32_t kNetworkServer = 115;
constexpr int32_t kNetworkUdp = 117;

// The socket of argument 1 named by argument 2's type (#NETWORKCONNECTION ...).
ErrorCode SocketOfType(VMState* state, int& fd) {
  // Without argument 2 the id is looked up as a connection; any value other than the three kinds
  // gives ERR_WRONGUSAGE before any lookup.
  const int32_t type = OptInteger(state, 2, kNetworkConnection);
  switch (type) {
    case kNetworkConnection: {
      ClientObject* client = nullptr;
      if (ErrorCode error = FindClient(state, 1, &client)) return error;
      fd = client->connection->fd();
      return ERR_NONE;
    }
    case kNetworkServer: {
      ServerObject* server = nullptr;
      if (ErrorCode error = FindServer(state, 1, &server)) return error;
      fd = server->server.fd();
      return ERR_NONE;
    }
    case kNetworkUdp: {
      UdpObject* udp = nullptr;
      if (ErrorCode error = FindUdpObject(state, 1, &udp)) return error;
      fd = udp->socket.fd();
      return ERR_NONE;
    }
    default: return ERR_WRONGUSAGE;
  }
}

// GetConnectionIP and friends: one end's address of a socket, as text or as its port.
int PushAddress(VMState* state, int fd, bool peer, bool asPort) {
  uint32_t address = 0;
  uint16_t port = 0;
  // peer picks the remote end, otherwise the local one; each end has its own error code when its
  // address cannot be read.
  if (!net::SocketAddress(fd, peer, address, port)) return peer ? ERR_PEERNAME : ERR_SOCKNAME;
  if (asPort) PushNumber(state, port);
  else PushStringView(state, net::FormatIPv4(address));
  return 1;
}

int PeerAddress(VMState* state, bool asPort) {
  // Only connections have a peer here, so exactly one argument and no type.
  CheckArgCount(state, 1, 1);
  ClientObject* client = nullptr;
  if (ErrorCode error = FindClient(state, 1, &client)) return error;
  return PushAddress(state, client->connection->fd(), true, asPort);
}

int LocalAddress(VMState* state, bool asPort) {
  CheckArgCount(state, 1, 2);
  int fd = -1;
  if (ErrorCode error = SocketOfType(state, fd)) return error;
  return PushAddress(state, fd, false, asPort);
}

}  // namespace

// OpenConnection(id, host, port)
int CmdOpenConnection(VMState* state) {
  CheckArgCount(state, 3, 3);
  const NewObjectId id = ReadNewObjectId(state, 1);
  const std::string host(CheckString(state, 2));
  uint16_t port = 0;
  // Zero is not allowed as a port to connect to.
  if (ErrorCode error = ReadPort(state, 3, false, port)) return error;
  NetworkData& data = Network(state);
  ScriptWaiter waiter(state);
  // One total deadline covers both the lookup and the connect, so a slow lookup shortens the time
  // left to connect.
  const net::Deadline deadline = net::Deadline::Total(data.timeoutMs);
  uint32_t address = 0;
  net::NetStatus status = net::ResolveIPv4(host, address, deadline, waiter);
  // A user who quits meanwhile ends the script, not this command.
  if (status.result == net::NetResult::kStopped) return 0;
  if (!status.ok()) return SocketError(status, net::SocketCall::kLookup);
  auto connection = std::make_unique<net::TcpConnection>();
  status = connection->Connect(address, port, deadline, waiter);
  // A quit during the connect also ends the command with no results.
  if (status.result == net::NetResult::kStopped) return 0;
  if (!status.ok()) return SocketError(status, net::SocketCall::kConnect);
  // The id is prepared only after the lookup and connect succeeded, so their failures return
  // before the client list is touched.
  if (ErrorCode error = data.clients.PrepareNew(state, id)) return error;
  ClientObject& client = data.clients.Add(id, std::make_unique<ClientObject>(std::move(connection)));
  return PushCreated(state, client, id);
}

int CmdCloseConnection(VMState* state) { return CloseObject(state, Network(state).clients); }

// SendData(id, data): the bytes that went, also when not all could.
int CmdSendData(VMState* state) {
  CheckArgCount(state, 2, 2);
  ClientObject* client = nullptr;
  // The lookup's error is held until argument 2 has passed CheckString, so both arguments are
  // checked before any error returns.
  ErrorCode error = FindClient(state, 1, &client);
  const std::string data(CheckString(state, 2));
  if (error) return error;
  ScriptWaiter waiter(state);
  // An idle deadline, unlike the total one of OpenConnection.
  net::Deadline deadline = net::Deadline::Idle(Network(state).timeoutMs);
  size_t sent = 0;
  // Only the count that Send fills in becomes the result.
  client->connection->Send(data, deadline, waiter, sent);
  PushNumber(state, static_cast<double>(sent));
  return 1;
}

// ReceiveData(id, mode[, arg]): the data, its length and whether the receive completed.
int CmdReceiveData(VMState* state) {
  CheckArgCount(state, 2, 3);
  ClientObject* client = nullptr;
  ErrorCode error = FindClient(state, 1, &client);
  const int32_t mode = CheckInteger(state, 2);
  if (error) return error;
  const int64_t timeoutMs = Network(state).timeoutMs;
  ScriptWaiter waiter(state);
  net::Received received;
  switch (mode) {
    case kReceiveAll:
      // Argument 3 is an optional flag here, true by default.
      received = net::ReceiveEverything(*client->connection, OptFlag(state, 3, true), timeoutMs, waiter);
      break;
    case kReceiveBytes: {
      const int64_t count = CheckInt64(state, 3);
      // Counts from 1 up to kMaxStringLength pass; 0, a negative count or a longer one gives
      // ERR_WRONGUSAGE.
      if (count <= 0 || static_cast<uint64_t>(count) > kMaxStringLength) return ERR_WRONGUSAGE;
      received = net::ReceiveCount(*client->connection, static_cast<size_t>(count), timeoutMs, waiter);
      break;
    }
    // Line mode ignores argument 3.
    case kReceiveLine: received = net::ReceiveOneLine(*client->connection, timeoutMs, waiter); break;
    default: return ERR_WRONGUSAGE;
  }
  // Clearing the flag lets the event source watch this connection again and report "OnReceiveData"
  // for later data.
  client->dataReported = false;
  PushStringView(state, received.data);
  PushNumber(state, static_cast<double>(received.data.size()));
  // Three results: the data, its length in bytes, and 1 when the receive completed, else 0.
  PushNumber(state, received.complete ? 1 : 0);
  return 3;
}

int CmdGetConnectionIP(VMState* state) { return PeerAddress(state, false); }
int CmdGetConnectionPort(VMState* state) { return PeerAddress(state, true); }
int CmdGetLocalIP(VMState* state) { return LocalAddress(state, false); }
int CmdGetLocalPort(VMState* state) { return LocalAddress(state, true); }

}  // namespace tembrovia
