// IFF 8SVX / 16SV (big-endian, stereo bodies stored channel after channel) and RIFF WAVE
// (little-endian, interleaved). Every chunk is checked against the file's size, and odd
// chunk sizes are followed by their pad byte.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "audio/sample/audio_stream.h"
#include "files/file_stream.h"

namespace tembrovia::audio {

namespace {

// The top byte is cast to uint32_t so shifting it by 24 stays unsigned; the lower bytes are
// promoted to int.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// True only if the seek succeeds and exactly `count` bytes are read; a short read fails.
bool ReadAt(FileStream& f, int64_t offset, void* buffer, size_t count) {
  return f.Seek(offset, SeekOrigin::Start) >= 0 && f.Read(buffer, count) == count;
}

// Both readers keep the file and the offset of the sample data, and track the read position in
// `current`.
class FileBackedStream : public AudioStream {
 public:
  FileBackedStream(std::unique_ptr<FileStream> file, uint64_t dataOffset)
      : file_(std::move(file)), dataOffset_(dataOffset) {}
  bool Seek(uint64_t frame) override {
    // Seeking to `frames` itself is allowed and leaves nothing to read.
    if (frame > frames) return false;
    current = frame;
    return true;
  }

 protected:
  std::unique_ptr<FileStream> file_;
  uint64_t dataOffset_;
};

class IffStream final : public FileBackedStream {
 public:
  using FileBackedStream::FileBackedStream;
  std::string FormatName() const override { return kind == StreamKind::Iff8Svx ? "IFF 8SVX" : "IFF 16SV"; }

  uint64_t ReadFrames(uint8_t* out, uint64_t want) override {
    // The read is capped at the frames left, so a read at the end returns 0.
    const uint64_t n = std::min(want, frames - current);
    const int bytes = bits / 8;
    std::vector<uint8_t> block(size_t(n) * size_t(bytes));
    for (int c = 0; c < channels; ++c) {
      // The body stores all of channel 0 first, then all of channel 1, so channel c starts c *
      // frames * bytes into the body.
      const uint64_t start = dataOffset_ + uint64_t(c) * frames * uint64_t(bytes) + current * uint64_t(bytes);
      // On a failed read nothing is returned and `current` is not advanced.
      if (!ReadAt(*file_, int64_t(start), block.data(), block.size())) return 0;
      for (uint64_t i = 0; i < n; ++i) {
        // The two channel runs are interleaved into `out` as left then right.
        uint8_t* dst = out + (i * uint64_t(channels) + uint64_t(c)) * uint64_t(bytes);
        if (bytes == 1) {
          // Signed 8-bit becomes unsigned by adding 128 with wraparound: -128 (0x80) becomes 0,
          // and 0 becomes 128.
          dst[0] = uint8_t(block[i] + 128);
        } else {
          // Big-endian 16-bit is swapped into the canonical little-endian order.
          dst[0] = block[2 * i + 1];
          dst[1] = block[2 * i];
        }
      }
    }
    current += n;
    return n;
  }
};

class WaveStream final : public FileBackedStream {
 public:
  using FileBackedStream::FileBackedStream;
  std::string FormatName() const override { return "RIFF WAVE"; }

