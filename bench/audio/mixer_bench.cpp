// Mixing eight playing channels into 48000 Hz stereo, each channel at its own rate (so every
// one is resampled), pan and volume. Counter "x_realtime": seconds of sound per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/mixer/channel_mixer.h"
#include "audio/sample/sample_edit.h"

namespace {

using namespace tembrovia::audio;

void BM_MixEightChannels(benchmark::State& st) {
  ChannelMixer mixer;
  static constexpr int kRates[] = {8363, 11025, 16000, 22050, 32000, 44100, 48000, 96000};
  for (int c = 0; c < kMixerChannels; ++c) {
    auto s = std::make_shared<SampleBuffer>();
    std::vector<double> values(size_t(kRates[c]));
    const bool sixteen = c % 2 == 1;
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = (sixteen ? 20000.0 : 100.0) * std::sin(double(i) * 0.05 * (c + 1));
    SampleFromValues(values, sixteen ? 16 : 8, 1, kRates[c], *s);
    mixer.Prepare({.sampleId = c, .sample = s, .passes = 0, .volume = 40 + c, .pan = c * 32, .rate = kRates[c]});
  }
  mixer.StartPrepared();
  constexpr size_t kBlock = 480;  // 10 ms
  std::vector<int16_t> out(kBlock * 2);
  for (auto _ : st) {
    for (int i = 0; i < 100; ++i) {  // one second
      mixer.Mix(out.data(), kBlock, 48000);
      benchmark::DoNotOptimize(out.data());
    }
    mixer.TakeEvents();
  }
  st.counters["x_realtime"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixEightChannels)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
