// Notifications of the sound, music and video producers for the dispatcher: an unbounded
// FIFO with its own lock. Producers call PostMediaEvent from any thread (the audio thread
// with its channel lock held: that lock comes before this one), which also wakes the script.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace tembrovia::events {

enum MediaKind : uint32_t {
  kMediaSampleEnded = 5,
  kMediaSampleLooped = 6,
  kMediaMusicEnded = 7,
  kMediaVideoEnded = 8,
};

struct MediaEvent {
  uint32_t kind = 0;
  int32_t objectType = 0;
  int64_t objectId = 0;  // the object's number
  int64_t timeUs = 0;
  int32_t starts = 0;
};

class MediaEventQueue {
 public:
  // wake: called after every post, outside the lock (wakes the waiting script).
  explicit MediaEventQueue(std::function<void()> wake = {}) : wake_(std::move(wake)) {}
  void SetWake(std::function<void()> wake);

  void PostMediaEvent(const MediaEvent& event);
  std::optional<MediaEvent> Take();
  void Clear();

 private:
  std::mutex lock_;
  std::deque<MediaEvent> events_;
  std::function<void()> wake_;
};

}  // namespace tembrovia::events
