/*
 * Mixes a fixed set of kMixerChannels channels into one stereo 16-bit buffer. A channel is either
 * a sample, which is prepared, started, looped for a number of passes and interpolated from its
 * SampleBuffer, or a stream or module channel that pulls PCM from a PcmSource. One mutex guards
 * every channel, the event queue and the latency, so the control calls and Mix may come from
 * different threads. Positions are 32.32 fixed point in source frames, and each step is the ratio
 * of the source rate to the output rate. A slot's generation grows each time it is claimed, so an
 * index together with a generation names one particular use of a slot. Pass and end events are
 * queued for TakeEvents.
 */
#include "audio/mixer/channel_mixer.h"

#include <algorithm>
#include <cmath>

namespace tembrovia::audio {

namespace {

// The low 32 bits of a position are the fraction between two source frames.
constexpr int kFracBits = 32;
constexpr uint64_t kFracMask = (uint64_t(1) << kFracBits) - 1;

// Source frames advanced per output frame in 32.32 form; for example 22050 Hz into 44100 Hz gives
// 2^31, half a frame, and a rate of 0 on either side gives 0, which holds the position still.
uint64_t StepFor(int rate, int outputRate) {
  return outputRate > 0 && rate > 0 ? (uint64_t(rate) << kFracBits) / uint64_t(outputRate) : 0;
}

// Linear interpolation from a toward b by frac/2^32, so frac 2^31 gives the midpoint.
float Lerp(int32_t a, int32_t b, uint64_t frac) {
  return float(a) + float(b - a) * float(double(frac) / double(uint64_t(1) << kFracBits));
}

}  // namespace

// Takes the lowest free slot and resets it, while raising its generation so handles from its
// earlier use no longer match; -1 when all slots are in use. The caller must hold mutex_.
int ChannelMixer::Claim(ChannelState state) {
  for (int i = 0; i < kMixerChannels; ++i) {
    Channel& ch = channels_[size_t(i)];
    if (ch.state != ChannelState::Free) continue;
    const uint32_t generation = ch.generation + 1;
    ch = Channel{};
    ch.generation = generation;
    ch.state = state;
    return i;
  }
  return -1;
}

// The channel does not sound until StartPrepared; returns its index, or -1 when no slot is free.
int ChannelMixer::Prepare(const SamplePlay& play) {
  std::lock_guard lock(mutex_);
  const int i = Claim(ChannelState::Prepared);
  if (i < 0) return -1;
  Channel& ch = channels_[size_t(i)];
  ch.play = play;
  ch.gains = GainsFor(play.volume, play.pan);
  return i;
}

// Starts every prepared channel in the same call, so samples prepared together begin on the same
// mixed block.
void ChannelMixer::StartPrepared() {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < kMixerChannels; ++i) {
    Channel& ch = channels_[size_t(i)];
    if (ch.state != ChannelState::Prepared) continue;
    ch.state = ChannelState::Playing;
    PostPass(ChannelEvent::PassBegins, i, ch);
  }
}

// Stream channels are centred (pan 128), and any channel count other than 2 is treated as mono.
int ChannelMixer::StartStream(std::shared_ptr<PcmSource> source, int rate, int channels, int volume,
                              ChannelState kind, int64_t objectId) {
  std::lock_guard lock(mutex_);
  const int i = Claim(kind);
  if (i < 0) return -1;
  Channel& ch = channels_[size_t(i)];
  ch.source = std::move(source);
  ch.channels = channels == 2 ? 2 : 1;
  ch.play.rate = rate;
  ch.play.volume = volume;
  ch.play.objectId = objectId;
  ch.gains = GainsFor(volume, 128);
  return i;
}

void ChannelMixer::Post(const ChannelEvent& event) {
  // Nobody may be reading them (an endless loop with no handler): keep the newest only.
  if (events_.size() >= kMaxEvents) events_.erase(events_.begin(), events_.begin() + kMaxEvents / 2);
  events_.push_back(event);
}

