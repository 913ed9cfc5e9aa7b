// The headless sound output: frames are mixed only when asked (Sync, Close), as many as the
// virtual clock says are due, and written to the capture file as they come. Stretches with
// nothing playing are not mixed, and the file skips over them (a hole reads as silence), so
// a long wait costs neither time nor disk.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "common/debug_output.h"
#include "platform/audio_device.h"
#include "platform/clock.h"

namespace tembrovia {

namespace {

constexpr int kCaptureRate = 48000;
constexpr size_t kBlockFrames = 4800;
constexpr uint64_t kFrameBytes = 4;
constexpr uint64_t kHeaderBytes = 44;

void PutLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// A 16-bit stereo RIFF WAVE header for `dataBytes` of data.
std::vector<uint8_t> WaveHeader(uint32_t dataBytes) {
  std::vector<uint8_t> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                            'd', 'a', 't', 'a', 0, 0, 0, 0};
  PutLe32(&h[4], dataBytes + 36);
  PutLe32(&h[24], kCaptureRate);
  PutLe32(&h[28], kCaptureRate * 4);
  PutLe32(&h[40], dataBytes);
  return h;
}

// The frames due `us` microseconds after the start, exactly, for any time the clock holds
// (us * rate would overflow 64 bits after some twelve years).
uint64_t FramesIn(int64_t us) {
  if (us <= 0) return 0;
  const uint64_t u = uint64_t(us);
  return u / 1000000 * kCaptureRate + u % 1000000 * kCaptureRate / 1000000;
}

class CaptureAudioDevice final : public AudioDevice {
 public:
  CaptureAudioDevice(Clock& clock, std::string path, CaptureLimits limits)
      : clock_(clock), path_(std::move(path)), limits_(std::move(limits)) {
    const uint64_t bytes = std::min(limits_.maxFileBytes, kMaxCaptureFileBytes);
    maxFileFrames_ = bytes > kHeaderBytes ? (bytes - kHeaderBytes) / kFrameBytes : 0;
  }
  ~CaptureAudioDevice() override { Close(); }

  bool Open(AudioRenderFn render) override {
    std::lock_guard lock(mutex_);
    render_ = std::move(render);
    startUs_ = clock_.PeekUs();
    mixed_ = 0;
    if (!path_.empty()) {
      // Written beside the target and renamed over it when complete.
      tempPath_ = path_ + ".part";
      file_ = std::fopen(tempPath_.c_str(), "wb");
      if (file_) {
        const auto header = WaveHeader(0);
        std::fwrite(header.data(), 1, header.size(), file_);
      }
    }
    open_ = true;
    return true;
  }

  void Close() override {
    std::lock_guard lock(mutex_);
    // The last stretch is mixed whatever asked the run to end.
    SyncLocked(false);
    if (!open_) return;
    open_ = false;
    if (file_) {
      SkipTo(mixed_);
      EndHole();
      const auto header = WaveHeader(uint32_t(position_ * kFrameBytes));
      const bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 &&
                      std::fwrite(header.data(), 1, header.size(), file_) == header.size();
      const bool closed = std::fclose(file_) == 0;
      file_ = nullptr;
      if (ok && closed) std::rename(tempPath_.c_str(), path_.c_str());
      else std::remove(tempPath_.c_str());
    }
  }

  int Rate() const override { return kCaptureRate; }
  size_t BufferFrames() const override { return 0; }
  bool RealTime() const override { return false; }

  void Sync() override {
    std::lock_guard lock(mutex_);
    SyncLocked(true);
  }

 private:
  void SyncLocked(bool mayBeInterrupted) {
    if (!open_ || !render_) return;
    const uint64_t due = FramesIn(clock_.PeekUs() - startUs_);
    if (mixed_ >= due) return;
    std::vector<int16_t> block(kBlockFrames * 2);
    uint64_t budget = limits_.maxSyncFrames;
    // Each Sync mixes at least its first block: a change made since the last one (a sample
    // started) is heard from its exact frame.
    bool playing = true;
    while (mixed_ < due && playing && budget > 0) {
      if (mayBeInterrupted && limits_.interrupted && limits_.interrupted()) break;
      const size_t n = size_t(std::min<uint64_t>({kBlockFrames, due - mixed_, budget}));
      playing = render_(block.data(), n, kCaptureRate);
      Write(block.data(), mixed_ + n, n);
      mixed_ += n;
      budget -= n;
    }
    // The rest passes without mixing: silence, or a stretch too long to mix at once.
    mixed_ = due;
  }

