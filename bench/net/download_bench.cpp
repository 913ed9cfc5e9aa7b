// A 256 MiB HTTP download over loopback through our client (with a progress callback, into
// memory and into a file) against curl fetching the same URL from the same server in the
// same run. The server is a thread of this program that answers every request with the same
// bytes. Goal: at least 80 % of curl's throughput. Counters: MB/s of ours and of curl, and
// their ratio.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include "net/transfer.h"
#include "net/transfer_sinks.h"

extern char** environ;

namespace tembrovia::net {
namespace {

constexpr size_t kBodySize = size_t{256} << 20;

// Answers each connection with kBodySize bytes, one connection after another.
class BodyServer {
 public:
  BodyServer() : body_(size_t{1} << 20, 'b') {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 8);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~BodyServer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/body"; }

 private:
  void Serve() {
    while (!stop_) {
      const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        request.append(buffer, static_cast<size_t>(got));
      }
      const std::string head =
          "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n";
      bool fine = ::send(peer, head.data(), head.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(head.size());
      for (size_t sent = 0; fine && sent < kBodySize;) {
        const ssize_t put = ::send(peer, body_.data(), std::min(body_.size(), kBodySize - sent), MSG_NOSIGNAL);
        fine = put > 0;
        sent += fine ? static_cast<size_t>(put) : 0;
      }
      ::close(peer);
    }
  }

  std::string body_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// curl into a file (or /dev/null); its wall time, or -1 when it failed.
double CurlSeconds(const std::string& url, const std::string& output) {
  std::vector<std::string> argv{"curl", "-s", "-o", output, url};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Each iteration downloads once with ours and with curl. Into a file, both write a file in
// /tmp. Into memory, curl (which has no such mode) writes a file on the memory file system
// /dev/shm, the nearest it comes, and also throws its bytes away (/dev/null), which keeps
// nothing at all: ratio is against the first, ratio_discard against the second. The best
// time of each counts: on a machine shared with other work the slow runs say more about
// the others than about the download.
void Compare(benchmark::State& state, bool toFile) {
  BodyServer server;
  const std::string path = toFile ? "/tmp/tembrovia-bench-download.bin" : "/dev/shm/tembrovia-bench-download.bin";
  double ours = 1e9;
  double curl = 1e9;
  double discard = 1e9;
  for (auto _ : state) {
    PlainWaiter waiter;
    uint64_t received = 0;
    uint64_t calls = 0;
    const TransferProgress progress = [&](uint64_t, uint64_t) {
      ++calls;
      return false;
    };
    const auto start = std::chrono::steady_clock::now();
    TransferError error;
    if (toFile) {
      TransferError made;
      std::unique_ptr<FileSink> sink = FileSink::Create(path, path, made);
      error = Download(server.url(), {}, *sink, progress, waiter, received);
      if (error.ok()) error = sink->Commit();
    } else {
      MemorySink sink(size_t{1} << 30);
      error = Download(server.url(), {}, sink, progress, waiter, received);
    }
    ours = std::min(ours, Seconds(start));
    const double curlTime = CurlSeconds(server.url(), path + ".curl");
    std::remove((path + ".curl").c_str());
    const double discardTime = toFile ? 1 : CurlSeconds(server.url(), "/dev/null");
    if (!error.ok() || received != kBodySize || curlTime < 0 || discardTime < 0 || calls == 0) {
      state.SkipWithError("a download failed");
      break;
    }
    curl = std::min(curl, curlTime);
    discard = std::min(discard, discardTime);
  }
  if (toFile) std::remove(path.c_str());
  const double megabytes = static_cast<double>(kBodySize) / 1e6;
  state.counters["ours_MBps"] = megabytes / ours;
  state.counters["curl_MBps"] = megabytes / curl;
  state.counters["ratio"] = curl / ours;
  if (!toFile) {
    state.counters["curl_discard_MBps"] = megabytes / discard;
    state.counters["ratio_discard"] = discard / ours;
  }
}

void BM_Download256MiBToMemoryVsCurl(benchmark::State& state) { Compare(state, false); }
void BM_Download256MiBToFileVsCurl(benchmark::State& state) { Compare(state, true); }

BENCHMARK(BM_Download256MiBToMemoryVsCurl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Download256MiBToFileVsCurl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace tembrovia::net

BENCHMARK_MAIN();