void ChannelMixer::PostPass(ChannelEvent::Kind kind, int index, const Channel& ch) {
  // Start time in milliseconds of the current pass; an Ended event adds the length of that pass,
  // using the cut last-pass length when one is set.
  const uint64_t before = uint64_t(ch.pass - 1) * ch.play.passMs;
  uint64_t time = before;
  if (kind == ChannelEvent::Ended) time += ch.play.lastPassMs ? ch.play.lastPassMs : ch.play.passMs;
  Post({kind, index, ch.generation, ch.play.sampleId, ch.pass, ch.play.objectId, int64_t(time)});
}

// Frees the slot but keeps its generation, so only the next Claim moves it on.
void ChannelMixer::Release(Channel& ch) {
  const uint32_t generation = ch.generation;
  ch = Channel{};
  ch.generation = generation;
}

// Only sample channels, prepared or playing, are stopped; no event is posted.
void ChannelMixer::StopSample(int sampleId) {
  std::lock_guard lock(mutex_);
  for (Channel& ch : channels_) {
    if ((ch.state == ChannelState::Prepared || ch.state == ChannelState::Playing) && ch.play.sampleId == sampleId)
      Release(ch);
  }
}

// Fails when the generation no longer matches, meaning the slot has since been released or reused.
bool ChannelMixer::StopChannel(int channel, uint32_t generation) {
  std::lock_guard lock(mutex_);
  if (channel < 0 || channel >= kMixerChannels) return false;
  Channel& ch = channels_[size_t(channel)];
  if (ch.generation != generation || ch.state == ChannelState::Free) return false;
  Release(ch);
  return true;
}

void ChannelMixer::SetSampleVolume(int sampleId, int volume) {
  std::lock_guard lock(mutex_);
  for (Channel& ch : channels_) {
    // Stream channels (those with a source) are left alone even when their sampleId matches.
    if (ch.state != ChannelState::Free && ch.play.sampleId == sampleId && !ch.source) {
      ch.play.volume = volume;
      ch.gains = GainsFor(volume, ch.play.pan);
    }
  }
}

void ChannelMixer::SetSamplePan(int sampleId, int pan) {
  std::lock_guard lock(mutex_);
  for (Channel& ch : channels_) {
    if (ch.state != ChannelState::Free && ch.play.sampleId == sampleId && !ch.source) {
      ch.play.pan = pan;
      ch.gains = GainsFor(ch.play.volume, pan);
    }
  }
}

void ChannelMixer::SetSampleRate(int sampleId, int rate) {
  std::lock_guard lock(mutex_);
  for (Channel& ch : channels_) {
    if (ch.state != ChannelState::Free && ch.play.sampleId == sampleId && !ch.source) ch.play.rate = rate;
  }
}

// Applies to any slot whatever its state; a stream channel keeps the centre pan.
void ChannelMixer::SetChannelVolume(int channel, int volume) {
  std::lock_guard lock(mutex_);
  if (channel < 0 || channel >= kMixerChannels) return;
  Channel& ch = channels_[size_t(channel)];
  ch.play.volume = volume;
  ch.gains = GainsFor(volume, ch.source ? 128 : ch.play.pan);
}

bool ChannelMixer::IsSamplePlaying(int sampleId) const {
  std::lock_guard lock(mutex_);
  return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& ch) {
    return ch.state == ChannelState::Playing && ch.play.sampleId == sampleId;
  });
}

// A passes value of 0 means looping without end.
bool ChannelMixer::IsSampleEndless(int sampleId) const {
  std::lock_guard lock(mutex_);
  return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& ch) {
    return ch.state == ChannelState::Playing && ch.play.sampleId == sampleId && ch.play.passes == 0;
  });
}

bool ChannelMixer::AnyChannelIn(std::initializer_list<ChannelState> states) const {
  std::lock_guard lock(mutex_);
  return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& ch) {
    return std::find(states.begin(), states.end(), ch.state) != states.end();
  });
}

void ChannelMixer::SetOutputLatency(size_t frames) {
  std::lock_guard lock(mutex_);
  latency_ = frames;
}

// Converts the frames the output still holds into source frames; for example heard 1000 and
// latency 512 at 22050 Hz into 44100 Hz gives 256. Returns 0 until Mix has set an output rate.
uint64_t ChannelMixer::Waiting(const Channel& ch) const {
  // What the output still holds has been mixed but not heard yet.
  const uint64_t waiting = std::min<uint64_t>(ch.heard, latency_);
  return outputRate_ > 0 ? waiting * uint64_t(std::max(ch.play.rate, 0)) / uint64_t(outputRate_) : 0;
}

