// Layer composition as a running applet does it: every frame each moving layer queues its
// old and new rectangles, the rectangles are composed into the display's picture and shown
// in its (headless) window. Counters: frames per second and the composed pixels per frame
// against the 1920 x 1080 frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gfx/display/display_system.h"
#include "layers/compose.h"
#include "layers/layer_stack.h"
#include "layers/region_list.h"
#include "platform/headless/headless_window_system.h"

namespace tembrovia::layers {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A square brush whose alpha rises along the diagonal as (row + col) * 255 / (2 * size). For size
// 64 it goes from 0 at the top left to 126 * 255 / 128 = 251 at the bottom right, so no pixel is
// fully opaque.
std::unique_ptr<Layer> AlphaLayer(int32_t x, int32_t y, int32_t size, uint32_t color) {
  auto layer = std::make_unique<Layer>();
  layer->type = kLayerBrush;
  gfx::CreatePixelBuffer(size, size, layer->contentImage.pixels);
  gfx::CreateAlphaPlane(size, size, false, layer->contentImage.alpha);
  for (int32_t row = 0; row < size; ++row) {
    for (int32_t col = 0; col < size; ++col) {
      layer->contentImage.pixels->At(col, row) = color ^ static_cast<uint32_t>(row * 3 + col);
      layer->contentImage.alpha->Row(row)[col] = static_cast<uint8_t>((row + col) * 255 / (2 * size));
    }
  }
  layer->width = layer->height = size;
  layer->x = x;
  layer->y = y;
  UpdateGeometry(*layer);
  return layer;
}

// The window system is declared before the display system that is built on it. ok turns true only
// after the display is added, opened and the background made, and RunFrames checks it before using
// anything.
struct Screen {
  HeadlessWindowSystem windows;
  gfx::DisplaySystem system{windows};
  gfx::Display display;
  LayerStack stack;
  std::unique_ptr<gfx::PixelBuffer> background;
  bool ok = false;

  Screen() {
    display.width = kWidth;
    display.height = kHeight;
    display.flags = gfx::kFlagBorderless;
    if (system.MakeOwnBgPic(display) != ERR_NONE) return;
    system.Add(display);
    if (system.Open(display, true) != ERR_NONE) return;
    gfx::CreatePixelBuffer(kWidth, kHeight, background);
    // The background varies per pixel, so composition reads real data under the layers.
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) background->At(x, y) = static_cast<uint32_t>(x * 7 + y * 13);
    ok = true;
  }
  ~Screen() {
    if (ok) system.Remove(display);
  }
  // Composes and shows the queued rectangles; returns the pixels composed.
  int64_t Flush(RegionList& list, bool merge) {
    // Merge runs only for the merged benchmark, which compares composing fewer, combined
    // rectangles with composing every queued one.
    if (merge) list.Merge();
    ComposeStats stats;
    for (const Rect& r : list.Entries()) {
      // Rectangles are cut to the frame, and empty cuts are skipped.
      const Rect cut = Intersect(r, {0, 0, kWidth, kHeight});
      if (cut.Empty()) continue;
      // Each cut is composed into display.back, and then only that rectangle is refreshed to the
      // window.
      ComposeRegion(stack, background.get(), kWidth, kHeight, display.back.get(), cut, 0, 0, 0, &stats);
      system.Refresh(display, cut);
    }
    // The list is cleared so that the next frame starts with no queued rectangles.
    list.Clear();
    return stats.pixels;
  }
};

// `moving` layers of `size` wander across the screen by a few pixels a frame over `still`
// layers that stay where they are.
void RunFrames(benchmark::State& state, int32_t moving, int32_t still, int32_t size, bool merge) {
  Screen screen;
  if (!screen.ok) {
    state.SkipWithError("the display does not open");
    return;
  }
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, returning 16 bits, so the layout is the
  // same on every run.
  auto next = [&seed] { seed = seed * 1103515245u + 12345u; return (seed >> 8) & 0xFFFF; };
  for (int32_t i = 0; i < still; ++i) {
    // Positions are taken modulo (kWidth - size) and (kHeight - size), so the layer starts inside
    // the frame. For size 64, x lies in 0..1855.
    screen.stack.Insert(AlphaLayer(int32_t(next() % (kWidth - size)), int32_t(next() % (kHeight - size)), size,
                                   0x808080 + uint32_t(i)), -1);
  }
  struct Mover { Layer* layer; int32_t dx; int32_t dy; };
  std::vector<Mover> movers;
  for (int32_t i = 0; i < moving; ++i) {
    auto layer = AlphaLayer(int32_t(next() % (kWidth - size)), int32_t(next() % (kHeight - size)), size,
                            0x204060 * uint32_t(i + 1));
    // The steps are in -3..3 per axis and may be 0, so some movers never move along an axis.
    movers.push_back({layer.get(), int32_t(next() % 7) - 3, int32_t(next() % 7) - 3});
    screen.stack.Insert(std::move(layer), -1);
  }
  RegionList list;
  int64_t composed = 0;
  for (auto _ : state) {
    for (Mover& m : movers) {
      const Rect before = m.layer->Region();
      // A step that would leave [0, kWidth - size] is reversed before it is taken. For example, x
      // = 1854 and dx = 3 with size 64 gives 1857 > 1856, so the layer moves to 1851 instead.
      if (m.layer->x + m.dx < 0 || m.layer->x + m.dx > kWidth - size) m.dx = -m.dx;
      if (m.layer->y + m.dy < 0 || m.layer->y + m.dy > kHeight - size) m.dy = -m.dy;
      m.layer->x += m.dx;
      m.layer->y += m.dy;
      // The union of the old and new regions is queued, so both the uncovered and the newly
      // covered pixels are composed again.
      list.Add(UnionRect(before, m.layer->Region()));
    }
    composed += screen.Flush(list, merge);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["composed_px_per_frame"] = double(composed) / double(state.iterations());
  // This is the composed pixels per frame divided by 1920 * 1080 = 2073600.
  state.counters["frame_fraction"] = double(composed) / double(state.iterations()) / (double(kWidth) * kHeight);
}

void BM_HundredMovingAlphaLayers(benchmark::State& state) { RunFrames(state, 100, 0, 64, false); }
BENCHMARK(BM_HundredMovingAlphaLayers)->Unit(benchmark::kMillisecond);

void BM_HundredMovingAlphaLayersMerged(benchmark::State& state) { RunFrames(state, 100, 0, 64, true); }
BENCHMARK(BM_HundredMovingAlphaLayersMerged)->Unit(benchmark::kMillisecond);

// Only one 32-pixel layer moves, so the little composition each frame does runs over a stack of
// 1000 other layers.
void BM_ThousandStillOneMoving(benchmark::State& state) { RunFrames(state, 1, 1000, 32, false); }
BENCHMARK(BM_ThousandStillOneMoving)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tembrovia::layers

BENCHMARK_MAIN();
