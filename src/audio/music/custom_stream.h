// A custom stream: the script supplies its frames in blocks from its "FillMusicBuffer"
// callback, and the mixer (or the streaming thread) takes them. The reader never waits for
// the script: an empty queue plays silence, so a script that supplies nothing in time is
// asked again at the next dispatch and the stream is never starved for good.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "audio/music/music_source.h"

namespace tembrovia::audio {

class CustomStream final : public MusicSource {
 public:
  CustomStream(int rate, int channels) : rate_(rate), channels_(channels == 2 ? 2 : 1) {}

  // A block of 16-bit interleaved frames (the last partial frame is dropped).
  void AppendFrames(std::vector<int16_t> samples);
  // A block of `frames` frames of silence.
  void AppendSilence(uint64_t frames);
  // The block that ends the stream: the reader ends when it reaches it. Its frames count as
  // supplied (the script names a number with it) but carry nothing.
  void AppendEnd(uint64_t frames = 0);
  // Whether the end block has been queued: the stream then wants nothing more.
  bool EndQueued() const;
  // Frames queued and not played yet.
  uint64_t Pending() const;
  // Frames supplied since the stream was made or reset (what the callback is told).
  uint64_t Supplied() const;
  // Stopping the music: the queue empties and the count starts again from 0.
  void Reset();
  // After each pull that leaves fewer than `frames` frames queued (and no end block), `wake`
  // runs on the reader's thread, outside the lock: the script is to be asked for more, also
  // when it waits for nothing else. An empty function stops it.
  void SetLowWater(uint64_t frames, std::function<void()> wake);

  size_t Pull(int16_t* out, size_t frames) override;
  bool Ended() const override;
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }

 private:
  size_t PullLocked(int16_t* out, size_t frames, std::function<void()>& wake);

  struct Block {
    std::vector<int16_t> samples;  // empty for silence and for the end
    uint64_t frames = 0;
    uint64_t used = 0;
    bool end = false;
  };

  const int rate_;
  const int channels_;
  mutable std::mutex lock_;
  std::deque<Block> blocks_;
  uint64_t pending_ = 0;
  uint64_t supplied_ = 0;
  bool ended_ = false;
  bool endQueued_ = false;
  uint64_t lowWater_ = 0;
  std::function<void()> wake_;
};

}  // namespace tembrovia::audio
