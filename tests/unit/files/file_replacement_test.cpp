// Whole-file writers replace a file only once the new bytes are all written: a write that
// fails part way (here: the file-size limit of a child process) leaves the old file as it
// was and no temporary file behind.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "files/file_copy.h"
#include "files/file_replacement.h"
#include "files/vxpk.h"
#include "files/whole_file.h"
#include "scratch_dir.h"

namespace tembrovia {
namespace {

// Runs body in a child process whose files cannot grow past `limit` bytes; its exit status.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
    rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(99);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

size_t EntriesIn(const std::filesystem::path& dir) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

struct Writer {
  const char* name;
  // Writes `bytes` (also found in the file `source`) to target; returns the error code.
  std::function<ErrorCode(const std::string& source, const std::string& target, const std::string& bytes)> write;
};

const Writer kWriters[] = {
    {"StringToFile",
     [](const std::string&, const std::string& target, const std::string& bytes) {
       return WriteWholeFile(target, bytes);
     }},
    {"CompressFile",
     [](const std::string& source, const std::string& target, const std::string&) {
       return CompressFile(source, target, nullptr).code;
     }},
    {"CopyFile",
     [](const std::string& source, const std::string& target, const std::string&) {
       std::filesystem::path to(target);
       CopyRequest request{source, to.parent_path().string(), to.filename().string(), "", true};
       return CopyFiles(request, nullptr).code;
     }},
};

TEST(FileReplacement, AFailedWriteKeepsTheOldFile) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    ScratchDir dir;
    const std::string target = dir / "target.dat";
    WriteBytes(target, "the old content");
    chmod(target.c_str(), 0640);
    // Random bytes do not compress: both writers produce about 64 KiB.
    std::mt19937 random(7);
    std::string big(64 * 1024, '\0');
    for (char& c : big) c = static_cast<char>(random());
    const std::string source = dir / "source.bin";
    WriteBytes(source, big);
    int status = WithFileSizeLimit(16 * 1024, [&] {
      return writer.write(source, target, big) == ERR_WRITE ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "the write fails with ERR_WRITE";
    EXPECT_EQ(ReadBytes(target), "the old content");
    const size_t expected = 2;  // target and source
    EXPECT_EQ(EntriesIn(dir.path()), expected) << "no temporary file is left";

    // Without the limit the file is replaced and keeps its permissions.
    WriteBytes(source, "new");
    chmod(source.c_str(), 0640);  // (a copy takes its source's permissions)
    ASSERT_EQ(writer.write(source, target, "new"), ERR_NONE);
    EXPECT_NE(ReadBytes(target), "the old content");
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(EntriesIn(dir.path()), expected);
  }
}

// A link is followed (the file it names is replaced, the link stays); a device is written in
// place.
TEST(FileReplacement, LinksAndDevices) {
  ScratchDir dir;
  WriteBytes(dir / "real.txt", "old");
  std::filesystem::create_symlink(dir / "real.txt", dir / "link.txt");
  ASSERT_EQ(WriteWholeFile(dir / "link.txt", "new"), ERR_NONE);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadBytes(dir / "real.txt"), "new");
  EXPECT_EQ(WriteWholeFile("/dev/null", "nothing"), ERR_NONE);
  EXPECT_EQ(WriteWholeFile("/dev/full", "lost"), ERR_WRITE);
  EXPECT_EQ(WriteWholeFile(dir.path().string(), "x"), ERR_WRITEFILE) << "a folder";
}

}  // namespace
}  // namespace tembrovia
