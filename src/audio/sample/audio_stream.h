// Decoders that deliver sound-file frames in the engine's canonical layout: the built-in
// readers of IFF 8SVX, IFF 16SV and RIFF WAVE (others come from the platform decoder).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio/sample/audio_format.h"
#include "common/error_codes.h"

namespace tembrovia {
class FileStream;
}

namespace tembrovia::audio {

enum class StreamKind { Iff8Svx = 1, Iff16Sv = 2, RiffWave = 3, Platform = 4, Plugin = 5, Custom = 6 };

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // Up to `frames` frames into `out` (canonical layout); fewer only at the end.
  virtual uint64_t ReadFrames(uint8_t* out, uint64_t frames) = 0;
  // A frame beyond the frame count is ignored (false).
  virtual bool Seek(uint64_t frame) = 0;
  virtual std::string FormatName() const = 0;
  virtual bool CanSeek() const { return true; }

  StreamKind kind = StreamKind::RiffWave;
  int bits = 0;
  int channels = 0;
  int rate = 0;
  uint64_t frames = 0;  // 0 when unknown
  uint64_t current = 0;
  int64_t bitrate = 0;  // what the decoder reports (1024 bits per second); 0 when nothing
  int BytesPerFrame() const { return bits / 8 * channels; }
  int Layout() const { return LayoutFor(bits, channels, false); }
};

// The built-in reader that accepts the file, or null when none does (the file is then for the
// platform decoder). The stream is taken only on success.
std::unique_ptr<AudioStream> OpenBuiltinStream(std::unique_ptr<FileStream>& file);

// Decodes a whole stream into a sample buffer: ERR_STREAMASSAMPLE without a known length or
// layout, ERR_8OR16BITONLY for other depths, ERR_MEM when the data cannot be held, ERR_READ
// when the file ends early.
ErrorCode DecodeWholeStream(AudioStream& stream, SampleBuffer& out);

// Frames whose data a file can hold at most: a cap for sizes taken from headers.
constexpr uint64_t kMaxSampleBytes = uint64_t(1) << 31;

}  // namespace tembrovia::audio
