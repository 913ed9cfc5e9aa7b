// The "network" library's per-run data: its three object lists (#CLIENT, #SERVER,
// #UDPOBJECT), the network timeout, what the dispatcher's network source keeps between
// passes, and the socket watcher of the waits for events.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "lib/core/object_list.h"
#include "lib/core/runtime.h"
#include "net/net_wait.h"
#include "net/socket_errors.h"
#include "net/socket_watcher.h"
#include "net/tcp_connection.h"
#include "net/tcp_server.h"

namespace tembrovia {

struct ClientObject : ObjectRecord {
  explicit ClientObject(std::unique_ptr<net::TcpConnection> connection) : connection(std::move(connection)) {}
  std::unique_ptr<net::TcpConnection> connection;
  bool dataReported = false;    // "OnReceiveData" was sent; ReceiveData clears it
  bool closedReported = false;  // "OnDisconnect" was sent
  bool peerGone = false;        // a look found the peer's end (watched no more)
};

struct ServerObject : ObjectRecord {
  net::TcpServer server;
};

struct UdpObject : ObjectRecord {
  net::UdpSocket socket;
  bool dataReported = false;  // "OnReceiveUDPData" was sent; ReceiveUDPData clears it
};

// The network timeout a run starts with, in milliseconds.
constexpr int64_t kDefaultNetworkTimeoutMs = 10000;

struct NetworkData : LibraryData {
  ObjectList<ClientObject> clients{kTypeClient, ERR_FINDCLIENT};
  ObjectList<ServerObject> servers{kTypeServer, ERR_FINDSERVER};
  ObjectList<UdpObject> udpObjects{kTypeUdpObject, ERR_FINDUDPOBJECT};
  int64_t timeoutMs = kDefaultNetworkTimeoutMs;  // 0: no limit
  // The dispatcher's network source: sockets the last poll found ready and not yet looked
  // at, and where each walk goes on (so one busy object cannot starve the others).
  std::unordered_set<int> ready;
  size_t nextUdp = 0;
  size_t nextServer = 0;
  size_t nextClient = 0;
  std::unique_ptr<net::SocketWatcher> watcher;  // made on the first sleep that needs it
};

inline NetworkData& Network(VMState* state) { return Runtime(state).Data<NetworkData>(); }

// The program's side of a network wait on the script thread: headless runs move their
// virtual clock on by the real time waited; the displays take in the window thread's
// news; a quit ends the wait.
class ScriptWaiter final : public net::NetWaiter {
 public:
  explicit ScriptWaiter(VMState* state) : state_(state) {}
  bool Check(int64_t elapsedUs) override;

 private:
  VMState* state_;
};

// Moves a headless run's virtual clock on by us microseconds (firing the timers on the way);
// nothing on real time.
void AdvanceVirtualClock(VMState* state, int64_t us);

// ERR_SOCKET with the status's text.
ErrorCode SocketError(const net::NetStatus& status, net::SocketCall call);
// Argument i as a port number 0..65535 (from 1 when zero is not allowed): ERR_WRONGUSAGE.
ErrorCode ReadPort(VMState* state, int i, bool zeroAllowed, uint16_t& port);

// CloseConnection, CloseServer, CloseUDPObject: frees the object of argument 1.
int CloseObject(VMState* state, ObjectListBase& list);

// Finding the objects of arguments: the library's find errors.
ErrorCode FindClient(VMState* state, int i, ClientObject** client);
ErrorCode FindServer(VMState* state, int i, ServerObject** server);
ErrorCode FindUdpObject(VMState* state, int i, UdpObject** udp);

// The dispatcher's network source and the sleep that watches sockets (network_events.cpp).
bool PollNetwork(VMState* state, struct DispatchOutcome& outcome, ErrorCode& error);
bool SleepOnNetwork(VMState* state);

ErrorCode InitNetworkLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
