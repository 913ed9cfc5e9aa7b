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
  return RegisterObjectList(state, runtime.Data<SoundData>().samples);
}

}  // namespace tembrovia
