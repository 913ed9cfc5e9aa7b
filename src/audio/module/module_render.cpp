// Mixing the four channels at the internal rate and averaging pairs down to the output rate.
#include <algorithm>

#include "audio/module/module_state.h"

namespace tembrovia::audio {

namespace {

// Two cascaded one-pole stages per side with the same coefficients; their state carries from frame
// to frame.
float LowPass(ModuleFilterState& f, float x, float c0, float c1) {
  const float y1 = c0 * (x + f.x1) + c1 * f.y1;
  f.x1 = x;
  f.y1 = y1;
  const float y2 = c0 * (y1 + f.x2) + c1 * f.y2;
  f.x2 = y1;
  f.y2 = y2;
  return y2;
}

int32_t Clamp16(float v) { return int32_t(std::clamp(v, -32768.0f, 32767.0f)); }

}  // namespace

void ModuleState::MixInternal(int32_t& left, int32_t& right) {
  int32_t sumLeft = 0, sumRight = 0;
  for (ModuleChannel& ch : channels_) {
    if (!ch.active) continue;
    const ModuleSample* s = &samples_[ch.sample - 1];
    // A sample that has run past its length ends the channel here.
    if (ch.position >= s->length) {
      ch.active = false;
      continue;
    }
    const int32_t value =
        int32_t(int8_t(bytes_[s->dataOffset + (ch.position >> 14)])) * ch.tickVolume;
    // One full-scale channel gives 127*63*255 = 2040255, or 15939 after the shift by 7; with the
    // pans Parse sets, two channels fill each side, so the sum stays near 16 bits.
    sumLeft += value * ch.pan;
    sumRight += value * (255 - ch.pan);

    ch.position += ch.step;
    if (s->Looped() && ch.position >= s->loopEnd) {
      // The modulo keeps the overshoot past the loop end, and a pending sample takes over at this
      // wrap.
      ch.position = s->loopStart + (ch.position - s->loopStart) % s->loopLength;
      if (ch.pendingSample != 0) {
        ch.sample = ch.pendingSample;
        ch.pendingSample = 0;
      }
    }
  }
  sumLeft >>= 7;
  sumRight >>= 7;
  if (filterOn_) {
    left = Clamp16(LowPass(filterLeft_, float(sumLeft), c0_, c1_));
    right = Clamp16(LowPass(filterRight_, float(sumRight), c0_, c1_));
  } else {
    left = std::clamp(sumLeft, -32768, 32767);
    right = std::clamp(sumRight, -32768, 32767);
  }
}

void ModuleState::Render(int16_t* out, size_t frames) {
  if (requestPending_.exchange(false, std::memory_order_acquire)) {
    songPosition_.store(requestPosition_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    patternRow_.store(0, std::memory_order_relaxed);
    patternDelay_ = 0;
  }
  for (size_t i = 0; i < frames; ++i) {
    int32_t left = 0, right = 0;
    for (int k = 0; k < 2; ++k) {
      // Ticks are counted in internal frames, two per output frame.
      if (sampleCounter_ >= samplesPerTick_) {
        sampleCounter_ -= samplesPerTick_;
        Tick();
      }
      ++sampleCounter_;
      int32_t l, r;
      MixInternal(l, r);
      left += l;
      right += r;
    }
    // At master volume 256, (l1 + l2) * 256 >> 9 is the average of the two internal frames.
    out[2 * i] = int16_t((left * masterVolume_) >> 9);
    out[2 * i + 1] = int16_t((right * masterVolume_) >> 9);
  }
}

}  // namespace tembrovia::audio
