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

// Fills `frames` interleaved stereo 16-bit frames at `rate` Hz. Returns whether anything
// still plays after them: false means silence until the next change to what plays (which
// the sound commands make only after a Sync), so an output that mixes on demand may let
// the time up to then pass without mixing it.
using AudioRenderFn = std::function<bool(int16_t* out, size_t frames, int rate)>;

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

// The largest capture file: a WAV file's sizes are 32-bit, so its data stops at the last
// whole frame below 4 GiB (1073741814 frames, 6 h 12 min at 48000 Hz), header included.
constexpr uint64_t kMaxCaptureFileBytes = 44 + uint64_t{1073741814} * 4;

struct CaptureLimits {
  // The file stops growing (with a message on the debug channel) before it would pass this;
  // the mix goes on into the silent sink.
  uint64_t maxFileBytes = kMaxCaptureFileBytes;
  // The most one Sync mixes while something plays (ten minutes). Virtual time can jump years
  // at once: past this the sound stands still for the rest of the stretch, as on an output
  // that stalled, and goes on from there at the next Sync; the file stays on the clock.
  uint64_t maxSyncFrames = uint64_t{10} * 60 * 48000;
  // Asked between blocks of a Sync: true (a quit request) lets the rest of the stretch pass
  // the same way.
  std::function<bool()> interrupted;
};

// Headless: mixes on `clock`'s time (the clock must outlive the device) into a silent sink,
// and, when capturePath is not empty, into that WAV file (48000 Hz stereo 16-bit), which
// Close writes in place of any older file. Time with nothing playing is not mixed: the file
// gets silence there without writing it (a hole).
std::unique_ptr<AudioDevice> CreateCaptureAudioDevice(Clock& clock, std::string capturePath,
                                                      CaptureLimits limits = {});
// The device for this run: the capture device in headless mode (TEMBROVIA_HEADLESS=1,
// capture file from TEMBROVIA_AUDIO_CAPTURE, size limit from TEMBROVIA_AUDIO_CAPTURE_LIMIT),
// else SDL's. `interrupted` goes to the capture device's limits.
std::unique_ptr<AudioDevice> CreatePlatformAudioDevice(std::function<bool()> interrupted = {});

}  // namespace tembrovia
