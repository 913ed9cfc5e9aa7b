// The eight playback channels and their software mix: each channel plays a sample (or a
// music stream) at its own rate with its own volume and pan, resampled linearly to the
// output rate. Pass ends are detected while mixing and handed out as notifications.
//
// Every prepare of a channel gives it a new generation number; requests and notifications
// carry it, so a notification about an earlier sound can never act on the sound that now
// uses the channel.
//
// All members are safe from any thread: the output calls Mix from its own thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/mixer/device_units.h"
#include "audio/sample/audio_format.h"

namespace tembrovia::audio {

constexpr int kMixerChannels = 8;

enum class ChannelState { Free = 0, Prepared = 1, Playing = 2, Module = 3, Stream = 4 };

// Frames of a music stream, pulled by the mixer: 16-bit interleaved at the stream's rate and
// channel count. Fewer than asked means silence for the rest.
class PcmSource {
 public:
  virtual ~PcmSource() = default;
  virtual size_t Pull(int16_t* out, size_t frames) = 0;
  // True once the source has nothing more to give: the channel then ends.
  virtual bool Ended() const { return false; }
};

struct ChannelEvent {
  enum Kind { PassBegins, Ended } kind = PassBegins;
  int channel = 0;
  uint32_t generation = 0;
  int sampleId = 0;  // for a music channel: 0
  uint32_t pass = 0;  // the pass that begins, or the passes played when it ended
  int64_t objectId = 0;  // the script's number of the sample or music
  int64_t timeMs = 0;    // when the pass begins, or the whole time played when it ended
};

struct SamplePlay {
  int sampleId = 0;
  std::shared_ptr<const SampleBuffer> sample;
  uint32_t passes = 1;            // 0: endless
  uint64_t lastPassFrames = 0;    // 0: the last pass is whole
  int volume = 64;
  int pan = 128;
  int rate = 0;
  int64_t objectId = 0;
  uint64_t passMs = 0;      // one whole pass
  uint64_t lastPassMs = 0;  // 0: the last pass is whole
};

class ChannelMixer {
 public:
  // Takes the first free channel: its index, or -1 when all eight are busy.
  int Prepare(const SamplePlay& play);
  // Starts every prepared channel in one step; each sends its first PassBegins.
  void StartPrepared();
  // A music channel pulling from `source` (rate Hz, 1 or 2 channels): index or -1.
  int StartStream(std::shared_ptr<PcmSource> source, int rate, int channels, int volume,
                  ChannelState kind = ChannelState::Stream, int64_t objectId = 0);

  // Frees every channel of the sample (no notification).
  void StopSample(int sampleId);
  // Frees the channel when it still holds that generation.
  bool StopChannel(int channel, uint32_t generation);
  void SetSampleVolume(int sampleId, int volume);
  void SetSamplePan(int sampleId, int pan);
  void SetSampleRate(int sampleId, int rate);
  void SetChannelVolume(int channel, int volume);
  bool IsSamplePlaying(int sampleId) const;
  // Whether a channel plays the sample with no end (passes 0).
  bool IsSampleEndless(int sampleId) const;
  // Whether any channel is in one of these states.
  bool AnyChannelIn(std::initializer_list<ChannelState> states) const;

  struct Position {
    uint64_t frame = 0;  // within the current pass
    uint32_t pass = 0;
    int rate = 0;
  };
  // The first channel playing the sample, as heard: frames still waiting in the output's
  // buffer (SetOutputLatency) are not counted as played.
  bool SamplePosition(int sampleId, Position& position) const;
  void SetOutputLatency(size_t frames);
  // Frames of a music channel's source that are mixed but still wait in the output's buffer
  // (at the source's rate): what its play position must not count yet.
  uint64_t Unheard(int channel) const;

  ChannelState State(int channel) const;
  uint32_t Generation(int channel) const;

  // Mixes `frames` stereo frames at outputRate into `out` (overwritten), clamped to 16 bits.
  // Returns whether a channel still plays after them (a prepared one does not yet).
  bool Mix(int16_t* out, size_t frames, int outputRate);
  // Notifications gathered while mixing, oldest first.
  std::vector<ChannelEvent> TakeEvents();

 private:
  struct Channel {
    ChannelState state = ChannelState::Free;
    uint32_t generation = 0;
    SamplePlay play;
    uint32_t pass = 1;
    uint64_t position = 0;  // 32.32 fixed point, in source frames
    uint64_t heard = 0;     // output frames mixed since the pass began
    ChannelGains gains;
    std::shared_ptr<PcmSource> source;
    int channels = 2;
    std::vector<int16_t> pulled;  // stream frames for the current block, plus one
    int16_t last[2] = {0, 0};
  };
  // The first free channel, now in `state` with a new generation: its index, or -1.
  int Claim(ChannelState state);
  void Release(Channel& ch);
  // Frames of the channel (at its rate) mixed but still in the output's buffer.
  uint64_t Waiting(const Channel& ch) const;
  void Post(const ChannelEvent& event);
  // A pass begins (PassBegins) or the channel's last pass has ended (Ended).
  void PostPass(ChannelEvent::Kind kind, int index, const Channel& ch);
  static constexpr size_t kMaxEvents = 4096;
  void MixSampleChannel(int index, Channel& ch, float* acc, size_t frames, int outputRate);
  void MixStreamChannel(int index, Channel& ch, float* acc, size_t frames, int outputRate);

  mutable std::mutex mutex_;
  std::array<Channel, kMixerChannels> channels_;
  std::vector<ChannelEvent> events_;
  std::vector<float> accumulator_;
  size_t latency_ = 0;
  int outputRate_ = 0;
};

}  // namespace tembrovia::audio
