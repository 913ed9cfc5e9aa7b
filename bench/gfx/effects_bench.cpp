// Image effects on a full 1920 x 1080 brush: the exact two-pass Gaussian of BlurBrush at
// radius 10 (goal: at most 60 ms), with and without an alpha channel, and a few other effects
// for scale. Run on one core: taskset -c 0 bench_effects
#include <benchmark/benchmark.h>

#include <random>

#include "gfx/effects/distort.h"
#include "gfx/effects/filter.h"
#include "gfx/effects/geometry.h"
#include "gfx/effects/point_ops.h"

namespace tembrovia::gfx::effects {
namespace {

constexpr int32_t kW = 1920;
constexpr int32_t kH = 1080;

// Colours keep only the low 24 bits of each random word. With alpha, the plane gets random bytes
// from the same generator, after all the colours.
Bitmap Frame(bool withAlpha) {
  Bitmap b;
  CreatePixelBuffer(kW, kH, b.pixels);
  std::mt19937 random(3);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) b.pixels->At(x, y) = random() & 0xFFFFFF;
  if (withAlpha) {
    CreateAlphaPlane(kW, kH, false, b.alpha);
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) b.alpha->Row(y)[x] = static_cast<uint8_t>(random());
  }
  return b;
}

// BlurBrush(id, 10): radius 10, sigma 10 / 3.
void BM_BlurBrush(benchmark::State& state) {
  // Argument 0 leaves b.alpha empty, so a null alpha plane is passed. Argument 1 blurs the alpha
  // plane as well.
  Bitmap b = Frame(state.range(0) != 0);
  for (auto _ : state) {
    // The blur works in place on b, so later iterations blur an already smoothed picture.
    FilterBitmap(FilterKind::kBlur, b.pixels.get(), b.alpha.get(), kW, kH, 10, 10 / 3.0);
    benchmark::ClobberMemory();
  }
}

void BM_Sharpen(benchmark::State& state) {
  Bitmap b = Frame(false);
  for (auto _ : state) {
    FilterBitmap(FilterKind::kSharpen, b.pixels.get(), nullptr, kW, kH, 0, 1);
    benchmark::ClobberMemory();
  }
}

void BM_Swirl(benchmark::State& state) {
  Bitmap b = Frame(false);
  for (auto _ : state) {
    // Swirl changes b itself, so each iteration swirls the output of the one before.
    Swirl(b, 180);
    benchmark::ClobberMemory();
  }
}

void BM_WaterRipple(benchmark::State& state) {
  Bitmap b = Frame(false);
  RippleParams p;
  for (auto _ : state) {
    WaterRipple(b, p);
    // The phase is advanced every iteration, so each frame is a different step of the ripple.
    ++p.phase;
    benchmark::ClobberMemory();
  }
}

void BM_Contrast(benchmark::State& state) {
  Bitmap b = Frame(false);
  for (auto _ : state) {
    Contrast(*b.pixels, true);
    benchmark::ClobberMemory();
  }
}

void BM_BarrelDistort(benchmark::State& state) {
  Bitmap b = Frame(false);
  const double numbers[] = {0.1, 0.0, 0.0};
  for (auto _ : state) {
    // Each iteration writes into a new Bitmap, so the allocation of the output is measured. The
    // range selects the boolean flag.
    Bitmap out;
    DistortBitmap(DistortMethod::kBarrel, numbers, b, state.range(0) != 0, out);
    benchmark::DoNotOptimize(out.pixels.get());
  }
}

BENCHMARK(BM_BlurBrush)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Swirl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterRipple)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contrast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarrelDistort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::gfx::effects

BENCHMARK_MAIN();
