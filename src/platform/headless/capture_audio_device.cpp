// The headless sound output: frames are mixed only when asked (Sync, Close), as many as the
// virtual clock says are due, and written to the capture file as they come.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"
#include "platform/clock.h"

namespace tembrovia {

namespace {

constexpr int kCaptureRate = 48000;
constexpr size_t kBlockFrames = 4800;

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

class CaptureAudioDevice final : public AudioDevice {
 public:
  CaptureAudioDevice(Clock& clock, std::string path) : clock_(clock), path_(std::move(path)) {}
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
    Sync();
    std::lock_guard lock(mutex_);
    if (!open_) return;
    open_ = false;
    if (file_) {
      const uint64_t bytes = mixed_ * 4;
      const auto header = WaveHeader(uint32_t(bytes > 0xFFFFFFD0u ? 0xFFFFFFD0u : bytes));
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
    if (!open_ || !render_) return;
    const int64_t elapsed = clock_.PeekUs() - startUs_;
    const uint64_t due = elapsed > 0 ? uint64_t(elapsed) * kCaptureRate / 1000000 : 0;
    std::vector<int16_t> block(kBlockFrames * 2);
    while (mixed_ < due) {
      const size_t n = size_t(std::min<uint64_t>(kBlockFrames, due - mixed_));
      render_(block.data(), n, kCaptureRate);
      if (file_ && !failed_) failed_ = std::fwrite(block.data(), 4, n, file_) != n;
      mixed_ += n;
    }
  }

 private:
  Clock& clock_;
  std::string path_, tempPath_;
  std::mutex mutex_;
  AudioRenderFn render_;
  std::FILE* file_ = nullptr;
  bool open_ = false;
  bool failed_ = false;
  int64_t startUs_ = 0;
  uint64_t mixed_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateCaptureAudioDevice(Clock& clock, std::string capturePath) {
  return std::make_unique<CaptureAudioDevice>(clock, std::move(capturePath));
}

std::unique_ptr<AudioDevice> CreatePlatformAudioDevice() {
  if (HeadlessRequested()) {
    const char* capture = std::getenv("TEMBROVIA_AUDIO_CAPTURE");
    return CreateCaptureAudioDevice(PlatformClock(), capture ? capture : "");
  }
  return CreateSdlAudioDevice();
}

}  // namespace tembrovia
