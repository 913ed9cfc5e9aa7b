// The bitmap engine's speed on a full 1920x1080 frame, against memcpy of the same bytes in the
// same run: opaque blit, blending through 8-bit alpha, masked blit; and the two scalers from
// 640x480 up to 1920x1080. Run on one core: taskset -c 0 bench_gfx
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "gfx/bitmap/blend.h"
#include "gfx/bitmap/blit.h"
#include "gfx/bitmap/scale.h"

namespace tembrovia::gfx {
namespace {

constexpr int32_t kW = 1920;
constexpr int32_t kH = 1080;

std::unique_ptr<PixelBuffer> Frame(int32_t w, int32_t h, uint32_t seed) {
  std::unique_ptr<PixelBuffer> buffer;
  CreatePixelBuffer(w, h, buffer);
  std::mt19937 random(seed);
  for (int32_t i = 0; i < buffer->PixelsPerRow() * (h + 1); ++i) buffer->pixels[i] = random();
  return buffer;
}

// Runs `frame` once per iteration and counts the bytes of one 1920x1080 picture each time.
template <typename Body>
void EachFrame(benchmark::State& state, Body frame) {
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
}

void BM_Memcpy(benchmark::State& state) {
  auto src = Frame(kW, kH, 1), dst = Frame(kW, kH, 2);
  const size_t bytes = size_t(kW) * kH * 4;
  EachFrame(state, [&] { std::memcpy(dst->pixels, src->pixels, bytes); });
}

void BM_BltBitMap(benchmark::State& state) {
  auto src = Frame(kW, kH, 1), dst = Frame(kW, kH, 2);
  EachFrame(state, [&] { BltBitMap(*src, 0, 0, dst.get(), 0, 0, kW, kH); });
}

// Opacities 1..254 everywhere (no fast path), or a picture with opaque, clear and soft parts.
void BM_BltAlphaBitmap(benchmark::State& state) {
  const bool soft_only = state.range(0) == 0;
  auto src = Frame(kW, kH, 1), dst = Frame(kW, kH, 2);
  std::unique_ptr<AlphaPlane> alpha;
  CreateAlphaPlane(kW, kH, true, alpha);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const int32_t band = (x / 64 + y / 64) % 3;
      alpha->Row(y)[x] = soft_only ? uint8_t(1 + (x + y) % 254)
                                   : uint8_t(band == 0 ? 0 : band == 1 ? 255 : (x * 7) & 0xFF);
    }
  }
  state.SetLabel(std::string(soft_only ? "soft everywhere, " : "mixed, ") +
                 ActiveBlendKernels().name);
  EachFrame(state, [&] { BltAlphaBitmap(*src, 0, 0, dst.get(), 0, 0, kW, kH, *alpha); });
}

// Each blend kernel on its own over the frame, opacities 1..254 (0: plain, 1: SSE2, 2: AVX2).
void BM_BlendKernel(benchmark::State& state) {
  const BlendKernels* kernels[] = {&ScalarBlendKernels(), Sse2BlendKernels(), Avx2BlendKernels()};
  const BlendKernels* k = kernels[state.range(0)];
  if (!k) {
    state.SkipWithError("not available on this machine");
    return;
  }
  auto src = Frame(kW, kH, 1), dst = Frame(kW, kH, 2);
  std::vector<uint8_t> alpha(size_t(kW) * kH);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(1 + i % 254);
  state.SetLabel(k->name);
  EachFrame(state, [&] {
    for (int32_t y = 0; y < kH; ++y) {
      k->blend_row(dst->Row(y), src->Row(y), alpha.data() + size_t(y) * kW, kW);
    }
  });
}

// Random bits (every mask byte mixed), or a disc: solid runs with mixed edges.
void BM_BltMask(benchmark::State& state) {
  const bool random_bits = state.range(0) == 0;
  auto src = Frame(kW, kH, 1), dst = Frame(kW, kH, 2);
  std::unique_ptr<MaskPlane> mask;
  CreateMaskPlane(kW, kH, true, mask);
  std::mt19937 random(3);
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      const int64_t dx = x - kW / 2, dy = y - kH / 2;
      mask->Set(x, y, random_bits ? (random() & 1) != 0 : dx * dx + dy * dy < 500 * 500);
    }
  }
  state.SetLabel(random_bits ? "random bits" : "disc");
  EachFrame(state, [&] { BltMask(*src, 0, 0, dst.get(), 0, 0, kW, kH, *mask); });
}

// 640x480 to 1920x1080, into a buffer that exists (range 0) or a new one (range 1).
void Scale(benchmark::State& state, bool smooth) {
  auto src = Frame(640, 480, 1);
  auto dst = Frame(kW, kH, 2);
  const ScaleSource source{src.get(), nullptr, nullptr, 0, 0, 640, 480};
  for (auto _ : state) {
    if (state.range(0) == 0) {
      ScaleBitmapInto(source, kW, kH, smooth, *dst);
    } else {
      Bitmap out;
      ScaleBitmap(source, kW, kH, smooth, out);
      benchmark::DoNotOptimize(out.pixels.get());
    }
    benchmark::ClobberMemory();
  }
  state.SetLabel(state.range(0) == 0 ? "into a buffer" : "new picture");
}

void BM_ScaleBilinear(benchmark::State& state) { Scale(state, true); }
void BM_ScaleNearest(benchmark::State& state) { Scale(state, false); }

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BltBitMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BltAlphaBitmap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendKernel)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BltMask)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleBilinear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleNearest)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::gfx

BENCHMARK_MAIN();
