// Where a download goes: memory that grows as the bytes arrive (never sized from what a
// server announces) or a file written beside its target and renamed over it only when the
// download succeeded, so a failed download leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "net/transfer_error.h"

namespace tembrovia {
class FileReplacement;
}

namespace tembrovia::net {

class MemorySink final : public TransferSink {
 public:
  // limit: the most bytes it takes (ERR_MEM past it).
  explicit MemorySink(size_t limit);
  ~MemorySink() override;
  MemorySink(const MemorySink&) = delete;
  MemorySink& operator=(const MemorySink&) = delete;

  char* Room(size_t wanted, size_t& size) override;
  bool Took(size_t size) override;
  std::string_view bytes() const { return {data_, size_}; }
  void Clear() { size_ = 0; }

 private:
  size_t limit_;
  char* data_ = nullptr;  // malloc'd: realloc moves large blocks without copying
  size_t size_ = 0;
  size_t capacity_ = 0;
};

class FileSink final : public TransferSink {
 public:
  // A temporary file beside the host path; ERR_WRITEFILE (text: the name) when it cannot
  // be made.
  static std::unique_ptr<FileSink> Create(const std::string& hostPath, const std::string& name,
                                          TransferError& error);
  ~FileSink() override;

  char* Room(size_t wanted, size_t& size) override;
  bool Took(size_t size) override;
  // Puts the file in place of the target: ERR_WRITEFILE when that fails.
  TransferError Commit();

 private:
  FileSink(std::unique_ptr<FileReplacement> file, std::string name);
  std::unique_ptr<FileReplacement> file_;
  std::string name_;
  std::unique_ptr<char[]> scratch_;
};

}  // namespace tembrovia::net
