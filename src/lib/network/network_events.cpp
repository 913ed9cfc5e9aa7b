// The dispatcher's network source and the network's part of the sleep between its passes.
//
// One poll looks at every watched socket at once; the objects it found ready are then looked
// at one by one (each with its own look, which decides), and only when none is left does the
// next poll happen. Each object's news is reported once until the script takes it: a
// connection's data until ReceiveData, a datagram until ReceiveUDPData, the peer's end once.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "lib/event/button_dispatch.h"
#include "lib/event/event_data.h"
#include "lib/network/network_data.h"

namespace tembrovia {
namespace {

struct NetworkHandlers {
  HandlerSlot connect, disconnect, data, udp;
  bool any() const { return connect.set() || disconnect.set() || data.set() || udp.set(); }
};

NetworkHandlers Handlers(VMState* state) {
  const auto& slots = EventData(state).globalHandlers;
  return {slots[events::kOnConnect], slots[events::kOnDisconnect], slots[events::kOnReceiveData],
          slots[events::kOnReceiveUdpData]};
}

// Whether a connection may still have news for the installed handlers.
bool WatchesClient(const ClientObject& client, const NetworkHandlers& handlers) {
  if (client.dataReported || client.closedReported || !client.connection->IsOpen()) return false;
  if (client.peerGone) return handlers.disconnect.set();
  return handlers.data.set() || handlers.disconnect.set();
}

std::vector<pollfd> WatchedSockets(NetworkData& data, const NetworkHandlers& handlers) {
  std::vector<pollfd> sockets;
  if (handlers.udp.set()) {
    data.udpObjects.ForEach([&](UdpObject& udp) {
      if (!udp.dataReported && udp.socket.fd() >= 0) sockets.push_back({udp.socket.fd(), POLLIN, 0});
    });
  }
  if (handlers.connect.set()) {
    data.servers.ForEach([&](ServerObject& server) {
      if (server.server.fd() >= 0) sockets.push_back({server.server.fd(), POLLIN, 0});
    });
  }
  data.clients.ForEach([&](ClientObject& client) {
    if (WatchesClient(client, handlers)) sockets.push_back({client.connection->fd(), POLLIN, 0});
  });
  return sockets;
}

// Polls the watched sockets without waiting and keeps the ready ones; false when none is.
bool PollReady(NetworkData& data, const NetworkHandlers& handlers) {
  std::vector<pollfd> sockets = WatchedSockets(data, handlers);
  if (sockets.empty() || ::poll(sockets.data(), sockets.size(), 0) <= 0) return false;
  for (const pollfd& socket : sockets) {
    if (socket.revents != 0) data.ready.insert(socket.fd);
  }
  return true;
}

// Takes fd out of the ready set: true when it was in it.
bool TakeReady(NetworkData& data, int fd) { return data.ready.erase(fd) > 0; }

template <class Object>
std::vector<Object*> Snapshot(const ObjectList<Object>& list) {
  std::vector<Object*> objects;
  list.ForEach([&](Object& object) { objects.push_back(&object); });
  return objects;
}

void SetIdField(VMState* state, const char* name, ObjectId id) {
  PushObjectId(state, id);
  SetField(state, -2, name);
}

class NetworkWalk {
 public:
  NetworkWalk(VMState* state, DispatchOutcome& outcome, ErrorCode& error)
      : state_(state), data_(Network(state)), handlers_(Handlers(state)), outcome_(outcome), error_(error) {}

  bool any() const { return handlers_.any(); }

  // One walk over UDP objects, servers and connections; true when a handler was called.
  bool Deliver() { return Datagrams() || Clients() || Connections(); }

  NetworkData& data() { return data_; }
  const NetworkHandlers& handlers() const { return handlers_; }

 private:
  bool Call(const HandlerSlot& slot, const char* action, ObjectId id, const std::function<void()>& fill) {
    outcome_.hasId = true;
    outcome_.id = id;
    error_ = CallEventHandler(state_, slot, action, fill, outcome_);
    return true;
  }

  // Walks objects from where the last walk delivered, round the list once.
  template <class Object, class Try>
  bool Walk(const ObjectList<Object>& list, size_t& next, Try tryObject) {
    const std::vector<Object*> objects = Snapshot(list);
    for (size_t step = 0; step < objects.size(); ++step) {
      const size_t index = (next + step) % objects.size();
      if (tryObject(*objects[index])) {
        next = index + 1;
        return true;
      }
    }
    return false;
  }

