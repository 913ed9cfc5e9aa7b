/*
 * Maps between bit depth and channel count, the engine's six layout codes, and the script's four
 * format constants. It also turns any stored frame into a pair of 16-bit values.
 */
#include "audio/sample/audio_format.h"

namespace tembrovia::audio {

int LayoutFor(int bits, int channels, bool signed8) {
  const bool stereo = channels == 2;
  if (bits == 8) return stereo ? (signed8 ? kStereo8Signed : kStereo8Unsigned) : (signed8 ? kMono8Signed : kMono8Unsigned);
  if (bits == 16) return stereo ? kStereo16 : kMono16;
  return -1;
}

int BytesPerFrame(int layout) {
  // Indexed by AudioFormat code: each 8-bit layout uses 1 byte per channel and each 16-bit layout
  // 2, so stereo 16-bit takes 4 bytes.
  static constexpr int kBytes[] = {1, 2, 1, 2, 2, 4};
  return layout >= 0 && layout <= 5 ? kBytes[layout] : 0;
}

int LayoutForConstant(int constant) {
  // Indexed by FormatConstant: 0 gives mono signed 8-bit, 1 mono 16, 2 stereo signed 8-bit, 3
  // stereo 16.
  static constexpr int kLayouts[] = {kMono8Signed, kMono16, kStereo8Signed, kStereo16};
  return constant >= 0 && constant <= 3 ? kLayouts[constant] : -1;
}

int ConstantForLayout(int layout) {
  // Signedness is dropped, so both mono 8-bit layouts give kConstMono8.
  static constexpr int kConstants[] = {kConstMono8, kConstStereo8, kConstMono8, kConstStereo8, kConstMono16, kConstStereo16};
  return layout >= 0 && layout <= 5 ? kConstants[layout] : -1;
}

void SampleBuffer::Frame16(uint64_t frame, int32_t& left, int32_t& right) const {
  const uint8_t* p = data.data() + frame * uint64_t(BytesPerFrame());
  auto value = [&](int channel) -> int32_t {
    if (bits == 8) {
      const uint8_t b = p[channel];
      // Both forms scale by 256: signed 0x80 gives -32768, and unsigned 255 gives 32512.
      return (flags & kSigned8) ? int32_t(int8_t(b)) * 256 : (int32_t(b) - 128) * 256;
    }
    const uint8_t* q = p + 2 * channel;
    return (flags & kBigEndian16) ? int16_t(q[0] << 8 | q[1]) : int16_t(q[1] << 8 | q[0]);
  };
  left = value(0);
  right = channels == 2 ? value(1) : left;
}

}  // namespace tembrovia::audio
