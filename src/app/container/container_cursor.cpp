/*
 * Reads big-endian values from a ByteSource relative to a base offset, with a position that moves
 * only after a successful read. Every read checks bounds through Contains against size_, the byte
 * count from base to the source's end. Out-of-range reads return ERR_UNEXPECTEDEOF before the
 * source is touched, and source failures return ERR_READ. ReadAt reads at an offset relative to
 * base and leaves the position alone.
 */
#include "app/container/container_cursor.h"

#include <algorithm>
#include <cstring>

#include "common/byte_order.h"

namespace tembrovia {

// A base past the source's end gives size_ 0, so every non-empty read fails.
ContainerCursor::ContainerCursor(ByteSource& source, uint64_t base)
    : source_(source), base_(base), size_(source.Size() > base ? source.Size() - base : 0) {}

bool ContainerCursor::Contains(int64_t offset, int64_t size) const {
  // Writing the test as size <= size_ - offset avoids overflow. With size_ 10 and offset 8, a size
  // of 3 fails (3 > 2), while a size of 2 passes.
  return offset >= 0 && size >= 0 && static_cast<uint64_t>(offset) <= size_ &&
         static_cast<uint64_t>(size) <= size_ - static_cast<uint64_t>(offset);
}

ErrorCode ContainerCursor::Raw(void* out, size_t count) {
  if (!Contains(static_cast<int64_t>(position_), static_cast<int64_t>(count))) {
    return ERR_UNEXPECTEDEOF;
  }
  if (!source_.Read(base_ + position_, out, count)) return ERR_READ;
  position_ += count;
  return ERR_NONE;
}

ErrorCode ContainerCursor::Byte(uint8_t& value) { return Raw(&value, 1); }

ErrorCode ContainerCursor::Int16(int32_t& value) {
  uint8_t b[2];
  if (ErrorCode error = Raw(b, 2)) return error;
  // The cast through int16_t sign-extends, so bytes FF FF give -1.
  value = static_cast<int16_t>(LoadBE16(b));
  return ERR_NONE;
}

ErrorCode ContainerCursor::Int32(int32_t& value) {
  uint8_t b[4];
  if (ErrorCode error = Raw(b, 4)) return error;
  value = static_cast<int32_t>(LoadBE32(b));
  return ERR_NONE;
}

ErrorCode ContainerCursor::Double(double& value) {
  uint8_t b[8];
  if (ErrorCode error = Raw(b, 8)) return error;
  value = LoadBEDouble(b);
  return ERR_NONE;
}

ErrorCode ContainerCursor::Bytes(int64_t count, std::vector<uint8_t>& out) {
  // Bounds are checked before resize, so a huge or negative count allocates nothing.
  if (!Contains(static_cast<int64_t>(position_), count)) return ERR_UNEXPECTEDEOF;
  out.resize(static_cast<size_t>(count));
  return Raw(out.data(), out.size());
}

ErrorCode ContainerCursor::Skip(int64_t count) {
  if (!Contains(static_cast<int64_t>(position_), count)) return ERR_UNEXPECTEDEOF;
  position_ += static_cast<uint64_t>(count);
  return ERR_NONE;
}

ErrorCode ContainerCursor::CString(std::string& out, size_t keep) {
  out.clear();
  while (true) {
    uint8_t c;
    if (ErrorCode error = Byte(c)) return error;
    if (c == 0) return ERR_NONE;
    // Bytes beyond keep are consumed but dropped. Without a terminating 0 the call returns
    // ERR_UNEXPECTEDEOF, and out keeps what was read.
    if (out.size() < keep) out.push_back(static_cast<char>(c));
  }
}

ErrorCode ContainerCursor::Text16(std::string& out, size_t keep) {
  int32_t length;
  // A negative length makes Bytes return ERR_UNEXPECTEDEOF.
  if (ErrorCode error = Int16(length)) return error;
  std::vector<uint8_t> bytes;
  if (ErrorCode error = Bytes(length, bytes)) return error;
  size_t end = 0;
  while (end < bytes.size() && bytes[end] != 0) ++end;
  // The whole field is consumed, but text stops at its first 0. "ab\0cd" with keep 10 gives "ab".
  out.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(end, keep)));
  return ERR_NONE;
}

ErrorCode ContainerCursor::ReadAt(int64_t offset, size_t count, std::vector<uint8_t>& out) {
  if (!Contains(offset, static_cast<int64_t>(count))) return ERR_UNEXPECTEDEOF;
  out.resize(count);
  if (!source_.Read(base_ + static_cast<uint64_t>(offset), out.data(), count)) return ERR_READ;
  return ERR_NONE;
}

}  // namespace tembrovia
