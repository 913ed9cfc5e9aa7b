#include "lib/sound/sound_data.h"

#include "lib/core/quit_check.h"
#include "lib/event/event_data.h"
#include "lib/sound/sound_attributes.h"
#include "lib/sound/music_playback.h"

namespace tembrovia {

SoundOutput::~SoundOutput() { Close(); }

bool SoundOutput::Ensure() {
  if (device_) return true;
  if (off_) return false;
  // The player's NOSOUND option: as if no device could be opened.
  if (state_ && Runtime(state_).program_settings().noSound) {
    off_ = true;
    return false;
  }
  // The queue outlives the output: the event library's data was made before ours.
  if (state_) media_ = &Events(state_).media();
  // A quit request lets a long stretch of virtual time pass without mixing the rest of it.
  VMState* state = state_;
  auto device = CreatePlatformAudioDevice([state] { return state && ScriptShouldStop(state); });
  auto render = [this](int16_t* out, size_t frames, int rate) {
    const bool playing = mixer_.Mix(out, frames, rate);
    Forward();
    return playing;
  };
  if (!device || !device->Open(render)) {
    off_ = true;
    return false;
  }
  mixer_.SetOutputLatency(device->BufferFrames());
  device_ = std::move(device);
  return true;
}

void SoundOutput::Forward() {
  if (!media_) return;
  for (const audio::ChannelEvent& e : mixer_.TakeEvents()) {
    events::MediaEvent event;
    const uint32_t wanted = wanted_.load(std::memory_order_acquire);
    if (e.sampleId != 0) {
      const bool ended = e.kind == audio::ChannelEvent::Ended;
      if (!(wanted & (ended ? kWantSampleEnd : kWantSampleLoop))) continue;
      event.kind = ended ? events::kMediaSampleEnded : events::kMediaSampleLooped;
      event.objectType = kTypeSample;
    } else if (e.kind == audio::ChannelEvent::Ended) {
      if (!(wanted & kWantMusicEnd)) continue;
      event.kind = events::kMediaMusicEnded;
      event.objectType = kTypeMusic;
    } else {
      continue;
    }
    event.objectId = e.objectId;
    event.timeUs = e.timeMs * 1000;
    event.starts = int32_t(e.pass);
    media_->PostMediaEvent(event);
  }
}

void SoundOutput::SetWanted(bool sampleLoop, bool sampleEnd, bool musicEnd) {
  wanted_.store((sampleLoop ? kWantSampleLoop : 0u) | (sampleEnd ? kWantSampleEnd : 0u) | (musicEnd ? kWantMusicEnd : 0u),
                std::memory_order_release);
}

bool SoundOutput::PlaysTowardWantedEvent() const {
  using audio::ChannelState;
  const uint32_t wanted = wanted_.load(std::memory_order_acquire);
  return ((wanted & (kWantSampleLoop | kWantSampleEnd)) && mixer_.AnyChannelIn({ChannelState::Playing})) ||
         ((wanted & kWantMusicEnd) && mixer_.AnyChannelIn({ChannelState::Module, ChannelState::Stream}));
}

void SoundOutput::Sync() {
  if (device_) device_->Sync();
}

void SoundOutput::Close() {
  if (!device_) return;
  device_->Close();
  device_.reset();
}

namespace {

// Sample and music events are made only while their handlers are installed: what was due
// plays out under the handlers it had, then the new set counts.
void HandlersChanged(VMState* state) {
  SoundData& sound = Sound(state);
  const auto& handlers = EventData(state).globalHandlers;
  sound.output.Sync();
  sound.output.SetWanted(handlers[events::kOnSampleLoop].set(), handlers[events::kOnSampleEnd].set(),
                         handlers[events::kOnMusicEnd].set());
}

// A headless run mixes only as its virtual clock passes: waits for events step the clock on
// while something plays that a handler waits to hear the end of.
bool SoundPlaysOn(VMState* state) {
  SoundOutput& output = Sound(state).output;
  if (!output.IsOpen() || output.RealTime()) return false;
  output.Sync();
  return output.PlaysTowardWantedEvent();
}

}  // namespace

ErrorCode InitSoundLibrary(VMState* state, LibraryRuntime& runtime) {
  // Made first so that it is destroyed after the output that posts to its queue.
  EventData(state);
  SoundData& sound = runtime.Data<SoundData>();
  sound.output.Attach(state);
  RegisterSoundAttributes(state);
  SetMusicStreamSource(state, MusicStreamWantsData);
  SetHandlersChangedHook(state, HandlersChanged);
  SetMediaProgressHook(state, SoundPlaysOn);
  if (ErrorCode error = RegisterObjectList(state, sound.samples)) return error;
  return RegisterObjectList(state, sound.music);
}

void MusicObject::Release(VMState* state) {
  SoundData& sound = Sound(state);
  if (sound.playing == this) {
    sound.output.Mixer().StopChannel(channel, generation);
    sound.playing = nullptr;
  }
  if (sound.paused == this) sound.paused = nullptr;
}

}  // namespace tembrovia
