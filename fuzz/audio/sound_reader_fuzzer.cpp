// The IFF 8SVX / 16SV and RIFF WAVE readers on arbitrary bytes: recognise, decode whole, and
// stream in small reads after a seek.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/sample/audio_stream.h"
#include "files/file_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tembrovia;
  using namespace tembrovia::audio;
  std::shared_ptr<uint8_t> bytes(new uint8_t[size + 1], std::default_delete<uint8_t[]>());
  std::memcpy(bytes.get(), data, size);
  std::unique_ptr<FileStream> file = FileStream::FromMemory(bytes, size);
  std::unique_ptr<AudioStream> stream = OpenBuiltinStream(file);
  if (!stream) return 0;
  SampleBuffer sample;
  if (DecodeWholeStream(*stream, sample) == ERR_NONE && sample.Frames() != stream->frames) __builtin_trap();
  std::vector<uint8_t> block(size_t(64) * 4);
  stream->Seek(stream->frames / 2);
  while (stream->ReadFrames(block.data(), 64) == 64) {
  }
  return 0;
}
