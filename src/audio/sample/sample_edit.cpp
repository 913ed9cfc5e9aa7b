/*
 * Converts between script values and sample bytes, renders one sample into another's layout, mixes
 * samples offline and plans timed play. RenderInto is the shared renderer: InsertSampleData uses
 * it to produce frames in the destination's bits, channels and signedness and splices them in at a
 * frame position. MixSamples reads each source frame through Frame16, sums the sources at 24-bit
 * scale and then narrows the sum to the chosen layout. Each function that can fail returns its
 * error before it touches its output.
 */
#include "audio/sample/sample_edit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "audio/sample/audio_stream.h"

namespace tembrovia::audio {

// Truncating integer math: 44100 frames at 22050 Hz give 2000 ms, and 100 frames at 44100 Hz give
// 2 ms (100000 / 44100). A rate of 0 or below gives 0.
uint64_t SampleDurationMs(uint64_t frames, int rate) {
  return rate > 0 ? frames * 1000 / uint64_t(rate) : 0;
}

ErrorCode PlanTimedPlay(uint64_t frames, int rate, int64_t timeMs, TimedPlan& plan) {
  if (timeMs <= 0) return ERR_WRONGUSAGE;
  const uint64_t duration = SampleDurationMs(frames, rate);
  const uint64_t time = uint64_t(timeMs);
  // A duration of 0 comes from a sample shorter than a millisecond or from a rate of 0 or below.
  // Such a sample is planned as one whole pass ({1, 0, frames}), which keeps the division below
  // from seeing a zero.
  if (duration == 0) {
    plan = {1, duration, frames};
    return ERR_NONE;
  }
  // Example: a 300 ms sample played for 1000 ms gives whole 3 and rest 100, so 4 passes with a 100
  // ms last pass. Played for 900 ms, it gives 3 passes and a full last pass.
  const uint64_t whole = time / duration, rest = time % duration;
  const uint64_t passes = rest ? whole + 1 : whole;
  // The pass count saturates at UINT32_MAX when a long time meets a very short sample.
  plan.passes = uint32_t(std::min<uint64_t>(passes, UINT32_MAX));
  plan.lastPassMs = rest ? rest : duration;
  // Frames of a partial last pass: 100 ms at 44100 Hz gives 4410. The value is capped at the
  // sample's frames because the duration was truncated.
  plan.lastPassFrames = rest ? std::min(frames, rest * uint64_t(rate) / 1000) : frames;
  return ERR_NONE;
}

ErrorCode SampleFromValues(const std::vector<double>& values, int bits, int channels, int rate,
                           SampleBuffer& out) {
  // Any width other than 8 is treated as 16 here and in the byte output below.
  const double low = bits == 8 ? -128 : -32768, high = bits == 8 ? 127 : 32767;
  SampleBuffer s;
  s.bits = bits;
  s.channels = channels;
  s.rate = rate;
  // A trailing incomplete frame is dropped: 5 values in stereo give count 4.
  const size_t count = values.size() / size_t(channels) * size_t(channels);
  s.data.reserve(count * size_t(bits / 8));
  for (size_t i = 0; i < count; ++i) {
    const double v = std::trunc(values[i]);
    // The test is written negated so that NaN also fails the range check; infinities fail it too.
    if (!(v >= low && v <= high)) return ERR_SMPRANGE;
    const int32_t n = int32_t(v);
    if (bits == 8) {
      // Stored unsigned: -128 becomes 0 and 127 becomes 255.
      s.data.push_back(uint8_t(n + 128));
    } else {
      // Little-endian: -2 (0xFFFE) is stored as FE, then FF.
      s.data.push_back(uint8_t(n));
      s.data.push_back(uint8_t(uint32_t(n) >> 8));
    }
  }
  out = std::move(s);
  return ERR_NONE;
}

SampleBuffer SampleFromRawBytes(const uint8_t* bytes, uint64_t frames, int bits, int channels,
                                int rate, bool swap) {
  SampleBuffer s;
  s.bits = bits;
  s.channels = channels;
  s.rate = rate;
  // bytes must hold frames * (bits / 8 * channels) bytes; all of them are copied.
  s.data.assign(bytes, bytes + frames * uint64_t(bits / 8 * channels));
  // Steps one value at a time (1 or 2 bytes). Signed 8-bit becomes unsigned by adding 128 with
  // wraparound, so 0xFF (-1) becomes 0x7F. 16-bit pairs are swapped into little-endian order only
  // when swap is set.
  for (size_t i = 0; i < s.data.size(); i += size_t(bits / 8)) {
    if (bits == 8) s.data[i] = uint8_t(s.data[i] + 128);
    else if (swap) std::swap(s.data[i], s.data[i + 1]);
  }
  return s;
}

// Frame16 gives values at 16-bit scale, so 8-bit values are divided by 256 to return them to
// -128..127. Mono buffers add one value per frame and stereo buffers add two.
std::vector<int32_t> SampleValues(const SampleBuffer& s) {
  std::vector<int32_t> values;
  values.reserve(size_t(s.Frames()) * size_t(s.channels));
  for (uint64_t i = 0; i < s.Frames(); ++i) {
    int32_t l, r;
    s.Frame16(i, l, r);
    values.push_back(s.bits == 8 ? l / 256 : l);
    if (s.channels == 2) values.push_back(s.bits == 8 ? r / 256 : r);
  }
  return values;
}

namespace {

// Writes one value given at 16-bit scale. In 16-bit layouts it is stored little-endian; signed
// 8-bit keeps the high part; unsigned 8-bit shifts by 128 modulo 256, so 0 gives 128, 32767 gives
// 255 and -32768 gives 0.
void PutValue(std::vector<uint8_t>& out, int32_t v16, int bits, bool signed8) {
  if (bits == 16) {
    out.push_back(uint8_t(v16));
    out.push_back(uint8_t(uint32_t(v16) >> 8));
  } else if (signed8) {
    out.push_back(uint8_t(int8_t(v16 / 256)));
  } else {
    out.push_back(uint8_t((v16 / 256 - 128) & 0xFF));
  }
}

}  // namespace

ErrorCode RenderInto(const SampleBuffer& source, const RenderOptions& o, uint64_t frames, int bits,
                     int channels, bool signed8, std::vector<uint8_t>& out) {
  const int64_t total = int64_t(source.Frames());
  // Fields must not be negative, start must lie below end when an end is given, and end must not
  // pass the source length. The offset has no upper bound here.
  if (o.start < 0 || o.end < 0 || o.offset < 0 || (o.end != 0 && o.start >= o.end) || o.end > total)
    return ERR_SMPRANGE;
  // An end of 0 means the whole sample. Start is clamped to end, so start 150 with end 0 on a
  // 100-frame source gives range 0 and therefore silence.
  const int64_t end = o.end != 0 ? o.end : total;
  const int64_t start = std::min(o.start, end);
  const int64_t range = end - start;
  out.clear();
  out.reserve(size_t(frames) * size_t(bits / 8 * channels));
  // The offset counts from start, not from frame 0.
  int64_t pos = start + o.offset;
  for (uint64_t i = 0; i < frames; ++i) {
    // l and r stay 0 (silence) once pos is past end without looping. With looping, start 10, end
    // 20 and pos 23 wrap to 10 + 13 % 10 = 13.
    int32_t l = 0, r = 0;
    // A range of no frames is silence, never a modulo by zero.
    if (range > 0 && o.loop && pos >= end) pos = start + (pos - start) % range;
    if (range > 0 && pos < end) source.Frame16(uint64_t(pos), l, r);
    ++pos;
    PutValue(out, l, bits, signed8);
    // A mono source written into a stereo layout is duplicated; a stereo source written into mono
    // keeps only its left channel.
    if (channels == 2) PutValue(out, source.channels == 2 ? r : l, bits, signed8);
  }
  return ERR_NONE;
}

ErrorCode InsertSampleData(SampleBuffer& dest, const SampleBuffer& source, int64_t pos,
                           int64_t frames, const RenderOptions& options) {
  const int64_t destFrames = int64_t(dest.Frames());
  pos = std::clamp<int64_t>(pos, 0, destFrames);
  // A count of 0, a negative count or one past the source's length takes the source's full frame
  // count, not the length of the range.
  if (frames <= 0 || frames > int64_t(source.Frames())) frames = int64_t(source.Frames());
  std::vector<uint8_t> rendered;
  // Rendering happens before dest changes, so a range error leaves dest as it was.
  const ErrorCode err = RenderInto(source, options, uint64_t(frames), dest.bits, dest.channels,
                                   (dest.flags & SampleBuffer::kSigned8) != 0, rendered);
  if (err) return err;
  // The byte offset of the insertion point is pos frames times dest.BytesPerFrame().
  const size_t split = size_t(pos) * size_t(dest.BytesPerFrame());
  std::vector<uint8_t> data;
  data.reserve(dest.data.size() + rendered.size());
  // The new data is dest's bytes before the split, then the rendered frames, then the rest of
  // dest.
  data.insert(data.end(), dest.data.begin(), dest.data.begin() + ptrdiff_t(split));
  data.insert(data.end(), rendered.begin(), rendered.end());
  data.insert(data.end(), dest.data.begin() + ptrdiff_t(split), dest.data.end());
  dest.data = std::move(data);
  return ERR_NONE;
}

ErrorCode MixSamples(const std::vector<MixSource>& sources, uint64_t frames, int pitch,
                     int formatConstant, SampleBuffer& out) {
  const int layout = LayoutForConstant(formatConstant);
  // A negative layout means LayoutForConstant did not accept the constant.
  if (layout < 0 || pitch < 1) return ERR_WRONGUSAGE;
  // Every source is checked before any memory is requested, so a bad source yields no partial
  // result.
  for (const MixSource& src : sources) {
    if (!src.sample) return ERR_WRONGUSAGE;
    if (src.offset < 0) return ERR_SMPRANGE;
    if (src.pitch != 0 && src.pitch < 1) return ERR_WRONGUSAGE;
  }
  const bool sixteen = layout == kMono16 || layout == kStereo16;
  const int channels = (layout == kStereo16 || layout == kStereo8Signed) ? 2 : 1;
  // The size is checked against kMaxSampleBytes before reserving; a failed reserve also reports
  // ERR_MEM.
  const uint64_t bytes = frames * uint64_t(BytesPerFrame(layout));
  if (bytes > kMaxSampleBytes) return ERR_MEM;
  SampleBuffer result;
  result.bits = sixteen ? 16 : 8;
  result.channels = channels;
  result.rate = pitch;
  try {
    result.data.reserve(size_t(bytes));
  } catch (const std::bad_alloc&) {
    return ERR_MEM;
  }
  for (uint64_t i = 0; i < frames; ++i) {
    int64_t left = 0, right = 0;
    for (const MixSource& src : sources) {
      const SampleBuffer& s = *src.sample;
      // Output frame i is `since` frames into this source's contribution. A source is silent
      // before its threshold and after length frames, unless length is -1.
      const int64_t since = int64_t(i) - src.threshold;
      if (since < 0 || (src.length >= 0 && since >= src.length)) continue;
      const double rate = src.pitch != 0 ? src.pitch : double(s.rate);
      const uint64_t count = s.Frames();
      if (count == 0) continue;
      // Elapsed output frames are scaled by the source rate over the output rate: a 44100 Hz
      // source in a 22050 Hz mix, 10 frames in, reads offset + 20.
      uint64_t pos = uint64_t(src.offset) + uint64_t(double(since) * rate / double(pitch));
      if (pos >= count) {
        if (!src.loop) continue;
        // Looping wraps over the whole sample, with the offset counted in. Without looping, a
        // source that has run out adds nothing.
        pos %= count;
      }
      int32_t l16, r16;
      s.Frame16(pos, l16, r16);
      // 24-bit values: 8-bit data was widened to 16 bits by Frame16, 16-bit data is as is.
      int64_t l = int64_t(l16) * 256, r = int64_t(r16) * 256;
      if (src.scale != 1.0) {
        // The scale is applied after widening, and the product is truncated toward zero.
        l = int64_t(double(l) * src.scale);
        r = int64_t(double(r) * src.scale);
      }
      left += l;
      right += r;
    }
    // The sum is clamped to the signed 24-bit range, so overlapping sources saturate instead of
    // wrapping.
    left = std::clamp<int64_t>(left, -8388608, 8388607);
    right = std::clamp<int64_t>(right, -8388608, 8388607);
    auto put16 = [&](int64_t v) {
      result.data.push_back(uint8_t(v));
      result.data.push_back(uint8_t(uint64_t(v) >> 8));
    };
    switch (layout) {
      // 16-bit layouts drop 8 bits. Mono layouts average by shifting the left+right sum one bit
      // further, so left = right = 8388607 gives (16777214 >> 9) = 32767. 8-bit layouts keep the
      // top 8 bits plus 128.
      case kStereo16: put16(left >> 8); put16(right >> 8); break;
      case kMono16: put16((left + right) >> 9); break;
      case kStereo8Signed:
        result.data.push_back(uint8_t((left >> 16) + 128));
        result.data.push_back(uint8_t((right >> 16) + 128));
        break;
      default: result.data.push_back(uint8_t(((left + right) >> 17) + 128)); break;
    }
  }
  out = std::move(result);
  return ERR_NONE;
}

}  // namespace tembrovia::audio
