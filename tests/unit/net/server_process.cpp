/*
 * Starts and ends the helper programs the network tests rely on. ServerProcess spawns a program
 * with its standard output on a pipe, reads until the first newline, end of output or the
 * deadline, and takes the port from that text. Its destructor sends SIGTERM and waits; Wait reaps
 * the process instead and clears pid_ so the destructor sends nothing. RunProgram runs a program
 * to its end, optionally writing its output to a file. TempFolder makes a unique directory under
 * TMPDIR or /tmp and removes it, with its contents, on destruction.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace tembrovia::test {
namespace {

using Clock = std::chrono::steady_clock;

// argv[0] is used as a path with no PATH search, and the child gets this process's environment; -1
// when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, int outputFd) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A negative fd leaves the child's standard output as this process's.
  if (outputFd >= 0) posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for pid with a deadline; kills it when the deadline passes.
int WaitFor(pid_t pid, int patienceSeconds) {
  const auto end = Clock::now() + std::chrono::seconds(patienceSeconds);
  int status = 0;
  while (Clock::now() < end) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    // The exit code for a normal exit; -1 when a signal ended the process.
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Past the deadline the process is killed, and the blocking waitpid reaps it so no zombie
  // remains.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// The first number after "port " (any case) or "PORT ".
uint16_t PortIn(const std::string& text) {
  // `at + 5 < size` keeps at least one character after "port ". strncasecmp also matches "PORT ".
  // For "PORT 4321\n" the result is 4321; a value outside 1..65535 moves the search to the next
  // match.
  for (size_t at = 0; at + 5 < text.size(); ++at) {
    if (strncasecmp(text.c_str() + at, "port ", 5) != 0) continue;
    const long port = std::strtol(text.c_str() + at + 5, nullptr, 10);
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  }
  return 0;
}

}  // namespace

ServerProcess::ServerProcess(std::vector<std::string> argv, int patienceSeconds) {
  int pipe[2];
  // Both ends are close-on-exec. The child's standard output is a dup2 copy, which stays open, so
  // the child keeps only that.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return;
  pid_ = Spawn(argv, pipe[1]);
  ::close(pipe[1]);
  output_ = pipe[0];
  if (pid_ < 0) return;
  std::string seen;
  const auto end = Clock::now() + std::chrono::seconds(patienceSeconds);
  while (Clock::now() < end && seen.find('\n') == std::string::npos) {
    pollfd entry{output_, POLLIN, 0};
    // Polling in 100 ms steps lets the loop recheck the deadline while the child is silent.
    if (::poll(&entry, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t got = ::read(output_, buffer, sizeof buffer);
    if (got <= 0) break;
    seen.append(buffer, static_cast<size_t>(got));
  }
  // port_ stays 0 when no port appeared, which is what callers test for.
  port_ = PortIn(seen);
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (WaitFor(pid_, 10) == -1) kill(pid_, SIGKILL);
  }
  if (output_ >= 0) ::close(output_);
}

int ServerProcess::Wait(int patienceSeconds) {
  if (pid_ <= 0) return -1;
  const int status = WaitFor(pid_, patienceSeconds);
  // The process is reaped (or killed) by now, so the destructor must not signal its pid.
  pid_ = -1;
  return status;
}

int RunProgram(const std::vector<std::string>& argv, const std::string& outputPath, int patienceSeconds) {
  int output = -1;
  // An existing file is truncated. When the open fails, output stays -1 and the child keeps this
  // process's stdout.
  if (!outputPath.empty()) output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const pid_t pid = Spawn(argv, output);
  if (output >= 0) ::close(output);
  if (pid < 0) return -1;
  return WaitFor(pid, patienceSeconds);
}

// Each path comes from a compile definition set by the build.
std::string SystemPython() { return TEMBROVIA_SYSTEM_PYTHON; }
std::string CurlProgram() { return TEMBROVIA_CURL; }
std::string OpenSslProgram() { return TEMBROVIA_OPENSSL; }
std::string ServerScript(const std::string& name) { return std::string(TEMBROVIA_NET_SERVERS) + "/" + name; }

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tembrovia-net-XXXXXX";
  // mkdtemp replaces the X's in place; on failure path_ stays empty and the destructor removes
  // nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string path = *this / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before its path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  // Reads in binary mode so the bytes come back unchanged.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tembrovia::test
