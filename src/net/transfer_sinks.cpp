/*
 * Two places a download's bytes can go, both filled through a Room then Took pair: Room hands out
 * writable space and Took reports how many bytes landed there. MemorySink keeps the bytes in one
 * growing malloc'd block capped at its limit. FileSink reuses a single 64 KiB scratch buffer,
 * writes each filled piece to a FileReplacement stream, and puts the file in place only through
 * Commit.
 */
#include "net/transfer_sinks.h"

#include <algorithm>

#include "files/file_replacement.h"

namespace tembrovia::net {
namespace {

constexpr size_t kScratchSize = 65536;
// The first block of memory a download gets; it grows by half again each time.
constexpr size_t kFirstBlock = 16384;

}  // namespace

MemorySink::MemorySink(size_t limit) : limit_(limit) {}

MemorySink::~MemorySink() { std::free(data_); }

// Returns space for at most `wanted` bytes and sets `size` to what it gives. Once the stored bytes
// reach the limit, every call fails with ERR_MEM. A limit of 0 fails on the first call.
char* MemorySink::Room(size_t wanted, size_t& size) {
  if (size_ >= limit_) {
    failure = TransferError::Of(ERR_MEM);
    return nullptr;
  }
  wanted = std::min(wanted, limit_ - size_);
  if (capacity_ - size_ < wanted) {
    // Grows to the largest of the first block, what is needed now, and half again the capacity,
    // then caps that at the limit. Example: capacity 16384, size 16000, wanted 1000 grows to
    // 24576, or to 20000 under a limit of 20000.
    size_t grown = std::max({kFirstBlock, size_ + wanted, capacity_ + capacity_ / 2});
    grown = std::min(grown, limit_);
    char* moved = static_cast<char*>(std::realloc(data_, grown));
    if (!moved) {
      failure = TransferError::Of(ERR_MEM);
      return nullptr;
    }
    data_ = moved;
    capacity_ = grown;
  }
  size = std::min(wanted, capacity_ - size_);
  return data_ + size_;
}

// Only counts the bytes, so `size` must not exceed what the last Room gave.
bool MemorySink::Took(size_t size) {
  size_ += size;
  return true;
}

std::unique_ptr<FileSink> FileSink::Create(const std::string& hostPath, const std::string& name,
                                           TransferError& error) {
  std::unique_ptr<FileReplacement> file = FileReplacement::Create(hostPath);
  if (!file) {
    error = TransferError::WithText(ERR_WRITEFILE, name);
    return nullptr;
  }
  return std::unique_ptr<FileSink>(new FileSink(std::move(file), name));
}

FileSink::FileSink(std::unique_ptr<FileReplacement> file, std::string name)
    : file_(std::move(file)), name_(std::move(name)), scratch_(new char[kScratchSize]) {}

FileSink::~FileSink() = default;

// Each call returns the same buffer, so Took must write it out before Room is called again.
char* FileSink::Room(size_t wanted, size_t& size) {
  size = std::min(wanted, kScratchSize);
  return scratch_.get();
}

// A short write records ERR_WRITEFILE with the name, and the false return stops the transfer.
bool FileSink::Took(size_t size) {
  if (file_->Stream().Write(scratch_.get(), size) == size) return true;
  failure = TransferError::WithText(ERR_WRITEFILE, name_);
  return false;
}

TransferError FileSink::Commit() {
  if (file_->Commit() != ERR_NONE) return TransferError::WithText(ERR_WRITEFILE, name_);
  return {};
}

}  // namespace tembrovia::net
