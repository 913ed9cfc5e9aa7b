// Engine functions on plain sample data: making samples from values, rendering one sample
// into another's layout (InsertSample), the offline mixer (MixSample) and the plan of a
// timed play.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/sample/audio_format.h"
#include "common/error_codes.h"

namespace tembrovia::audio {

// Milliseconds of one pass: frames * 1000 / rate, truncated; 0 for a rate of 0.
uint64_t SampleDurationMs(uint64_t frames, int rate);

// How a play of `timeMs` milliseconds is cut into passes: all passes but the last are whole;
// the last lasts lastPassMs (lastPassFrames). An exact multiple of the duration ends with a
// whole pass instead of an empty one; a sample shorter than a millisecond plays once.
struct TimedPlan {
  uint32_t passes = 1;
  uint64_t lastPassMs = 0;
  uint64_t lastPassFrames = 0;
};
// ERR_WRONGUSAGE for a time of 0 or less.
ErrorCode PlanTimedPlay(uint64_t frames, int rate, int64_t timeMs, TimedPlan& plan);

// Values -128..127 (8-bit) or -32768..32767 (16-bit), truncated toward zero, stereo
// interleaved; ERR_SMPRANGE for one outside. The result is canonical (8-bit unsigned).
ErrorCode SampleFromValues(const std::vector<double>& values, int bits, int channels, int rate,
                           SampleBuffer& out);
// Raw signed 8-bit or little-endian 16-bit bytes (swapped first when `swap`).
SampleBuffer SampleFromRawBytes(const uint8_t* bytes, uint64_t frames, int bits, int channels,
                                int rate, bool swap);
// The values of a sample as signed numbers (8-bit -128..127, 16-bit -32768..32767).
std::vector<int32_t> SampleValues(const SampleBuffer& sample);

struct RenderOptions {
  bool loop = true;
  int64_t offset = 0;  // first source frame
  int64_t start = 0;   // usable range; end 0 = the whole sample
  int64_t end = 0;
};
// `frames` frames of `source` in the layout (bits, channels, signed8): ERR_SMPRANGE for a bad
// range. A range of no frames gives silence.
ErrorCode RenderInto(const SampleBuffer& source, const RenderOptions& options, uint64_t frames,
                     int bits, int channels, bool signed8, std::vector<uint8_t>& out);
// InsertSample on data: dest gets `frames` frames of source (0 or too many: all of them)
// at `pos` (clamped to dest's frames).
ErrorCode InsertSampleData(SampleBuffer& dest, const SampleBuffer& source, int64_t pos,
                           int64_t frames, const RenderOptions& options);

struct MixSource {
  const SampleBuffer* sample = nullptr;
  double pitch = 0;        // read rate; 0 = the sample's rate
  int64_t offset = 0;      // first source frame
  int64_t threshold = 0;   // output frame where it starts
  int64_t length = -1;     // output frames it contributes; -1 unlimited
  bool loop = true;
  double scale = 1.0;
};
// Renders the sources into a new sample of `frames` frames at `pitch` in the layout of the
// format constant. The sources are only read, so one may be the sample the result replaces.
// ERR_WRONGUSAGE for a pitch below 1 or a bad format, ERR_SMPRANGE for a negative offset,
// ERR_MEM when the result cannot be held.
ErrorCode MixSamples(const std::vector<MixSource>& sources, uint64_t frames, int pitch,
                     int formatConstant, SampleBuffer& out);

}  // namespace tembrovia::audio
