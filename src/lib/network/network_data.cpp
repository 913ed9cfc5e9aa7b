/*
 * Shared helpers of the network commands: reading ports, turning socket failures into ERR_SOCKET
 * with text, finding objects by argument id, and the waiter for blocking network calls. A command
 * makes a ScriptWaiter and hands it to the net calls; its Check moves a headless run's clock on,
 * updates the displays and ends the wait on a quit. InitNetworkLibrary registers the three object
 * lists that the Find helpers search and installs the poll and sleep hooks.
 */
#include "lib/network/network_data.h"

#include "common/error_state.h"
#include "lib/core/arguments.h"
#include "lib/core/integer_arguments.h"
#include "lib/core/object_registry.h"
#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"

namespace tembrovia {

void AdvanceVirtualClock(VMState* state, int64_t us) {
  events::EventLoop& loop = Events(state);
  // Real-time runs, and a zero or negative span, change nothing.
  if (!loop.virtualTime() || us <= 0) return;
  // From a clock at 1,000,000 us, us = 250,000 waits toward 1,250,000, stopping after 64 rounds
  // even if the target is not yet reached.
  const int64_t target = loop.clock().PeekUs() + us;
  // Each wait ends at a timer on the way (or a wake): a few rounds reach the target.
  for (int round = 0; round < 64 && loop.clock().PeekUs() < target; ++round) loop.Wait(target);
}

bool ScriptWaiter::Check(int64_t elapsedUs) {
  AdvanceVirtualClock(state_, elapsedUs);
  SyncDisplays(state_);
  return !ScriptShouldStop(state_);
}

ErrorCode SocketError(const net::NetStatus& status, net::SocketCall call) {
  SetErrorText(net::SocketErrorText(status, call));
  return ERR_SOCKET;
}

ErrorCode ReadPort(VMState* state, int i, bool zeroAllowed, uint16_t& port) {
  const int64_t value = CheckInt64(state, i);
  // With zeroAllowed false, 0 is rejected: 1 to 65535 pass, while 65536 or -1 never do.
  if (value < (zeroAllowed ? 0 : 1) || value > 65535) return ERR_WRONGUSAGE;
  port = static_cast<uint16_t>(value);
  return ERR_NONE;
}

int CloseObject(VMState* state, ObjectListBase& list) {
  CheckArgCount(state, 1, 1);
  return list.Free(state, ReadObjectId(state, 1));
}

ErrorCode FindClient(VMState* state, int i, ClientObject** client) {
  return Network(state).clients.Find(ReadObjectId(state, i), Access::kRead, client);
}

ErrorCode FindServer(VMState* state, int i, ServerObject** server) {
  return Network(state).servers.Find(ReadObjectId(state, i), Access::kRead, server);
}

ErrorCode FindUdpObject(VMState* state, int i, UdpObject** udp) {
  return Network(state).udpObjects.Find(ReadObjectId(state, i), Access::kRead, udp);
}

ErrorCode InitNetworkLibrary(VMState* state, LibraryRuntime& runtime) {
  NetworkData& data = runtime.Data<NetworkData>();
  SetNetworkHooks(state, PollNetwork, SleepOnNetwork);
  if (ErrorCode error = RegisterObjectList(state, data.clients)) return error;
  if (ErrorCode error = RegisterObjectList(state, data.servers)) return error;
  return RegisterObjectList(state, data.udpObjects);
}

}  // namespace tembrovia