  bool Datagrams() {
    if (!handlers_.udp.set()) return false;
    return Walk(data_.udpObjects, data_.nextUdp, [&](UdpObject& udp) {
      if (udp.dataReported || !TakeReady(data_, udp.socket.fd()) || !udp.socket.HasDatagram()) return false;
      udp.dataReported = true;
      const ObjectId id = udp.id();
      return Call(handlers_.udp, "OnReceiveUDPData", id, [&] { SetIdField(state_, "id", id); });
    });
  }

  // A server's waiting client becomes a connection with an automatic handle.
  bool Clients() {
    if (!handlers_.connect.set()) return false;
    return Walk(data_.servers, data_.nextServer, [&](ServerObject& server) {
      if (!TakeReady(data_, server.server.fd())) return false;
      std::optional<net::SocketHandle> accepted = server.server.Accept();
      if (!accepted) return false;
      // Another client may wait behind this one: the server is looked at again next time.
      data_.ready.insert(server.server.fd());
      ClientObject& client = data_.clients.Add(
          NewObjectId{0, true}, std::make_unique<ClientObject>(std::make_unique<net::TcpConnection>(std::move(*accepted))));
      const ObjectId serverId = server.id();
      const ObjectId clientId = client.id();
      return Call(handlers_.connect, "OnConnect", serverId, [&] {
        SetIdField(state_, "serverid", serverId);
        SetIdField(state_, "clientid", clientId);
      });
    });
  }

  bool Connections() {
    if (!handlers_.data.set() && !handlers_.disconnect.set()) return false;
    return Walk(data_.clients, data_.nextClient, [&](ClientObject& client) {
      net::TcpConnection& connection = *client.connection;
      const bool ready = connection.IsOpen() && TakeReady(data_, connection.fd());
      if (!ready && connection.Buffered().empty()) return false;
      if (!WatchesClient(client, handlers_)) return false;
      const net::TcpConnection::Look look = connection.LookNow();
      const ObjectId id = client.id();
      if (look == net::TcpConnection::Look::kData && handlers_.data.set()) {
        client.dataReported = true;
        return Call(handlers_.data, "OnReceiveData", id, [&] { SetIdField(state_, "id", id); });
      }
      if (look != net::TcpConnection::Look::kClosed) return false;
      client.peerGone = true;
      if (!handlers_.disconnect.set()) return false;
      client.closedReported = true;
      return Call(handlers_.disconnect, "OnDisconnect", id, [&] { SetIdField(state_, "id", id); });
    });
  }

  VMState* state_;
  NetworkData& data_;
  NetworkHandlers handlers_;
  DispatchOutcome& outcome_;
  ErrorCode& error_;
};

}  // namespace

bool PollNetwork(VMState* state, DispatchOutcome& outcome, ErrorCode& error) {
  NetworkWalk walk(state, outcome, error);
  if (!walk.any()) return false;
  if (walk.Deliver()) return true;
  // Nothing left from the last poll: poll again, and walk once more if anything is ready.
  walk.data().ready.clear();
  if (!PollReady(walk.data(), walk.handlers())) return false;
  return walk.Deliver();
}

bool SleepOnNetwork(VMState* state) {
  const NetworkHandlers handlers = Handlers(state);
  if (!handlers.any()) return false;
  NetworkData& data = Network(state);
  std::vector<pollfd> sockets = WatchedSockets(data, handlers);
  if (sockets.empty()) return false;
  events::EventLoop& loop = Events(state);
  if (loop.virtualTime()) {
    // Virtual time stands still while the peers answer in real time: wait for them (up to
    // the next due timer, in slices that keep a quit prompt) and move the clock on by what
    // was waited.
    constexpr int64_t kSliceMs = 100;
    const int64_t next = loop.timers().NextDueUs();
    const int64_t now = loop.clock().PeekUs();
    int64_t waitMs = kSliceMs;
    if (next != events::kNeverUs) waitMs = std::clamp<int64_t>((next - now + 999) / 1000, 0, kSliceMs);
    const auto start = std::chrono::steady_clock::now();
    ::poll(sockets.data(), sockets.size(), static_cast<int>(waitMs));
    const int64_t waitedUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    AdvanceVirtualClock(state, waitedUs);
    return true;
  }
  if (!data.watcher) data.watcher = std::make_unique<net::SocketWatcher>();
  Clock& clock = loop.clock();
  data.watcher->Arm(std::move(sockets), [&clock] { clock.Wake(); });
  loop.Wait(events::kNeverUs);
  data.watcher->Disarm();
  return true;
}

}  // namespace tembrovia