  // A frame cut to the size limit; the first cut says that the capture stops there.
  uint64_t Limited(uint64_t frame) {
    if (frame <= maxFileFrames_) return frame;
    if (!limitSaid_) {
      limitSaid_ = true;
      DebugWrite("The sound capture has reached its size limit of %llu bytes and stops here.\n",
                 static_cast<unsigned long long>(kHeaderBytes + maxFileFrames_ * kFrameBytes));
    }
    return maxFileFrames_;
  }

  // Moves the file on to `frame`, leaving a hole (silence) for what was not mixed.
  void SkipTo(uint64_t frame) {
    if (!file_ || failed_) return;
    frame = Limited(frame);
    if (frame <= position_) return;
    failed_ = std::fseek(file_, long((frame - position_) * kFrameBytes), SEEK_CUR) != 0;
    position_ = frame;
  }

  // The n mixed frames that end at `endFrame`.
  void Write(const int16_t* frames, uint64_t endFrame, uint64_t n) {
    if (!file_) return;
    SkipTo(endFrame - n);
    const uint64_t end = Limited(endFrame);
    if (failed_ || end <= position_) return;
    const uint64_t count = end - position_;
    failed_ = std::fwrite(frames, kFrameBytes, count, file_) != count;
    position_ = fileEnd_ = end;
  }

  // A hole at the end becomes part of the file: its last frame is written.
  void EndHole() {
    if (!file_ || failed_ || fileEnd_ >= position_) return;
    const int16_t silence[2] = {0, 0};
    failed_ = std::fseek(file_, -long(kFrameBytes), SEEK_CUR) != 0 ||
              std::fwrite(silence, kFrameBytes, 1, file_) != 1;
    fileEnd_ = position_;
  }

  Clock& clock_;
  std::string path_, tempPath_;
  CaptureLimits limits_;
  uint64_t maxFileFrames_ = 0;
  std::mutex mutex_;
  AudioRenderFn render_;
  std::FILE* file_ = nullptr;
  bool open_ = false;
  bool failed_ = false;
  bool limitSaid_ = false;
  int64_t startUs_ = 0;
  uint64_t mixed_ = 0;    // frames of the clock passed, mixed or not
  uint64_t position_ = 0;  // the file's position, in frames after the header
  uint64_t fileEnd_ = 0;   // the end of what was written
};

// TEMBROVIA_AUDIO_CAPTURE_LIMIT: a whole number of bytes; anything else leaves the default.
CaptureLimits LimitsFromEnvironment() {
  CaptureLimits limits;
  const char* value = std::getenv("TEMBROVIA_AUDIO_CAPTURE_LIMIT");
  if (value && *value >= '0' && *value <= '9') {
    char* end = nullptr;
    errno = 0;
    const unsigned long long bytes = std::strtoull(value, &end, 10);
    if (*end == '\0' && errno == 0) limits.maxFileBytes = bytes;
  }
  return limits;
}

}  // namespace

std::unique_ptr<AudioDevice> CreateCaptureAudioDevice(Clock& clock, std::string capturePath,
                                                      CaptureLimits limits) {
  return std::make_unique<CaptureAudioDevice>(clock, std::move(capturePath), std::move(limits));
}

std::unique_ptr<AudioDevice> CreatePlatformAudioDevice(std::function<bool()> interrupted) {
  if (HeadlessRequested()) {
    const char* capture = std::getenv("TEMBROVIA_AUDIO_CAPTURE");
    CaptureLimits limits = LimitsFromEnvironment();
    limits.interrupted = std::move(interrupted);
    return CreateCaptureAudioDevice(PlatformClock(), capture ? capture : "", std::move(limits));
  }
  return CreateSdlAudioDevice();
}

}  // namespace tembrovia
