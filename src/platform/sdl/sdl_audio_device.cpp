// The desktop sound output through SDL2: one stereo 16-bit stream, mixed in SDL's callback.
// A buffer of 256 frames (5.3 ms at 48000 Hz) keeps the delay from PlaySample to sound short.
#include <SDL.h>

#include <mutex>

#include "platform/audio_device.h"

namespace tembrovia {

namespace {

constexpr int kWantedRate = 48000;
constexpr int kBufferFrames = 256;

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override { Close(); }

  bool Open(AudioRenderFn render) override {
    if (device_ != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    render_ = std::move(render);
    SDL_AudioSpec want{}, have{};
    want.freq = kWantedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    // SDL converts channels and sample format for us; the rate is whatever the device likes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    rate_ = have.freq;
    bufferFrames_ = have.samples;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Rate() const override { return rate_; }
  size_t BufferFrames() const override { return bufferFrames_; }

 private:
  static void Callback(void* userdata, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(userdata);
    self->render_(reinterpret_cast<int16_t*>(stream), size_t(len) / 4, self->rate_);
  }

  SDL_AudioDeviceID device_ = 0;
  AudioRenderFn render_;
  int rate_ = kWantedRate;
  size_t bufferFrames_ = kBufferFrames;
};

}  // namespace

std::unique_ptr<AudioDevice> CreateSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace tembrovia
