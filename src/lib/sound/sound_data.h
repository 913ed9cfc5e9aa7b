// The objects and the output state of the "sound" library: samples (#SAMPLE) in one list,
// and the output, opened on first need. When it cannot be opened, sound is off for the rest
// of the run and every sound command returns without effect.
#pragma once

#include <memory>

#include "audio/mixer/channel_mixer.h"
#include "audio/sample/audio_format.h"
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

class SoundOutput {
 public:
  ~SoundOutput();
  // Opens the device when it is not open yet; false when sound is off.
  bool Ensure();
  bool IsOpen() const { return device_ != nullptr; }
  bool Off() const { return off_; }
  // Mixes what is due before a change to what plays (headless runs mix on the virtual clock).
  void Sync();
  audio::ChannelMixer& Mixer() { return mixer_; }
  void Close();

 private:
  audio::ChannelMixer mixer_;
  std::unique_ptr<AudioDevice> device_;
  bool off_ = false;
};

struct SoundData : LibraryData {
  ObjectList<SampleObject> samples{kTypeSample, ERR_FINDSAMPLE};
  int nextSerial = 1;
  // Declared last: the output stops before the samples it plays are freed.
  SoundOutput output;
};

inline SoundData& Sound(VMState* state) { return Runtime(state).Data<SoundData>(); }

ErrorCode InitSoundLibrary(VMState* state, LibraryRuntime& runtime);

}  // namespace tembrovia
