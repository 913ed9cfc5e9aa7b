// 100 clients connected to one CreateServer, each sending a line every 10 ms for three
// seconds; a script takes every line in its "OnReceiveData" handler (ReceiveData in line
// mode) from WaitEvent. Goal: every line delivered with the script thread under 20 % of a
// core. Counters: the script thread's CPU share, the lines delivered and sent.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lib/event/event_data.h"
#include "support/command_fixture.h"

namespace tembrovia {
namespace {

constexpr int kClients = 100;
constexpr int kLinesEach = 300;  // one every 10 ms: three seconds

constexpr const char* kScript = R"(
.function main
        maketable r0, 0, 2
        makeclosure r1, received
        writefield r0, "OnReceiveData", r1
        makeclosure r1, connected
        writefield r0, "OnConnect", r1
        call InstallEventHandler, r0
        loadconst r2, 0
        writeglobal r2, "lines"
  wait: call WaitEvent
        readglobal r3, "lines"
        ifless 1, r3, #TARGET
        jump wait
        return r3, 2
.function received
  .params 1
        readfield r1, r0, "id"
        call ReceiveData, r1, #RECEIVELINE
        readglobal r2, "lines"
        add r2, r2, 1
        writeglobal r2, "lines"
        return r0, 1
.end
.function connected
  .params 1
        return r0, 1
.end
.end
)";

double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The clients: connect, then every 10 ms one line on each connection.
void RunClients(uint16_t port, int& sent) {
  std::vector<int> sockets;
  for (int i = 0; i < kClients; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) sockets.push_back(fd);
  }
  auto next = std::chrono::steady_clock::now();
  for (int round = 0; round < kLinesEach; ++round) {
    next += std::chrono::milliseconds(10);
    std::this_thread::sleep_until(next);
    for (const int fd : sockets) sent += ::send(fd, "a line of text\n", 15, MSG_NOSIGNAL) == 15 ? 1 : 0;
  }
  // Kept open until the script has read everything (closed by the caller).
  for (const int fd : sockets) ::shutdown(fd, SHUT_WR);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const int fd : sockets) ::close(fd);
}

void BM_HundredClientsEveryTenMs(benchmark::State& state) {
  for (auto _ : state) {
    CommandFixture fx;
    std::string message;
    events::EventLoopStart start;  // real time, no windows
    if (!StartEventLoop(fx.state(), start, message)) {
      state.SkipWithError("no event loop");
      break;
    }
    fx.Call("CreateServer", {1, 0, "127.0.0.1"});
    const auto port = static_cast<uint16_t>(fx.Call("GetLocalPort", {1, 115}).number(0));
    int sent = 0;
    std::thread clients(RunClients, port, std::ref(sent));
    const double cpuBefore = ThreadCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::string script = kScript;
    script.replace(script.find("#TARGET"), 7, std::to_string(kClients * kLinesEach));
    const CallResult result = fx.Run(script);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    clients.join();
    StopEventLoop(fx.state());
    if (!result.ok()) {
      state.SkipWithError(result.message.c_str());
      break;
    }
    state.counters["script_cpu_percent"] = 100 * cpu / wall;
    state.counters["lines_delivered"] = result.number(0);
    state.counters["lines_sent"] = sent;
  }
}
BENCHMARK(BM_HundredClientsEveryTenMs)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace tembrovia

BENCHMARK_MAIN();
