// Writing a whole file without putting the old one at risk: the bytes go to a temporary file
// beside the target (same directory, so the same file system), which replaces the target by
// a rename only once everything was written and closed. A replacement that is dropped
// before Commit removes its temporary file and leaves the target as it was.
#pragma once

#include <memory>
#include <string>

#include "common/error_codes.h"
#include "files/file_stream.h"

namespace tembrovia {

class FileReplacement {
 public:
  // A temporary file beside hostPath, open for writing; null (errno set) when it cannot be
  // created. A new file gets the usual permissions (0666 less the umask); a replaced one keeps
  // the target's; a link is followed. Devices and pipes, and existing files in a folder
  // that takes no new files, are written in place (there is nothing to rename).
  static std::unique_ptr<FileReplacement> Create(const std::string& hostPath);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  FileStream& Stream() { return *stream_; }
  // Empty when the target is written in place.
  const std::string& TemporaryPath() const { return temporary_; }

  // Closes the temporary file and renames it over the target: ERR_WRITE when the close
  // fails (the last buffered bytes could not be written), ERR_WRITEFILE when the rename
  // fails. On failure the temporary file is removed.
  ErrorCode Commit();

 private:
  FileReplacement(std::string target, std::string temporary, std::unique_ptr<FileStream> stream);
  void Discard();

  std::string target_;
  std::string temporary_;
  std::unique_ptr<FileStream> stream_;
  bool done_ = false;
};

}  // namespace tembrovia
