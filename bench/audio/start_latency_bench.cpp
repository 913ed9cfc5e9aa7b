// Start latency of a sample on the SDL output: the time from PlaySample's return (the mixer's
// prepared channels started) to the moment its first frame is heard. The output's callback
// records when it mixes the first non-silent frame; that buffer is heard after the one playing
// now, so one buffer's time plus the frame's place in its buffer are added. Without a sound
// card SDL_AUDIODRIVER=dummy (the default here) paces its callback like a device.
// Counters: buffer_frames and rate as the device opened, mixed_ms (until the callback mixed
// the frame), p50_ms, p95_ms and worst_ms of the whole latency, which is also the manual time
// per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio/mixer/channel_mixer.h"
#include "platform/audio_device.h"

namespace {

using namespace tembrovia;
using namespace tembrovia::audio;
using Clock = std::chrono::steady_clock;

struct Probe {
  ChannelMixer mixer;
  std::atomic<bool> armed{false};
  std::atomic<int64_t> heardNs{0};   // callback time of the first non-silent frame
  std::atomic<int64_t> frameIndex{0};
};

void BM_SdlSampleStartLatency(benchmark::State& st) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  auto probe = std::make_unique<Probe>();
  std::unique_ptr<AudioDevice> device = CreateSdlAudioDevice();
  const bool opened = device->Open([p = probe.get()](int16_t* out, size_t frames, int rate) {
    const bool playing = p->mixer.Mix(out, frames, rate);
    p->mixer.TakeEvents();
    if (!p->armed.load(std::memory_order_acquire)) return playing;
    for (size_t i = 0; i < frames; ++i) {
      if (out[2 * i] != 0 || out[2 * i + 1] != 0) {
        p->frameIndex.store(int64_t(i), std::memory_order_relaxed);
        p->heardNs.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
        p->armed.store(false, std::memory_order_release);
        return playing;
      }
    }
    return playing;
  });
  if (!opened) {
    st.SkipWithError("no SDL audio output");
    return;
  }
  const int rate = device->Rate();
  const double bufferSeconds = double(device->BufferFrames()) / rate;
  probe->mixer.SetOutputLatency(device->BufferFrames());
  // 10 ms of a constant level: easy to find, over before the next play.
  auto sample = std::make_shared<SampleBuffer>();
  sample->bits = 16;
  sample->channels = 1;
  sample->rate = 48000;
  sample->data.assign(480 * 2, 0);
  for (size_t i = 0; i < sample->data.size(); i += 2) sample->data[i + 1] = 0x30;  // 0x3000
  double mixedTotal = 0;
  std::vector<double> latencies;
  int id = 1;
  for (auto _ : st) {
    // A random phase against the callback, as a script's PlaySample has.
    std::this_thread::sleep_for(std::chrono::microseconds(1000 + (id * 7919) % 5000));
    probe->mixer.Prepare({.sampleId = id, .sample = sample, .passes = 1, .volume = 64, .pan = 128, .rate = 48000});
    probe->armed.store(true, std::memory_order_release);
    probe->mixer.StartPrepared();
    const int64_t startNs = Clock::now().time_since_epoch().count();
    while (probe->armed.load(std::memory_order_acquire)) std::this_thread::sleep_for(std::chrono::microseconds(100));
    const double mixed = double(probe->heardNs.load() - startNs) * 1e-9;
    const double latency = mixed + bufferSeconds + double(probe->frameIndex.load()) / rate;
    mixedTotal += mixed;
    latencies.push_back(latency);
    st.SetIterationTime(latency);
    // Let it end before the next one.
    while (probe->mixer.IsSamplePlaying(id)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++id;
  }
  device->Close();
  st.counters["buffer_frames"] = double(device->BufferFrames());
  st.counters["rate"] = rate;
  st.counters["mixed_ms"] = mixedTotal / double(st.iterations()) * 1000;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) {
    st.counters["p50_ms"] = latencies[latencies.size() / 2] * 1000;
    st.counters["p95_ms"] = latencies[latencies.size() * 95 / 100] * 1000;
    st.counters["worst_ms"] = latencies.back() * 1000;
  }
}
BENCHMARK(BM_SdlSampleStartLatency)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
