// A music source for outputs that play in real time: a helper thread keeps a ring of frames
// filled ahead of the mixer, refilling half the ring at a time and looking every 10 ms, so
// decoding never runs in the output's callback. The mixer takes what the ring holds; when it
// runs dry it gets silence for the moment, never a wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/music/music_source.h"

namespace tembrovia::audio {

class StreamingSource final : public PcmSource {
 public:
  // ringFrames: the ring's size (a module: 4800 frames, 100 ms; a stream: two seconds).
  StreamingSource(std::shared_ptr<MusicSource> inner, size_t ringFrames);
  ~StreamingSource() override;

  size_t Pull(int16_t* out, size_t frames) override;
  bool Ended() const override;
  // Frames the mixer has taken: what has been played, unlike the inner source's count.
  uint64_t Consumed() const { return consumed_.load(std::memory_order_relaxed); }

 private:
  void Run();
  // Moves up to `frames` frames from the inner source into the ring.
  void Fill(size_t frames);

  std::shared_ptr<MusicSource> inner_;
  const size_t width_;
  const size_t capacity_;
  std::vector<int16_t> ring_;
  size_t head_ = 0;   // next frame to read
  size_t count_ = 0;  // frames held
  bool innerEnded_ = false;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::atomic<uint64_t> consumed_{0};
  std::vector<int16_t> scratch_;
  std::thread thread_;
};

}  // namespace tembrovia::audio