uint64_t ChannelMixer::Unheard(int channel) const {
  std::lock_guard lock(mutex_);
  if (channel < 0 || channel >= kMixerChannels) return 0;
  const Channel& ch = channels_[size_t(channel)];
  return ch.source ? Waiting(ch) : 0;
}

// Reports the first playing channel of the sample; the frame is what has been mixed less what is
// still in the output, never below 0.
bool ChannelMixer::SamplePosition(int sampleId, Position& position) const {
  std::lock_guard lock(mutex_);
  for (const Channel& ch : channels_) {
    if (ch.state != ChannelState::Playing || ch.play.sampleId != sampleId) continue;
    const uint64_t mixed = ch.position >> kFracBits;
    const uint64_t waitingFrames = Waiting(ch);
    position.frame = mixed - std::min(mixed, waitingFrames);
    position.pass = ch.pass;
    position.rate = ch.play.rate;
    return true;
  }
  return false;
}

ChannelState ChannelMixer::State(int channel) const {
  std::lock_guard lock(mutex_);
  return channel >= 0 && channel < kMixerChannels ? channels_[size_t(channel)].state : ChannelState::Free;
}

uint32_t ChannelMixer::Generation(int channel) const {
  std::lock_guard lock(mutex_);
  return channel >= 0 && channel < kMixerChannels ? channels_[size_t(channel)].generation : 0;
}

// Hands over all queued events and leaves the queue empty.
std::vector<ChannelEvent> ChannelMixer::TakeEvents() {
  std::lock_guard lock(mutex_);
  std::vector<ChannelEvent> events;
  events.swap(events_);
  return events;
}

// Mixes one sample channel into acc, frame by frame, handling the ends of passes on the way; the
// channel is released as soon as its last pass ends.
void ChannelMixer::MixSampleChannel(int index, Channel& ch, float* acc, size_t frames, int outputRate) {
  const SampleBuffer& s = *ch.play.sample;
  const uint64_t count = s.Frames();
  const uint64_t step = StepFor(ch.play.rate, outputRate);
  for (size_t i = 0; i < frames; ++i) {
    // The pass ends at the sample's end, or earlier for a cut last pass.
    const bool lastPass = ch.play.passes != 0 && ch.pass >= ch.play.passes;
    const uint64_t passEnd = lastPass && ch.play.lastPassFrames ? std::min(ch.play.lastPassFrames, count) : count;
    uint64_t frame = ch.position >> kFracBits;
    if (frame >= passEnd) {
      // An empty sample ends at once: never a wrap (or a modulo) by zero frames.
      if (lastPass || count == 0) {
        PostPass(ChannelEvent::Ended, index, ch);
        Release(ch);
        return;
      }
      // Keeps the fractional overshoot: with 100 frames, 100.25 becomes 0.25. If the step jumped
      // past a whole length, the clamp keeps the position inside the sample.
      ch.position -= count << kFracBits;
      ch.position = std::min(ch.position, (count << kFracBits) - 1);
      ++ch.pass;
      // heard counts output frames since the current pass began, which is what Waiting measures
      // against the latency.
      ch.heard = 0;
      PostPass(ChannelEvent::PassBegins, index, ch);
      frame = ch.position >> kFracBits;
    }
    int32_t l0, r0, l1, r1;
    s.Frame16(frame, l0, r0);
    // At the last frame a single-pass sample interpolates toward itself; otherwise it interpolates
    // toward frame 0 as if the sample looped.
    const uint64_t next = frame + 1 < count ? frame + 1 : (ch.play.passes == 1 ? frame : 0);
    s.Frame16(next, l1, r1);
    const uint64_t frac = ch.position & kFracMask;
    acc[2 * i] += Lerp(l0, l1, frac) * ch.gains.left;
    acc[2 * i + 1] += Lerp(r0, r1, frac) * ch.gains.right;
    ch.position += step;
    ++ch.heard;
  }
}

