// A server a test starts as a process of its own: it must print its port ("PORT <n>", or
// "... port <n> ..." as python3 -m http.server does) within the deadline; it is ended (and
// waited for) when the test is done with it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tembrovia::test {

class ServerProcess {
 public:
  // argv[0] is the program (a path). port() is 0 when it never reported one.
  explicit ServerProcess(std::vector<std::string> argv, int patienceSeconds = 60);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  uint16_t port() const { return port_; }
  // Waits (up to the patience) for the process to end by itself; its exit status, or -1.
  int Wait(int patienceSeconds = 60);

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  uint16_t port_ = 0;
};

// Runs a program to its end (at most patienceSeconds): its exit status, -1 when it had to be
// killed or could not start. Standard output goes to outputPath when given.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputPath = "", int patienceSeconds = 120);

// The helpers the tests run, from the build (compile definitions): the Debian Python (which
// has pyftpdlib), curl, openssl; the folder of the server scripts.
std::string SystemPython();
std::string CurlProgram();
std::string OpenSslProgram();
std::string ServerScript(const std::string& name);

// A fresh folder for one test's files, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file in it; its path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// A whole file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

}  // namespace tembrovia::test
