// The sound output. The player mixes its eight channels itself (ChannelMixer); a device only
// asks for mixed frames: from its own thread on a desktop (SDL), or in step with the virtual
// clock in headless runs, where the mix can also be written to a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tembrovia {

class Clock;

// Fills `frames` interleaved stereo 16-bit frames at `rate` Hz.
using AudioRenderFn = std::function<void(int16_t* out, size_t frames, int rate)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Starts the output; false when there is none (sound is then off for the run).
  virtual bool Open(AudioRenderFn render) = 0;
  // Stops asking for frames; for the capture device also finishes the file.
  virtual void Close() = 0;
  virtual int Rate() const = 0;
  // Frames mixed ahead of what is heard: the output's buffer.
  virtual size_t BufferFrames() const = 0;
  // Mixes everything due by now. The capture device mixes only here (call it before every
  // change to what plays, so each change lands on its exact frame); SDL mixes on its own.
  virtual void Sync() {}
  // Whether frames are asked for in real time by the output itself (then music is decoded
  // ahead on a helper thread); the capture device mixes only in Sync.
  virtual bool RealTime() const { return true; }
};

// The desktop output: 48000 Hz stereo 16-bit, or the rate the device offers.
std::unique_ptr<AudioDevice> CreateSdlAudioDevice();
// Headless: mixes on `clock`'s time (the clock must outlive the device) into a silent sink,
// and, when capturePath is not empty, into that WAV file (48000 Hz stereo 16-bit), which
// Close writes in place of any older file.
std::unique_ptr<AudioDevice> CreateCaptureAudioDevice(Clock& clock, std::string capturePath);
// The device for this run: the capture device in headless mode (TEMBROVIA_HEADLESS=1,
// capture file from TEMBROVIA_AUDIO_CAPTURE), else SDL's.
std::unique_ptr<AudioDevice> CreatePlatformAudioDevice();

}  // namespace tembrovia