// Mixes one stream or module channel, pulling from its source exactly the frames this block needs
// and keeping the last of them in ch.last.
void ChannelMixer::MixStreamChannel(int index, Channel& ch, float* acc, size_t frames, int outputRate) {
  const uint64_t step = StepFor(ch.play.rate, outputRate);
  const size_t width = size_t(ch.channels);
  bool ended = false;
  if (step == (uint64_t(1) << kFracBits)) {
    // At the output's rate the frames go through as they are, without delay.
    ch.pulled.assign(frames * width, 0);
    ch.source->Pull(ch.pulled.data(), frames);
    ended = ch.source->Ended();
    for (size_t i = 0; i < frames; ++i) {
      const float left = ch.pulled[i * width];
      const float right = width == 2 ? ch.pulled[i * width + 1] : left;
      acc[2 * i] += left * ch.gains.left;
      acc[2 * i + 1] += right * ch.gains.right;
    }
    // The last frame is kept so a later block that needs resampling can interpolate from it.
    if (frames) std::copy(&ch.pulled[(frames - 1) * width], &ch.pulled[(frames - 1) * width] + width, ch.last);
  } else {
    // Resampled: the last frame of the previous block leads this one, for the interpolation.
    const uint64_t frac = ch.position & kFracMask;
    // Source frames this block moves through; for example frac 0, step 2^31 and 4 output frames
    // consume 2, so pulled holds 3 frames: the last one kept and 2 new ones.
    const uint64_t consumed = (frac + step * frames) >> kFracBits;
    ch.pulled.assign((consumed + 1) * width, 0);
    std::copy(ch.last, ch.last + width, ch.pulled.begin());
    if (consumed) ch.source->Pull(ch.pulled.data() + width, size_t(consumed));
    ended = ch.source->Ended();
    for (size_t i = 0; i < frames; ++i) {
      const uint64_t p = frac + step * i;
      const uint64_t idx = p >> kFracBits;
      // Never reads past the frames pulled: the final output frame uses the same frame on both
      // sides.
      const uint64_t nxt = idx + 1 <= consumed ? idx + 1 : idx;
      const uint64_t f = p & kFracMask;
      const int16_t* a = &ch.pulled[idx * width];
      const int16_t* b = &ch.pulled[nxt * width];
      const float left = Lerp(a[0], b[0], f);
      const float right = width == 2 ? Lerp(a[1], b[1], f) : left;
      acc[2 * i] += left * ch.gains.left;
      acc[2 * i + 1] += right * ch.gains.right;
    }
    std::copy(&ch.pulled[consumed * width], &ch.pulled[consumed * width] + width, ch.last);
    // Only the fraction carries over; the whole frames were consumed by the pull.
    ch.position = (frac + step * frames) & kFracMask;
  }
  ch.heard += frames;
  if (ended) {
    // A stream's end is reported as pass 1 at time 0, and the slot is freed in the same block.
    Post({ChannelEvent::Ended, index, ch.generation, 0, 1, ch.play.objectId, 0});
    Release(ch);
  }
}

// Returns true when any channel is still sounding after this block; channels released during the
// mix and channels only prepared do not count.
bool ChannelMixer::Mix(int16_t* out, size_t frames, int outputRate) {
  std::lock_guard lock(mutex_);
  outputRate_ = outputRate;
  // Channels add into a float accumulator; the sum is rounded and clamped to 16 bits only once, at
  // the end.
  accumulator_.assign(frames * 2, 0.0f);
  bool playing = false;
  for (int i = 0; i < kMixerChannels; ++i) {
    Channel& ch = channels_[size_t(i)];
    if (ch.state == ChannelState::Playing && ch.play.sample) MixSampleChannel(i, ch, accumulator_.data(), frames, outputRate);
    else if ((ch.state == ChannelState::Stream || ch.state == ChannelState::Module) && ch.source)
      MixStreamChannel(i, ch, accumulator_.data(), frames, outputRate);
    playing |= ch.state != ChannelState::Free && ch.state != ChannelState::Prepared;
  }
  for (size_t i = 0; i < frames * 2; ++i)
    out[i] = int16_t(std::lrint(std::clamp(accumulator_[i], -32768.0f, 32767.0f)));
  return playing;
}

}  // namespace tembrovia::audio
