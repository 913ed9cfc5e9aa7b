// The network library's commands on loopback: arguments and their errors, connections,
// servers and UDP objects between two ends of one fixture, and the dispatcher's network
// events ("OnConnect", "OnReceiveData", "OnDisconnect", "OnReceiveUDPData"), each sent once
// until the script takes it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/core/attribute_constants.h"
#include "lib/core/object_record.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

// What the handlers saw: the action and the id, or the server and client ids.
struct Seen {
  // The event name from the handler's table, which RecordEvent uses to pick which fields it reads.
  std::string action;
  const void* handle = nullptr;  // "id" (or "clientid") as a handle, if it is one
  double number = 0;             // "id" (or "serverid") as a number, if it is one
};
// Global because RecordEvent is a plain function with no captured state; SetUp clears it, and
// NextEvent and Quiet compare its size before and after their CheckEvent passes to tell whether
// any handler ran.
std::vector<Seen> g_seen;

// Pushes `field` of the event table at stack index 1. A light userdata fills only `handle` and
// only when asHandle is set; any other value fills only `number` and only when it is not. The
// other member keeps its default. The pop keeps the stack balanced for the next read.
void ReadId(VMState* state, const char* field, Seen& seen, bool asHandle) {
  GetField(state, 1, field);
  if (Type(state, -1) == TagLightUserdata) {
    if (asHandle) seen.handle = ToPointer(state, -1);
  } else if (!asHandle) {
    seen.number = ToNumber(state, -1);
  }
  Pop(state, 1);
}

// The one handler installed for all four events. "OnConnect" gives the server id as a number and
// the accepted client as a handle. Other events read "id" both ways, so a connection's handle and
// a UDP object's number each land in their own member. It returns no values to the script.
int RecordEvent(VMState* state) {
  Seen seen;
  GetField(state, 1, "action");
  seen.action = ToString(state, -1);
  Pop(state, 1);
  if (seen.action == "OnConnect") {
    ReadId(state, "serverid", seen, false);
    ReadId(state, "clientid", seen, true);
  } else {
    ReadId(state, "id", seen, false);
    ReadId(state, "id", seen, true);
  }
  // Appending is what NextEvent and Quiet detect; `g_seen.back()` is then the newest event.
  g_seen.push_back(seen);
  return 0;
}

class NetworkCommandsTest : public CommandTest {
 protected:
  // Starts each test with no recorded events, so counts from an earlier test cannot satisfy
  // NextEvent or spoil Quiet.
  void SetUp() override { g_seen.clear(); }

  // Maps each of the four event names to the same C function, so every dispatched network event
  // ends up in g_seen.
  void InstallHandlers() {
    const Arg handler = Arg::Function(RecordEvent);
    ASSERT_TRUE(fx.Call("InstallEventHandler", {Arg::Table({{"OnConnect", handler},
                                                            {"OnReceiveData", handler},
                                                            {"OnDisconnect", handler},
                                                            {"OnReceiveUDPData", handler}})})
                    .ok());
  }

  // Runs CheckEvent until a handler ran (true) or the deadline passed.
  bool NextEvent(std::chrono::seconds patience = std::chrono::seconds(30)) {
    // Any growth past this baseline means at least one handler ran during the passes.
    const size_t before = g_seen.size();
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end) {
      // Each CheckEvent call may dispatch pending events; the loop spins without sleeping until a
      // handler runs or `patience` runs out.
      const CallResult result = fx.Call("CheckEvent");
      EXPECT_TRUE(result.ok()) << result.message;
      if (g_seen.size() > before) return true;
    }
    return false;
  }

  // No handler runs in a few passes.
  bool Quiet() {
    const size_t before = g_seen.size();
    // Twenty passes with results ignored; an event that is reported only once must not reappear in
    // any of them.
    for (int i = 0; i < 20; ++i) fx.Call("CheckEvent");
    return g_seen.size() == before;
  }

  // Server 1 on loopback and connection 2 to it; the accepted connection's handle.
  const void* ConnectPair() {
    // Port 0 lets the system choose a free port, which GetLocalPort then reads back for the
    // connection.
    EXPECT_TRUE(fx.Call("CreateServer", {1, 0, "127.0.0.1"}).ok());
    const double port = fx.Call("GetLocalPort", {1, 115}).number(0);
    EXPECT_GT(port, 0);
    const CallResult opened = fx.Call("OpenConnection", {2, "127.0.0.1", port});
    EXPECT_TRUE(opened.ok()) << opened.message;
    // The handlers go in only after the connect, yet the "OnConnect" still arrives: the event
    // waits until a CheckEvent pass delivers it.
    InstallHandlers();
    EXPECT_TRUE(NextEvent());
    EXPECT_EQ(g_seen.back().action, "OnConnect");
    // For "OnConnect", `number` holds the server id, so this is server 1.
    EXPECT_EQ(g_seen.back().number, 1);
    // The accepted end's handle, which later "OnReceiveData" and "OnDisconnect" events carry as
    // their "id".
    return g_seen.back().handle;
  }
};

