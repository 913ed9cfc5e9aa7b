#include "lib/sound/sound_data.h"

namespace tembrovia {

SoundOutput::~SoundOutput() { Close(); }

bool SoundOutput::Ensure() {
  if (device_) return true;
  if (off_) return false;
  auto device = CreatePlatformAudioDevice();
  if (!device || !device->Open([this](int16_t* out, size_t frames, int rate) { mixer_.Mix(out, frames, rate); })) {
    off_ = true;
    return false;
  }
  mixer_.SetOutputLatency(device->BufferFrames());
  device_ = std::move(device);
  return true;
}

void SoundOutput::Sync() {
  if (device_) device_->Sync();
}

void SoundOutput::Close() {
  if (!device_) return;
  device_->Close();
  device_.reset();
}

ErrorCode InitSoundLibrary(VMState* state, LibraryRuntime& runtime) {
  SoundData& sound = runtime.Data<SoundData>();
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
