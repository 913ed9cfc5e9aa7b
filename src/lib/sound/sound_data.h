// The objects and the output state of the "sound" library: samples (#SAMPLE) in one list,
// and the output, opened on first need. When it cannot be opened, sound is off for the rest
// of the run and every sound command returns without effect.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audio/mixer/channel_mixer.h"
#include "audio/module/module_state.h"
#include "audio/music/custom_stream.h"
#include "audio/music/music_source.h"
#include "audio/music/play_position.h"
#include "audio/music/streaming_source.h"
#include "audio/sample/audio_stream.h"
#include "audio/sample/audio_format.h"
#include "events/media_event_queue.h"
#include "lib/core/object_list.h"
#include "lib/core/runtime.h"
#include "platform/audio_device.h"

namespace tembrovia {

struct SampleObject : ObjectRecord {
  std::shared_ptr<audio::SampleBuffer> buffer;
  int volume = 64;
  int pitch = 0;
  int pan = 128;
  int serial = 0;  // the mixer's name for it, never reused
};

// A music (#MUSIC): a decoder's stream or a module. At most one plays at a time, and at most
// one is paused.
struct MusicObject : ObjectRecord {
  enum Kind { kStream = 1, kModule = 2 };
  Kind kind = kStream;
  std::shared_ptr<audio::AudioStream> stream;
  std::shared_ptr<audio::ModuleState> module;
  std::string formatName;
  int volume = 64;
  bool seekable = false;
  // While it plays: its channel and that channel's generation.
  int channel = -1;
  uint32_t generation = 0;
  std::shared_ptr<audio::MusicSource> source;
  // On a real-time output: the ring a helper thread keeps filled, and the decoder's frame
  // when playing began (a pause goes back to what was heard, not what was decoded ahead).
  std::shared_ptr<audio::StreamingSource> streaming;
  uint64_t startFrame = 0;
  // What #ATTRPOSITION last reported in this play: it never goes back within a lap.
  audio::PlayPosition reported;
  // A custom stream (CreateMusic): the blocks the script supplies, in this layout. Stopped
  // (not paused), it asks for data afresh before it plays again.
  std::shared_ptr<audio::CustomStream> custom;
  int customLayout = 0;
  bool customRestart = false;
  uint64_t askedAt = 0;  // the frames played when "FillMusicBuffer" was last called
  bool asked = false;
  // Stopping or freeing it while it plays or is paused clears the library's references.
  void Release(VMState* state) override;
};

class SoundOutput {
 public:
  ~SoundOutput();
  // The run whose event queue gets the sample and music events.
  void Attach(VMState* state) { state_ = state; }
  // Opens the device when it is not open yet; false when sound is off.
  bool Ensure();
  bool IsOpen() const { return device_ != nullptr; }
  bool RealTime() const { return device_ && device_->RealTime(); }
  bool Off() const { return off_; }
  // Mixes what is due before a change to what plays (headless runs mix on the virtual clock).
  void Sync();
  // Which events are made: only those whose handler is installed (any thread reads it).
  void SetWanted(bool sampleLoop, bool sampleEnd, bool musicEnd);
  // A sample or music plays whose end or pass a handler waits for.
  bool PlaysTowardWantedEvent() const;
  audio::ChannelMixer& Mixer() { return mixer_; }
  void Close();

 private:
  // Hands the mixer's pass and end notifications to the run's event queue (any thread).
  void Forward();

  enum : uint32_t { kWantSampleLoop = 1, kWantSampleEnd = 2, kWantMusicEnd = 4 };

  VMState* state_ = nullptr;
  events::MediaEventQueue* media_ = nullptr;
  std::atomic<uint32_t> wanted_{0};
  audio::ChannelMixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  bool off_ = false;
};

struct SoundData : LibraryData {
  ObjectList<SampleObject> samples{kTypeSample, ERR_FINDSAMPLE};
  int nextSerial = 1;
  ObjectList<MusicObject> music{kTypeMusic, ERR_FINDMUSIC};
  MusicObject* playing = nullptr;
  MusicObject* paused = nullptr;
  // Set while a "FillMusicBuffer" callback runs.
  bool inMusicCallback = false;
  // Declared last: the output stops before the samples it plays are freed.
  SoundOutput output;
};

inline SoundData& Sound(VMState* state) { return Runtime(state).Data<SoundData>(); }

ErrorCode InitSoundLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
