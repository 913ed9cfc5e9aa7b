/*
 * Opens files for the script file commands and wraps each open stream in a handle that keeps its
 * own position and length beside the stream's. Open turns the script's mode constant into an
 * OpenMode, opens through a namespace and builds the handle. Every typed read and write goes
 * through Read, ReadUnbounded or Write, which check the direction and move position_ by the bytes
 * the stream actually took or gave. Close acts once, guarded by closed_, so the destructor's later
 * call after an explicit Close does nothing.
 */
#include "files/file_handle.h"

#include "common/debug_output.h"
#include "common/numeric_conversion.h"
#include "files/byte_order.h"
#include "files/file_namespace.h"

namespace tembrovia {

std::optional<OpenMode> OpenModeFromConstant(int modeConstant) {
  switch (modeConstant) {
    case kModeReadConstant:
      return OpenMode::Read;
    case kModeWriteConstant:
      return OpenMode::Write;
    case kModeReadWriteConstant:
      return OpenMode::ReadWrite;
    default:
      return std::nullopt;
  }
}

ErrorCode FileHandle::Open(std::string_view name, int modeConstant, std::unique_ptr<FileHandle>& handle) {
  return Open(name, modeConstant, handle, DefaultFileNamespace());
}

ErrorCode FileHandle::Open(std::string_view name, int modeConstant, std::unique_ptr<FileHandle>& handle,
                           const FileNamespace& names) {
  std::optional<OpenMode> mode = OpenModeFromConstant(modeConstant);
  // Both usage errors are caught before anything is opened, and handle is assigned only on
  // success, so it is untouched on every error path.
  if (!mode || name.empty()) return ERR_WRONGUSAGE;
  std::unique_ptr<FileStream> stream = FileStream::Open(name, *mode, names);
  // ReadWrite counts as writing here: only a Read open reports ERR_READFILE.
  if (!stream) return *mode == OpenMode::Read ? ERR_READFILE : ERR_WRITEFILE;
  handle = std::make_unique<FileHandle>(std::move(stream), *mode, modeConstant, std::string(name));
  return ERR_NONE;
}

FileHandle::FileHandle(std::unique_ptr<FileStream> stream, OpenMode mode, int modeConstant,
                       std::string name)
    : stream_(std::move(stream)), name_(std::move(name)), mode_(mode), modeConstant_(modeConstant) {
  // A size of zero or less becomes 0, so length_ never starts negative.
  length_ = stream_->Size() > 0 ? stream_->Size() : 0;
  // The handle's position starts wherever the stream already stands.
  position_ = stream_->Position();
}

FileHandle::~FileHandle() {
  // Close returns ERR_NONE when already closed, so only a first close that fails is reported here.
  if (Close() != ERR_NONE) ReportUnwritten();
}

void FileHandle::ReportUnwritten() const {
  DebugWriteText("Error writing data to file \"" + name_ + "\" while closing it!\n");
}

ErrorCode FileHandle::Close() {
  if (closed_) return ERR_NONE;
  // closed_ is set before the stream is closed, so a failed close is not tried again: a second
  // Close, or the destructor, gets ERR_NONE.
  closed_ = true;
  return stream_->Close() ? ERR_NONE : ERR_WRITE;
}

ErrorCode FileHandle::Read(void* buffer, uint64_t count) {
  if (mode_ == OpenMode::Write) return ERR_WRITEONLY;
  // Remaining is never negative, so the check fails any non-zero count once the position is at or
  // past the length. Example: length 10, position 8, count 4 gives 4 > 2, ERR_READRANGE, and
  // nothing is read.
  if (count > static_cast<uint64_t>(Remaining())) return ERR_READRANGE;
  return ReadUnbounded(buffer, count);
}

ErrorCode FileHandle::ReadUnbounded(void* buffer, uint64_t count) {
  if (mode_ == OpenMode::Write) return ERR_WRITEONLY;
  // Where size_t is narrower than 64 bits, a count the stream cannot take in one call is a read
  // error.
  if (count > SIZE_MAX) return ERR_READ;
  size_t got = stream_->Read(buffer, static_cast<size_t>(count));
  // The position follows what was read even on a short read, so it stays in step with the stream.
  position_ += static_cast<int64_t>(got);
  return got == count ? ERR_NONE : ERR_READ;
}

ErrorCode FileHandle::Write(const void* buffer, uint64_t count) {
  if (mode_ == OpenMode::Read) return ERR_READONLY;
  if (count > SIZE_MAX) return ERR_WRITE;
  size_t written = stream_->Write(buffer, static_cast<size_t>(count));
  position_ += static_cast<int64_t>(written);
  // Only writing past the end grows the length: length 10, seek to 8, write 4 gives position 12
  // and length 12.
  if (position_ > length_) length_ = position_;
  return written == count ? ERR_NONE : ERR_WRITE;
}

ErrorCode FileHandle::ReadChr(uint8_t& value) { return Read(&value, 1); }

ErrorCode FileHandle::ReadShort(uint16_t& value) {
  uint8_t bytes[2];
  ErrorCode error = Read(bytes, sizeof bytes);
  // On error value is left as it was.
  if (error == ERR_NONE) value = LoadBE16(bytes);
  return error;
}

ErrorCode FileHandle::ReadInt(int32_t& value) {
  uint8_t bytes[4];
  ErrorCode error = Read(bytes, sizeof bytes);
  if (error == ERR_NONE) value = static_cast<int32_t>(LoadBE32(bytes));
  return error;
}

ErrorCode FileHandle::ReadFloat(double& value) {
  uint8_t bytes[8];
  ErrorCode error = Read(bytes, sizeof bytes);
  if (error == ERR_NONE) value = LoadBEDouble(bytes);
  return error;
}

ErrorCode FileHandle::ReadString(int64_t length, std::string& text) {
  // A negative length is refused first, even on a write-only handle.
  if (length < 0) return ERR_WRONGUSAGE;
  if (mode_ == OpenMode::Write) return ERR_WRITEONLY;
  // Checked before the resize, so a huge length cannot allocate more than the file has left.
  if (length > Remaining()) return ERR_READRANGE;
  std::string bytes;
  try {
    // resize can throw std::length_error or std::bad_alloc; both are caught as std::exception.
    bytes.resize(static_cast<size_t>(length));
  } catch (const std::exception&) {
    return ERR_MEM;
  }
  ErrorCode error = Read(bytes.data(), bytes.size());
  if (error == ERR_NONE) text = std::move(bytes);
  return error;
}

ErrorCode FileHandle::ReadLine(std::string& line) {
  if (mode_ == OpenMode::Write) return ERR_WRITEONLY;
  // At the end this is ERR_READRANGE, while an empty line before the end gives "" with ERR_NONE.
  if (position_ >= length_) return ERR_READRANGE;
  std::string result;
  while (position_ < length_) {
    // The loop is bounded by length_, not by the stream's end; a negative ReadByte result is a
    // failure.
    int byte = stream_->ReadByte();
    if (byte < 0) return ERR_READ;
    ++position_;
    if (byte == '\n') break;
    // A carriage return anywhere in the line is dropped, not only before the line feed: "a\r\n"
    // gives "a".
    if (byte != '\r') result += static_cast<char>(byte);
  }
  line = std::move(result);
  return ERR_NONE;
}

ErrorCode FileHandle::WriteChr(double value) {
  // The cast keeps the low 8 bits: if TruncToLow32 gives 300 (0x12C), the byte written is 0x2C,
  // 44.
  uint8_t byte = static_cast<uint8_t>(TruncToLow32(value));
  return Write(&byte, 1);
}

ErrorCode FileHandle::WriteShort(double value) {
  uint8_t bytes[2];
  StoreBE16(bytes, static_cast<uint16_t>(TruncToLow32(value)));
  return Write(bytes, sizeof bytes);
}

ErrorCode FileHandle::WriteInt(double value) {
  uint8_t bytes[4];
  StoreBE32(bytes, TruncToLow32(value));
  return Write(bytes, sizeof bytes);
}

ErrorCode FileHandle::WriteFloat(double value) {
  uint8_t bytes[8];
  // The double's eight bytes are stored whole; nothing is truncated here.
  StoreBEDouble(bytes, value);
  return Write(bytes, sizeof bytes);
}

ErrorCode FileHandle::WriteString(std::string_view text, int64_t length) {
  // A length of 0 or less writes the whole string; "abc" with length 2 writes "ab", with length 5
  // gives ERR_STRTOOSHORT.
  if (length > 0) {
    if (static_cast<uint64_t>(length) > text.size()) return ERR_STRTOOSHORT;
    text = text.substr(0, static_cast<size_t>(length));
  }
  return Write(text.data(), text.size());
}

ErrorCode FileHandle::WriteLine(std::string_view text) {
  // find gives npos when there is no zero byte, and substr(0, npos) keeps everything: "ab\0cd"
  // writes "ab\r\n".
  std::string line(text.substr(0, text.find('\0')));
  line += "\r\n";
  return Write(line.data(), line.size());
}

ErrorCode FileHandle::Seek(int64_t position) {
  // kSeekToEnd is replaced before the range check, so it is the only negative value accepted.
  if (position == kSeekToEnd) position = length_;
  if (position < 0 || position > length_) return ERR_SEEK;
  // position_ changes only after the stream has accepted the move.
  if (stream_->Seek(position, SeekOrigin::Start) < 0) return ERR_SEEK;
  position_ = position;
  return ERR_NONE;
}

ErrorCode FileHandle::Flush() { return stream_->Flush() ? ERR_NONE : ERR_WRITE; }

}  // namespace tembrovia
