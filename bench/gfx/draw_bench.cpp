// The shape engine and the blur on full 1920x1080 pictures, against the references of the same
// run: a memset-style fill of the same bytes for the opaque box, the opaque alpha blit for the
// translucent box. Run on one core: taskset -c 0 bench_draw
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include "gfx/bitmap/blit.h"
#include "gfx/draw/direct_line.h"
#include "gfx/draw/render_shape.h"
#include "gfx/effects/filter.h"

namespace tembrovia::gfx {
namespace {

// Every pixel of each frame is set from an mt19937 with a fixed seed, so a given seed gives the
// same picture on every run, with the top byte random too.
constexpr int32_t kW = 1920;
constexpr int32_t kH = 1080;

std::unique_ptr<PixelBuffer> Frame(uint32_t seed) {
  std::unique_ptr<PixelBuffer> buffer;
  CreatePixelBuffer(kW, kH, buffer);
  std::mt19937 random(seed);
  for (int32_t i = 0; i < buffer->PixelsPerRow() * (kH + 1); ++i) buffer->pixels[i] = random();
  return buffer;
}

draw::ShapeRequest FullBox(uint32_t color) {
  draw::ShapeRequest r;
  r.type = draw::kShapeBox;
  r.width = kW;
  r.height = kH;
  r.color = color;
  r.style.fillStyle = kFillColor;
  return r;
}

// This is the reference for the opaque box. It writes the same colour through Row(y) into kH rows
// of kW pixels, the same bytes the full-frame box covers.
void BM_MemsetFill(benchmark::State& state) {
  auto dst = Frame(1);
  for (auto _ : state) {
    for (int32_t y = 0; y < kH; ++y) std::fill_n(dst->Row(y), kW, 0x123456u);
    benchmark::ClobberMemory();
  }
}

void BM_FilledBox(benchmark::State& state) {
  auto dst = Frame(1);
  // Argument 0 draws 0x123456, the opaque box. Argument 1 draws the same colour with 0x7F in the
  // top byte, the translucent box that the header compares with the alpha blit.
  const draw::ShapeRequest box = FullBox(state.range(0) ? 0x7F123456u : 0x123456u);
  for (auto _ : state) {
    draw::DrawFastBoxDirect(box, {}, *dst, draw::ClipRect{});
    benchmark::ClobberMemory();
  }
}

void BM_OpaqueAlphaBlit(benchmark::State& state) {
  auto src = Frame(1), dst = Frame(2);
  std::unique_ptr<AlphaPlane> alpha;
  CreateAlphaPlane(kW, kH, false, alpha);
  // Every alpha byte is 255, so the blit covers the whole frame at full opacity. This is the
  // reference for the translucent box.
  for (int32_t y = 0; y < kH; ++y) std::fill_n(alpha->Row(y), kW, uint8_t{255});
  for (auto _ : state) {
    BltAlphaBitmap(*src, 0, 0, dst.get(), 0, 0, kW, kH, *alpha);
    benchmark::ClobberMemory();
  }
}

void BM_RandomLines(benchmark::State& state) {
  auto dst = Frame(1);
  std::mt19937 random(5);
  // Each end is offset by -70..70 on each axis, so a line is at most about 99 pixels long (70·√2).
  // Ends near an edge can fall outside the frame.
  std::uniform_int_distribution<int32_t> px(0, kW - 1), py(0, kH - 1), d(-70, 70);
  std::vector<draw::IPoint> ends;
  for (int32_t i = 0; i < 10000; ++i) {
    const draw::IPoint a{px(random), py(random)};
    ends.push_back(a);
    ends.push_back({a.x + d(random), a.y + d(random)});  // at most 100 pixels long
  }
  for (auto _ : state) {
    // There are 10000 lines, taken as the pairs ends[i] and ends[i + 1].
    for (size_t i = 0; i < ends.size(); i += 2)
      draw::DrawLineDirect(*dst, draw::ClipRect{}, ends[i], ends[i + 1], 0xFFFFFF);
    benchmark::ClobberMemory();
  }
}

void BM_AntialiasedCircle(benchmark::State& state) {
  draw::ShapeRequest r = FullBox(0xFF8000);
  r.type = draw::kShapeCircle;
  // The shape is rendered into a new RenderedShape each iteration, so the allocation of its
  // picture is part of the time.
  r.width = r.height = 1001;
  r.style.formStyle = draw::kFormAntialias;
  for (auto _ : state) {
    draw::RenderedShape out;
    draw::RenderShape(r, {}, out);
    benchmark::DoNotOptimize(out.picture.pixels.get());
  }
}

void BM_Blur(benchmark::State& state) {
  auto src = Frame(3);
  for (auto _ : state) {
    // The blur works on src in place, so each iteration blurs the result of the one before.
    effects::FilterBitmap(effects::FilterKind::kBlur, src.get(), nullptr, kW, kH, 10, 10 / 3.0);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MemsetFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilledBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpaqueAlphaBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AntialiasedCircle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::gfx

BENCHMARK_MAIN();
