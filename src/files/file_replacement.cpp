#include "files/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tembrovia {
namespace {

std::atomic<unsigned> replacementCounter{0};

// "dir/.name.<pid>.<n>.tmp" for "dir/name": hidden, and unique within this process.
std::string TemporaryNameFor(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string_view dir = slash == std::string::npos ? std::string_view() : std::string_view(target).substr(0, slash + 1);
  std::string_view base = slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
  return std::string(dir) + "." + std::string(base) + "." + std::to_string(getpid()) + "." +
         std::to_string(replacementCounter.fetch_add(1)) + ".tmp";
}

}  // namespace

std::unique_ptr<FileReplacement> FileReplacement::Create(const std::string& path) {
  std::string hostPath = path;
  struct stat existing;
  bool exists = stat(hostPath.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // A link is followed: the file it names is the one replaced.
  struct stat link;
  if (exists && lstat(hostPath.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = realpath(hostPath.c_str(), nullptr)) {
      hostPath = real;
      free(real);
    }
  }
  // A device or pipe cannot be replaced, and a file in a folder where nothing new may be
  // created can only be written in place.
  auto inPlace = [&]() -> std::unique_ptr<FileReplacement> {
    std::unique_ptr<FileStream> stream = FileStream::OpenHost(hostPath, OpenMode::Write);
    if (!stream) return nullptr;
    return std::unique_ptr<FileReplacement>(new FileReplacement(hostPath, {}, std::move(stream)));
  };
  if (exists && !S_ISREG(existing.st_mode)) return inPlace();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = TemporaryNameFor(hostPath);
    // The mode given here passes through the umask, as for any new file.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      if (errno == EACCES && exists) return inPlace();
      return nullptr;
    }
    close(fd);
    std::unique_ptr<FileStream> stream = FileStream::OpenHost(temporary, OpenMode::Write);
    if (!stream) {
      int saved = errno;
      unlink(temporary.c_str());
      errno = saved;
      return nullptr;
    }
    // (after opening: a read-only target's mode would not let it be opened)
    if (exists) chmod(temporary.c_str(), existing.st_mode & 07777);
    return std::unique_ptr<FileReplacement>(new FileReplacement(hostPath, std::move(temporary), std::move(stream)));
  }
  errno = EEXIST;
  return nullptr;
}

FileReplacement::FileReplacement(std::string target, std::string temporary, std::unique_ptr<FileStream> stream)
    : target_(std::move(target)), temporary_(std::move(temporary)), stream_(std::move(stream)) {}

FileReplacement::~FileReplacement() {
  if (!done_) Discard();
}

void FileReplacement::Discard() {
  done_ = true;
  stream_->Close();
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

ErrorCode FileReplacement::Commit() {
  if (done_) return ERR_WRITE;
  if (!stream_->Close()) {
    Discard();
    return ERR_WRITE;
  }
  if (temporary_.empty()) {
    done_ = true;
    return ERR_NONE;
  }
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Discard();
    return ERR_WRITEFILE;
  }
  done_ = true;
  return ERR_NONE;
}

}  // namespace tembrovia
