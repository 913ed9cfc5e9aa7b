// 1920 x 1080 gradients as BGPics and displays make them: the integer two-colour linear
// gradient at several angles, and pixman's radial, conical and stop-based linear ones.
// A plain fill of the same buffer is the reference.
#include <benchmark/benchmark.h>

#include "gfx/bgpic/fill.h"
#include "gfx/bitmap/blit.h"

namespace tembrovia::gfx {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

std::unique_ptr<PixelBuffer> Frame() {
  std::unique_ptr<PixelBuffer> p;
  CreatePixelBuffer(kWidth, kHeight, p);
  return p;
}

void Run(benchmark::State& state, const Gradient& g) {
  auto frame = Frame();
  for (auto _ : state) {
    DrawGradient(frame.get(), 0, 0, kWidth, kHeight, g);
    benchmark::DoNotOptimize(frame->pixels);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}

void BM_FillReference(benchmark::State& state) {
  auto frame = Frame();
  for (auto _ : state) {
    FillRectangle(*frame, 0, 0, kWidth, kHeight, 0x123456);
    benchmark::DoNotOptimize(frame->pixels);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillReference)->Unit(benchmark::kMillisecond);

void BM_LinearGradient(benchmark::State& state) {
  Gradient g;
  g.startColor = 0x102030;
  g.endColor = 0xF0E0D0;
  g.angle = static_cast<double>(state.range(0));
  Run(state, g);
}
BENCHMARK(BM_LinearGradient)->Arg(0)->Arg(90)->Arg(45)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_PixmanGradient(benchmark::State& state) {
  Gradient g;
  g.style = static_cast<int32_t>(state.range(0));
  g.startColor = 0xFFFFFF;
  g.endColor = 0x203040;
  g.angle = 30;
  g.centerX = 0.3;
  Run(state, g);
}
// 3 radial, 4 conical.
BENCHMARK(BM_PixmanGradient)->Arg(kGradientRadial)->Arg(kGradientConical)->Unit(benchmark::kMillisecond);

void BM_LinearWithStops(benchmark::State& state) {
  Gradient g;
  g.angle = 30;
  g.stops = {{0xFF0000, 0.0}, {0x00FF00, 0.5}, {0x0000FF, 1.0}};
  Run(state, g);
}
BENCHMARK(BM_LinearWithStops)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::gfx

BENCHMARK_MAIN();
