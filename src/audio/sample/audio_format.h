// PCM layouts: the engine's AudioFormat codes and the script's format constants.
#pragma once

#include <cstdint>
#include <vector>

namespace tembrovia::audio {

enum AudioFormat : int {
  kMono8Unsigned = 0,
  kStereo8Unsigned = 1,
  kMono8Signed = 2,
  kStereo8Signed = 3,
  kMono16 = 4,
  kStereo16 = 5,
};

// Script constants #MONO8, #MONO16, #STEREO8, #STEREO16.
enum FormatConstant : int { kConstMono8 = 0, kConstMono16 = 1, kConstStereo8 = 2, kConstStereo16 = 3 };

// -1 for an unsupported bit depth.
int LayoutFor(int bits, int channels, bool signed8);
int BytesPerFrame(int layout);
// -1 for a constant outside 0..3. #MONO8 gives the signed layout, as the table of codes says.
int LayoutForConstant(int constant);
int ConstantForLayout(int layout);

// Sample data as the engine keeps it: 8-bit unsigned (silence 128) or 16-bit little-endian
// signed, stereo interleaved left first. Only plugin streams may hand over signed 8-bit or
// big-endian data, which the flags then mark.
struct SampleBuffer {
  enum Flags : uint32_t { kBigEndian16 = 1, kSigned8 = 2 };
  std::vector<uint8_t> data;
  int bits = 8;
  int channels = 1;
  uint32_t flags = 0;
  int rate = 0;

  int BytesPerFrame() const { return bits / 8 * channels; }
  uint64_t Frames() const { return BytesPerFrame() ? data.size() / uint64_t(BytesPerFrame()) : 0; }
  int Layout() const { return LayoutFor(bits, channels, (flags & kSigned8) != 0); }
  // One frame as two 16-bit values (mono gives the same value twice), whatever the storage.
  void Frame16(uint64_t frame, int32_t& left, int32_t& right) const;
};

}  // namespace tembrovia::audio
