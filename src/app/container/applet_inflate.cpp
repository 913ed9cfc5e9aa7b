/*
 * Inflates a compressed container from a ByteSource into a sink that enforces a size limit.
 * InflateContainer checks that the header fits and the magic matches. It then reads the zlib
 * stream after the header in 16 KiB blocks, inflates each into a 16 KiB output buffer and hands
 * every non-empty output block to the sink. It stops at the stream's end or at the first read,
 * zlib or sink error. ZlibStream pairs inflateInit with inflateEnd, calling the latter only when
 * initialisation succeeded.
 */
#include "app/container/applet_inflate.h"

#include <sys/statvfs.h>
#include <zlib.h>

#include <algorithm>

#include "app/container/applet_format.h"
#include "common/byte_order.h"

namespace tembrovia {
namespace {

constexpr size_t kInflateBuffer = 16 * 1024;

class ZlibStream {
 public:
  ZlibStream() : result_(inflateInit(&stream_)) {}
  ~ZlibStream() {
    if (result_ == Z_OK) inflateEnd(&stream_);
  }
  ZlibStream(const ZlibStream&) = delete;
  ZlibStream& operator=(const ZlibStream&) = delete;

  int InitResult() const { return result_; }
  z_stream& operator*() { return stream_; }

 private:
  z_stream stream_{};
  int result_;
};

}  // namespace

ErrorCode MemoryInflateSink::Write(const uint8_t* data, size_t count) {
  // Comparing against limit_ - data_.size() avoids overflowing a sum; this works because accepted
  // writes never pass the limit. With limit 100, size 90 and count 11, the test is 11 > 10, so the
  // call returns ERR_MEM and nothing is appended.
  if (count > limit_ - data_.size()) return ERR_MEM;
  data_.insert(data_.end(), data, data + count);
  return ERR_NONE;
}

uint64_t InflateLimitFor(std::FILE* file) {
  struct statvfs info;
  // If the file system can't be queried, the full 2^32 limit applies.
  if (fstatvfs(fileno(file), &info) != 0) return kMaxInflatedContainer;
  // f_bavail counts blocks available to unprivileged users. f_frsize converts that count to bytes.
  uint64_t free = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return std::min(kMaxInflatedContainer, free / 2);
}

ErrorCode FileInflateSink::Write(const uint8_t* data, size_t count) {
  // written_ grows before fwrite, so a short write still counts against the limit.
  if (count > limit_ - written_) return ERR_MEM;
  written_ += count;
  return std::fwrite(data, 1, count, file_) == count ? ERR_NONE : ERR_WRITE;
}

ErrorCode ZlibErrorCode(int zlibResult) {
  switch (zlibResult) {
    case Z_OK:
    case Z_STREAM_END:
      return ERR_NONE;
    case Z_ERRNO:
      return ERR_ZLIBIO;
    case Z_STREAM_ERROR:
      return ERR_ZLIBSTREAM;
    case Z_DATA_ERROR:
      return ERR_ZLIBDATA;
    case Z_MEM_ERROR:
      return ERR_MEM;
    case Z_VERSION_ERROR:
      return ERR_ZLIBVERSION;
    default:
      return ERR_UNKNOWN;
  }
}

ErrorCode InflateContainer(ByteSource& source, uint64_t appletOffset, InflateSink& sink) {
  uint64_t size = source.Size();
  // offset > size is tested first, so the subtraction can't wrap.
  if (appletOffset > size || size - appletOffset < kCompressedHeaderSize) return ERR_ZLIBDATA;
  uint8_t magic[4];
  if (!source.Read(appletOffset, magic, sizeof magic)) return ERR_READ;
  if (LoadBE32(magic) != kCompressedContainerMagic) return ERR_PAKFORMAT;

  ZlibStream zlib;
  if (zlib.InitResult() != Z_OK) return ZlibErrorCode(zlib.InitResult());
  z_stream& stream = *zlib;

  std::vector<uint8_t> input(kInflateBuffer);
  std::vector<uint8_t> output(kInflateBuffer);
  uint64_t position = appletOffset + kCompressedHeaderSize;
  while (true) {
    // z_stream starts zeroed, so avail_in is 0 and the first pass reads input.
    if (stream.avail_in == 0) {
      size_t want = static_cast<size_t>(std::min<uint64_t>(kInflateBuffer, size - position));
      // The data ended before the stream's end marker.
      if (want == 0) return ERR_ZLIBDATA;
      if (!source.Read(position, input.data(), want)) return ERR_READ;
      position += want;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(want);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    int result = inflate(&stream, Z_NO_FLUSH);
    // A stream that asks for a preset dictionary is treated as bad data.
    if (result == Z_NEED_DICT) return ERR_ZLIBDATA;
    // The output buffer is fresh and empty on every pass, so Z_BUF_ERROR can only mean the input
    // ran out. The next pass then refills it.
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      return ZlibErrorCode(result);
    }
    size_t produced = output.size() - stream.avail_out;
    if (produced) {
      if (ErrorCode error = sink.Write(output.data(), produced)) return error;
    }
    // Any bytes after the end marker are never read.
    if (result == Z_STREAM_END) return ERR_NONE;
  }
}

}  // namespace tembrovia
