// A full-frame refresh of a 1920 x 1080 display through SafeBlt on the headless window
// system (the picture drawn into the display, then copied to its window), against a plain
// memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "gfx/bitmap/blit.h"
#include "gfx/display/display_system.h"
#include "platform/headless/headless_window_system.h"

namespace tembrovia::gfx {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0x123456);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size()) * 4);
}
BENCHMARK(BM_MemcpyFrame);

void BM_SafeBltFullFrameRefresh(benchmark::State& state) {
  HeadlessWindowSystem windows;
  DisplaySystem system(windows);
  Display display;
  display.width = kWidth;
  display.height = kHeight;
  display.flags = kFlagBorderless;
  if (system.MakeOwnBgPic(display) != ERR_NONE) {
    state.SkipWithError("no display picture");
    return;
  }
  system.Add(display);
  if (system.Open(display, true) != ERR_NONE) {
    state.SkipWithError("the display does not open");
    return;
  }
  std::unique_ptr<PixelBuffer> frame;
  CreatePixelBuffer(kWidth, kHeight, frame);
  FillRectangle(*frame, 0, 0, kWidth, kHeight, 0x336699);
  for (auto _ : state) {
    system.SafeBlt(&display, {frame.get()}, 0, 0, nullptr, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
  system.Remove(display);
}
BENCHMARK(BM_SafeBltFullFrameRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia::gfx

BENCHMARK_MAIN();
