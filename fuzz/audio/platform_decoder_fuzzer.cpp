// The FFmpeg decoder wrapper on arbitrary bytes through a memory FileStream: open, decode
// whole, seek and read again. Whatever FFmpeg makes of the bytes, the wrapper must stay in
// bounds and never open anything else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/decoder/platform_decoder.h"
#include "files/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tembrovia;
  using namespace tembrovia::audio;
  std::shared_ptr<uint8_t> bytes(new uint8_t[size + 1], std::default_delete<uint8_t[]>());
  std::memcpy(bytes.get(), data, size);
  ErrorCode error = ERR_NONE;
  std::unique_ptr<AudioStream> stream = OpenPlatformDecoder(FileStream::FromMemory(bytes, size), error);
  if (!stream) return 0;
  std::vector<uint8_t> block(size_t(4096) * size_t(stream->BytesPerFrame()));
  for (int i = 0; i < 64 && stream->ReadFrames(block.data(), 4096) == 4096; ++i) {
  }
  stream->Seek(stream->frames / 2);
  stream->ReadFrames(block.data(), 4096);
  return 0;
}