  uint64_t ReadFrames(uint8_t* out, uint64_t want) override {
    const uint64_t n = std::min(want, frames - current);
    const uint64_t bpf = uint64_t(BytesPerFrame());
    // WAVE data is already interleaved little-endian PCM, so it is read straight into `out`.
    if (!ReadAt(*file_, int64_t(dataOffset_ + current * bpf), out, size_t(n * bpf))) return 0;
    current += n;
    return n;
  }
};

std::unique_ptr<AudioStream> OpenIff(std::unique_ptr<FileStream>& file, bool sixteen) {
  uint8_t vhdr[20 + 8];
  // The 28 bytes after the 12-byte FORM header are a chunk header plus a 20-byte body; any chunk
  // size other than 20 is rejected.
  if (!ReadAt(*file, 12, vhdr, sizeof vhdr) || Be32(vhdr + 4) != 20) return nullptr;
  const uint8_t* v = vhdr + 8;
  // The rate is a big-endian 16-bit field at offset 12 of that body.
  const int rate = v[12] << 8 | v[13];
  if (v[15] != 0) return nullptr;  // compressed bodies are not read here
  const uint64_t fileSize = uint64_t(file->Size());
  // Chunk scanning starts at 40 = 12 + 8 + 20, right after the header chunk.
  uint64_t pos = 40;
  int channels = 1;
  for (;;) {
    uint8_t head[8];
    if (!ReadAt(*file, int64_t(pos), head, 8)) return nullptr;
    const uint64_t size = Be32(head + 4);
    const uint64_t body = pos + 8;
    // Every chunk must fit inside the file; a size running past the end rejects the file.
    if (body + size > fileSize) return nullptr;
    if (std::memcmp(head, "CHAN", 4) == 0 && size >= 4) {
      uint8_t value[4];
      if (!ReadAt(*file, int64_t(body), value, 4)) return nullptr;
      // A channel value of 6 gives stereo and any other value mono; this only takes effect when
      // CHAN comes before BODY.
      channels = Be32(value) == 6 ? 2 : 1;
    } else if (std::memcmp(head, "BODY", 4) == 0) {
      auto stream = std::make_unique<IffStream>(std::move(file), body);
      stream->kind = sixteen ? StreamKind::Iff16Sv : StreamKind::Iff8Svx;
      stream->bits = sixteen ? 16 : 8;
      stream->channels = channels;
      stream->rate = rate;
      // The frame count comes from the BODY size: 1000 bytes of 16-bit stereo give 250 frames.
      stream->frames = size / uint64_t(stream->BytesPerFrame());
      return stream;
    }
    // Odd-sized chunks are followed by a pad byte, so a 7-byte chunk advances pos by 16. A file
    // with no BODY ends in a failed header read and gives null.
    pos = body + size + (size & 1);
  }
}

std::unique_ptr<AudioStream> OpenWave(std::unique_ptr<FileStream>& file) {
  const uint64_t fileSize = uint64_t(file->Size());
  // Chunk scanning starts after the 12-byte RIFF/WAVE header.
  uint64_t pos = 12;
  int bits = 0, channels = 0, rate = 0;
  for (;;) {
    uint8_t head[8];
    if (!ReadAt(*file, int64_t(pos), head, 8)) return nullptr;
    uint64_t size = Le32(head + 4);
    const uint64_t body = pos + 8;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      uint8_t fmt[16];
      // Only a 16-byte fmt body is accepted.
      if (size != 16 || !ReadAt(*file, int64_t(body), fmt, 16)) return nullptr;
      // The fields are the format tag (1 is integer PCM), the channel count, the sample rate at
      // offset 4, and the bits per sample at offset 14.
      const int tag = Le16(fmt), count = Le16(fmt + 2);
      bits = Le16(fmt + 14);
      // The 32-bit rate is capped at INT_MAX so it fits in an int.
      rate = int(std::min<uint32_t>(Le32(fmt + 4), 0x7FFFFFFF));
      // More than two channels would be read as garbage: left to the platform decoder,
      // which mixes them down.
      if (tag != 1 || (bits != 8 && bits != 16) || count < 1 || count > 2) return nullptr;
      channels = count;
    } else if (std::memcmp(head, "data", 4) == 0) {
      // A data chunk before any fmt chunk leaves rate at 0 and rejects the file.
      if (rate == 0) return nullptr;
      // Writers that could not seek back leave a size past the end: the file's end counts.
      size = std::min(size, fileSize > body ? fileSize - body : 0);
      auto stream = std::make_unique<WaveStream>(std::move(file), body);
      stream->kind = StreamKind::RiffWave;
      stream->bits = bits;
      stream->channels = channels;
      stream->rate = rate;
      stream->frames = size / uint64_t(stream->BytesPerFrame());
      return stream;
    }
    // The data chunk returns above without this check, because its size is clamped instead.
    if (body + size > fileSize) return nullptr;
    pos = body + size + (size & 1);
  }
}

}  // namespace

std::unique_ptr<AudioStream> OpenBuiltinStream(std::unique_ptr<FileStream>& file) {
  uint8_t head[12];
  // The 12 header bytes must be readable and the file's size known before any reader is tried.
  if (!file || !ReadAt(*file, 0, head, 12) || file->Size() < 0) return nullptr;
  // The file is moved into a stream only when a reader succeeds; on null it stays with the caller.
  if (std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "8SVX", 4) == 0) return OpenIff(file, false);
  if (std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "16SV", 4) == 0) return OpenIff(file, true);
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) return OpenWave(file);
  return nullptr;
}

ErrorCode DecodeWholeStream(AudioStream& stream, SampleBuffer& out) {
  if (stream.frames == 0 || stream.bits == 0 || stream.BytesPerFrame() == 0) return ERR_STREAMASSAMPLE;
  if (stream.bits != 8 && stream.bits != 16) return ERR_8OR16BITONLY;
  const uint64_t bpf = uint64_t(stream.BytesPerFrame());
  SampleBuffer buffer;
  buffer.bits = stream.bits;
  buffer.channels = stream.channels;
  buffer.rate = stream.rate;
  // Decoding starts from frame 0, whatever the stream's current position.
  if (!stream.Seek(0)) return ERR_READ;
  try {
    if (stream.kind != StreamKind::Platform) {
      const uint64_t bytes = stream.frames * bpf;
      // The byte total is checked against the cap before any allocation.
      if (bytes > kMaxSampleBytes) return ERR_MEM;
      buffer.data.resize(size_t(bytes));
      // Built-in streams must deliver exactly their frame count; a short read means the file ended
      // early.
      if (stream.ReadFrames(buffer.data.data(), stream.frames) != stream.frames) return ERR_READ;
    } else {
      // A decoder's length is an estimate: read until it ends.
      constexpr uint64_t kChunk = 65536;
      uint64_t have = 0;
      for (;;) {
        // The buffer grows one chunk ahead. For example, with 100000 frames the first read returns
        // 65536 and the second 34464; the short read ends the loop.
        if ((have + kChunk) * bpf > kMaxSampleBytes) return ERR_MEM;
        buffer.data.resize(size_t((have + kChunk) * bpf));
        const uint64_t n = stream.ReadFrames(buffer.data.data() + have * bpf, kChunk);
        have += n;
        if (n < kChunk) break;
      }
      // The buffer is trimmed to the frames actually read.
      buffer.data.resize(size_t(have * bpf));
      if (have == 0) return ERR_STREAMASSAMPLE;
    }
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  // `out` is assigned only on success, so on any error the caller's buffer stays as it was.
  out = std::move(buffer);
  return ERR_NONE;
}

}  // namespace tembrovia::audio