TEST_F(NetworkCommandsTest, ArgumentsAndTheirErrors) {
  // Ports must lie in 1..65535: 0 and 65536 are usage errors, as 70000 is for CreateServer below.
  EXPECT_EQ(fx.Call("OpenConnection", {1, "127.0.0.1", 0}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("OpenConnection", {1, "127.0.0.1", 65536}).error, ERR_WRONGUSAGE);
  const CallResult missing = fx.Call("CloseConnection", {99});
  EXPECT_EQ(missing.error, ERR_FINDCLIENT);
  EXPECT_EQ(missing.message, "Could not find connection 99!");
  EXPECT_EQ(fx.Call("CloseServer", {7}).message, "Could not find server 7!");
  EXPECT_EQ(fx.Call("CloseUDPObject", {8}).message, "Could not find UDP object 8!");
  // A negative timeout is a usage error, while 0 is accepted.
  EXPECT_EQ(fx.Call("SetNetworkTimeout", {-1}).error, ERR_WRONGUSAGE);
  EXPECT_TRUE(fx.Call("SetNetworkTimeout", {0}).ok());
  EXPECT_EQ(fx.Call("CreateServer", {1, 70000}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("GetLocalPort", {1, 42}).error, ERR_WRONGUSAGE);
  EXPECT_FALSE(fx.Call("GetHostName").string(0).empty());
  EXPECT_EQ(fx.Call("GetConstant", {"#RECEIVELINE"}).number(0), 2);
  EXPECT_EQ(fx.Call("GetConstant", {"#FTPBINARY"}).number(0), 105);
  EXPECT_EQ(fx.Call("GetConstant", {"#UDPOBJECT"}).number(0), kTypeUdpObject);
}

TEST_F(NetworkCommandsTest, NothingListeningIsConnectionRefused) {
  // A port of a server just closed: nothing listens there any more.
  ASSERT_TRUE(fx.Call("CreateServer", {1, 0, "127.0.0.1"}).ok());
  const double port = fx.Call("GetLocalPort", {1, 115}).number(0);
  // Closing server 1 frees its port, so the next connect there is refused and reported as the
  // fixed prefix plus the socket error text.
  ASSERT_TRUE(fx.Call("CloseServer", {1}).ok());
  const CallResult refused = fx.Call("OpenConnection", {1, "127.0.0.1", port});
  EXPECT_EQ(refused.error, ERR_SOCKET);
  EXPECT_EQ(refused.message, "The following network error occurred:\nconnection refused");
}

TEST_F(NetworkCommandsTest, AServerPortIsInUseOnce) {
  ASSERT_TRUE(fx.Call("CreateServer", {1, 0, "127.0.0.1"}).ok());
  const double port = fx.Call("GetLocalPort", {1, 115}).number(0);
  // Binding a second server to the port server 1 holds fails with the bind error text.
  const CallResult second = fx.Call("CreateServer", {2, port, "127.0.0.1"});
  EXPECT_EQ(second.error, ERR_SOCKET);
  EXPECT_EQ(second.message, "The following network error occurred:\naddress already in use");
}

TEST_F(NetworkCommandsTest, ConnectionsSendReceiveAndReportOnce) {
  const void* accepted = ConnectPair();
  ASSERT_NE(accepted, nullptr);
  // The accepted end's peer is connection 2, so its port is connection 2's local port.
  EXPECT_EQ(fx.Call("GetConnectionIP", {Arg::Handle(accepted)}).string(0), "127.0.0.1");
  EXPECT_EQ(fx.Call("GetConnectionPort", {Arg::Handle(accepted)}).number(0),
            fx.Call("GetLocalPort", {2}).number(0));
  // Two client objects: connection 2 and the connection the server accepted.
  EXPECT_EQ(fx.Call("GetAttribute", {kTypeClient, kAttrCount}).number(0), 2);
  // SendData returns the bytes sent: "a\r\nb\n" is 5.
  EXPECT_EQ(fx.Call("SendData", {2, "a\r\nb\n"}).number(0), 5);
  ASSERT_TRUE(NextEvent());
  EXPECT_EQ(g_seen.back().action, "OnReceiveData");
  EXPECT_EQ(g_seen.back().handle, accepted);
  // Reported once: no second event until ReceiveData.
  EXPECT_TRUE(Quiet());
  // Mode 2 (#RECEIVELINE) takes one line with its "\r\n" dropped. The results are the data, its
  // byte count (1) and the completion flag (1).
  const CallResult line = fx.Call("ReceiveData", {Arg::Handle(accepted), 2});
  EXPECT_EQ(line.string(0), "a");
  EXPECT_EQ(line.number(1), 1);
  EXPECT_EQ(line.number(2), 1);
  // The rest is still buffered: news again.
  ASSERT_TRUE(NextEvent());
  EXPECT_EQ(g_seen.back().action, "OnReceiveData");
  EXPECT_EQ(fx.Call("ReceiveData", {Arg::Handle(accepted), 2}).string(0), "b");
  // A count of 0 in mode 1 and the mode 5 are both usage errors.
  EXPECT_EQ(fx.Call("ReceiveData", {Arg::Handle(accepted), 1, 0}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("ReceiveData", {Arg::Handle(accepted), 5}).error, ERR_WRONGUSAGE);
  // The peer goes: one "OnDisconnect".
  ASSERT_TRUE(fx.Call("CloseConnection", {2}).ok());
  ASSERT_TRUE(NextEvent());
  EXPECT_EQ(g_seen.back().action, "OnDisconnect");
  EXPECT_EQ(g_seen.back().handle, accepted);
  EXPECT_TRUE(Quiet());
}

TEST_F(NetworkCommandsTest, AReceiveThatTimesOutIsNotComplete) {
  const void* accepted = ConnectPair();
  // 50 ms, so the receives below end by timeout quickly.
  ASSERT_TRUE(fx.Call("SetNetworkTimeout", {50}).ok());
  ASSERT_EQ(fx.Call("SendData", {2, "abc"}).number(0), 3);
  // Asking for 10 bytes when only 3 come: the 3 are returned, with count 3 and completion flag 0.
  const CallResult bytes = fx.Call("ReceiveData", {Arg::Handle(accepted), 1, 10});
  EXPECT_EQ(bytes.string(0), "abc");
  EXPECT_EQ(bytes.number(1), 3);
  EXPECT_EQ(bytes.number(2), 0);
  // Mode 0 without a third argument waits for everything until the timeout; nothing came, so the
  // data is empty and the flag is 0.
  const CallResult all = fx.Call("ReceiveData", {Arg::Handle(accepted), 0});
  EXPECT_EQ(all.string(0), "");
  EXPECT_EQ(all.number(2), 0);
  // A third argument of 0 in mode 0 only looks at what is there; a look counts as complete even
  // when it finds nothing.
  const CallResult look = fx.Call("ReceiveData", {Arg::Handle(accepted), 0, 0});
  EXPECT_EQ(look.number(2), 1);
}

TEST_F(NetworkCommandsTest, UdpObjects) {
  ASSERT_TRUE(fx.Call("CreateUDPObject", {1, 0, "127.0.0.1"}).ok());
  ASSERT_TRUE(fx.Call("CreateUDPObject", {2, 0, "127.0.0.1"}).ok());
  const double port1 = fx.Call("GetLocalPort", {1, 117}).number(0);
  const double port2 = fx.Call("GetLocalPort", {2, 117}).number(0);
  // Only numeric addresses are taken: a host name gives ERR_BADIP, and an octet above 255 gives
  // the "Invalid IP" message.
  EXPECT_EQ(fx.Call("SendUDPData", {2, "x", "localhost", port1}).error, ERR_BADIP);
  EXPECT_EQ(fx.Call("SendUDPData", {2, "x", "300.1.1.1", port1}).message, "Invalid IP specified!");
  // Empty data and port 0 are usage errors.
  EXPECT_EQ(fx.Call("SendUDPData", {2, "", "127.0.0.1", port1}).error, ERR_WRONGUSAGE);
  EXPECT_EQ(fx.Call("SendUDPData", {2, "x", "127.0.0.1", 0}).error, ERR_WRONGUSAGE);
  // Nothing waiting: an empty string, an empty address and port 0, returned without blocking.
  const CallResult none = fx.Call("ReceiveUDPData", {1});
  EXPECT_EQ(none.string(0), "");
  EXPECT_EQ(none.string(1), "");
  EXPECT_EQ(none.number(2), 0);
  InstallHandlers();
  EXPECT_EQ(fx.Call("SendUDPData", {2, "datagram", "127.0.0.1", port1}).number(0), 8);
  ASSERT_TRUE(NextEvent());
  EXPECT_EQ(g_seen.back().action, "OnReceiveUDPData");
  // A UDP event carries the object's id as a number, here object 1.
  EXPECT_EQ(g_seen.back().number, 1);
  EXPECT_TRUE(Quiet());
  // A limit of 4 returns only the first four bytes of "datagram"; the sender's address and port
  // (object 2's) come with them.
  const CallResult got = fx.Call("ReceiveUDPData", {1, 4});
  EXPECT_EQ(got.string(0), "data");
  EXPECT_EQ(got.string(1), "127.0.0.1");
  EXPECT_EQ(got.number(2), port2);
}

TEST_F(NetworkCommandsTest, LookupsAndTheOnlineTest) {
  const CallResult byAddress = fx.Call("ToIP", {"127.0.0.1"});
  ASSERT_TRUE(byAddress.ok()) << byAddress.message;
  EXPECT_EQ(byAddress.string(0), "127.0.0.1");
  const CallResult byName = fx.Call("ToIP", {"localhost"});
  ASSERT_TRUE(byName.ok()) << byName.message;
  EXPECT_EQ(byName.string(0), "127.0.0.1");
  // The second result is a table whose "ip" field lists the addresses, indexed from 1.
  const ScriptValue* ips = byName.value(1).Field("ip");
  ASSERT_NE(ips, nullptr);
  ASSERT_NE(ips->Item(1), nullptr);
  EXPECT_EQ(ips->Item(1)->text, "127.0.0.1");
  // Names under the reserved ".invalid" domain never resolve, so the lookup fails with ERR_SOCKET.
  const CallResult unknown = fx.Call("ToIP", {"no-such-host.invalid"});
  EXPECT_EQ(unknown.error, ERR_SOCKET);
  // IsOnline asks a server of the test's own.
  ASSERT_TRUE(fx.Call("CreateServer", {1, 0, "127.0.0.1"}).ok());
  const std::string port = std::to_string(static_cast<int>(fx.Call("GetLocalPort", {1, 115}).number(0)));
  // Points IsOnline at this test's server. It answers 1 while the server listens and 0 once it is
  // closed, so the variable is read on each call.
  setenv("TEMBROVIA_ONLINE_HOST", ("127.0.0.1:" + port).c_str(), 1);
  EXPECT_EQ(fx.Call("IsOnline").number(0), 1);
  ASSERT_TRUE(fx.Call("CloseServer", {1}).ok());
  EXPECT_EQ(fx.Call("IsOnline").number(0), 0);
  // Removed so the setting does not reach other tests in the same process.
  unsetenv("TEMBROVIA_ONLINE_HOST");
}

}  // namespace
}  // namespace tembrovia
