// The frames of a playing music: a module rendered by its replayer, or a decoder's stream
// repeated as often as asked. The mixer pulls them as 16-bit frames; they are made on
// demand, so a headless run (which mixes on the virtual clock) gets the same frames every
// time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/mixer/channel_mixer.h"
#include "audio/module/module_state.h"
#include "audio/sample/audio_stream.h"

namespace tembrovia::audio {

class MusicSource : public PcmSource {
 public:
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  // Frames delivered since the start (or the last rewind or seek): the play position.
  uint64_t Position() const { return position_.load(std::memory_order_relaxed); }

 protected:
  std::atomic<uint64_t> position_{0};
};

class ModuleSource final : public MusicSource {
 public:
  explicit ModuleSource(std::shared_ptr<ModuleState> module) : module_(std::move(module)) {}
  size_t Pull(int16_t* out, size_t frames) override;
  bool Ended() const override { return false; }  // a song starts over; it never ends
  int Rate() const override { return kModuleOutputRate; }
  int Channels() const override { return 2; }

 private:
  std::shared_ptr<ModuleState> module_;
};

class StreamSource final : public MusicSource {
 public:
  // passes: how often the stream plays (0: endlessly).
  StreamSource(std::shared_ptr<AudioStream> stream, uint32_t passes);
  size_t Pull(int16_t* out, size_t frames) override;
  bool Ended() const override { return ended_; }
  int Rate() const override { return stream_->rate; }
  int Channels() const override { return stream_->channels; }

 private:
  std::shared_ptr<AudioStream> stream_;
  uint32_t passes_;
  uint32_t pass_ = 1;
  bool ended_ = false;
  std::vector<uint8_t> raw_;
};

}  // namespace tembrovia::audio
