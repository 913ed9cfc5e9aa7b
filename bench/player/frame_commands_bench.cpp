// Full-frame graphics commands through the player, as a script calls them: a headless run
// set up as the driver sets it up (the libraries started, display 1 made by the preload as a
// 1920 x 1080 borderless display and opened), each command called from an assembled chunk
// through the VM, its pixels drawn, shown and copied to the headless window.
//
// Every iteration times a block of commands and, next to it, blocks of memsets and memcpys of
// the same bytes (1920 * 1080 * 4), all in CPU time of this thread, so that the ratios compare
// figures of the same moment on a shared machine. Counters: ms (the command per frame),
// memset_ms, memcpy_ms (each per frame), x_memset and x_memcpy (the command over each). The
// manual time is the command's per frame. Run on one core: taskset -c 0 bench_frame_commands
// (and compare ratios of one run; repeat and take medians on a busy machine).
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/config/player_config.h"
#include "app/container/applet_records.h"
#include "app/run/preload_objects.h"
#include "app/run/script_session.h"
#include "asm/assembler.h"
#include "asm/player_constants.h"
#include "lib/core/registration.h"
#include "platform/headless/headless_window_system.h"
#include "platform/platform_windows.h"

namespace tembrovia {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 4;
// Commands, memsets and memcpys are timed in blocks of this many, one block of each per
// iteration, so that each runs as in a loop of its own.
constexpr int kBlock = 16;
// Blocks per run: some 700 frames of each command; FRAME_BENCH_BLOCKS=n asks for n (a
// profile under callgrind needs only a few).
int Blocks() {
  const char* blocks = std::getenv("FRAME_BENCH_BLOCKS");
  return blocks && std::atoi(blocks) > 0 ? std::atoi(blocks) : 40;
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A headless player run up to the point where the script starts: display 1 open.
class PlayerRun {
 public:
  PlayerRun() {
    setenv("TEMBROVIA_HEADLESS", "1", 1);
    session_ = ScriptSession::Create();
    if (!session_) return;
    VMState* state = session_->state();
    if (StartLibraries(state, &display_, &config_) != ERR_NONE) return;
    AppletObject record = DefaultDisplayRecord();
    record.width = kWidth;
    record.height = kHeight;
    record.flags |= kDisplayBorderless;
    AppletRecords records;
    records.objects.push_back(record);
    StartupOutput output;
    output.SetQuiet(true);
    ready_ = PreloadObjects(state, records, display_, true, "bench", output).error == ERR_NONE;
  }
  ~PlayerRun() {
    session_.reset();
    StopPlatformWindows();
  }
  PlayerRun(const PlayerRun&) = delete;
  PlayerRun& operator=(const PlayerRun&) = delete;

  bool ready() const { return ready_; }
  VMState* state() const { return session_->state(); }

  // The assembled text as a function kept in the registry; kNoRef when it does not load.
  int Load(const std::string& text) {
    AssemblyOptions options;
    options.sourceName = "@bench.vxs";
    options.resolveConstant = ResolvePlayerConstant;
    const AssemblyResult chunk = Assemble(text, options);
    if (!chunk.ok() ||
        LoadBuffer(state(), chunk.chunk.data(), chunk.chunk.size(), "=bench") != ERR_NONE) {
      return kNoRef;
    }
    return RegistryRef(state());
  }

  ErrorCode Call(int ref) {
    PushRegistryRef(state(), ref);
    const ErrorCode error = ProtectedCall(state(), 0, 0);
    SetTop(state(), 0);
    return error;
  }

  // The pixel the window of display 1 shows at (x, y); false when there is none.
  bool ShownPixel(int32_t x, int32_t y, uint32_t& pixel) {
    auto* windows = dynamic_cast<HeadlessWindowSystem*>(StartedPlatformWindows());
    if (!windows) return false;
    for (WindowHandle window : windows->Windows()) {
      HeadlessWindowSystem::ClientPicture picture;
      if (!windows->GetClientPicture(window, picture) || picture.width != kWidth ||
          picture.height != kHeight) {
        continue;
      }
      pixel = picture.pixels[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF;
      return true;
    }
    return false;
  }

 private:
  DisplayConfig display_;
  PlayerConfig config_;
  std::unique_ptr<ScriptSession> session_;
  bool ready_ = false;
};

std::string CommandChunk(const std::string& call) {
  return ".function main\n  " + call + "\n  return r0, 1\n.end\n";
}

// The colour a display shows after `times` boxes of white at opacity 127 over black.
uint32_t WhiteBlendedOnBlack(int64_t times) {
  int32_t channel = 0;
  for (int64_t i = 0; i < times; ++i) channel += ((255 - channel) * 127) >> 8;
  return static_cast<uint32_t>(channel) * 0x010101u;
}

// Runs `setup` once, then `command` per iteration, timed against memset and memcpy; the
// window must then show expected(iterations) at its centre.
void RunFrameCommand(benchmark::State& st, const char* setup, const char* command,
                     uint32_t (*expected)(int64_t)) {
  PlayerRun run;
  if (!run.ready()) {
    st.SkipWithError("the player's display did not open");
    return;
  }
  if (setup && run.Call(run.Load(CommandChunk(setup))) != ERR_NONE) {
    st.SkipWithError("the set-up command failed");
    return;
  }
  const int ref = run.Load(CommandChunk(command));
  if (ref == kNoRef) {
    st.SkipWithError("the command's chunk does not assemble");
    return;
  }
  std::vector<uint8_t> from(kFrameBytes, 0x5A), to(kFrameBytes);
  double commandSeconds = 0, memsetSeconds = 0, memcpySeconds = 0;
  int64_t commands = 0;
  for (auto _ : st) {
    // One frame untimed, to find the pictures where a loop of frames has them.
    ErrorCode failed = run.Call(ref);
    double start = ThreadSeconds();
    for (int i = 0; i < kBlock; ++i) failed = failed ? failed : run.Call(ref);
    const double block = ThreadSeconds() - start;
    if (failed) {
      st.SkipWithError(("the command failed with error " + std::to_string(failed)).c_str());
      return;
    }
    commandSeconds += block;
    st.SetIterationTime(block / kBlock);
    start = ThreadSeconds();
    for (int i = 0; i < kBlock; ++i) {
      std::memset(to.data(), i, kFrameBytes);
      benchmark::ClobberMemory();
    }
    memsetSeconds += ThreadSeconds() - start;
    start = ThreadSeconds();
    for (int i = 0; i < kBlock; ++i) {
      std::memcpy(to.data(), from.data(), kFrameBytes);
      benchmark::ClobberMemory();
    }
    memcpySeconds += ThreadSeconds() - start;
    commands += 1 + kBlock;
  }
  uint32_t shown = 0;
  const uint32_t wanted = expected(commands);
  if (!run.ShownPixel(kWidth / 2, kHeight / 2, shown) || shown != wanted) {
    st.SkipWithError(("the window shows " + std::to_string(shown) + " instead of " +
                      std::to_string(wanted)).c_str());
    return;
  }
  const double n = static_cast<double>(st.iterations() * kBlock);
  st.counters["ms"] = commandSeconds / n * 1e3;
  st.counters["memset_ms"] = memsetSeconds / n * 1e3;
  st.counters["memcpy_ms"] = memcpySeconds / n * 1e3;
  st.counters["x_memset"] = commandSeconds / memsetSeconds;
  st.counters["x_memcpy"] = commandSeconds / memcpySeconds;
  st.SetBytesProcessed(st.iterations() * static_cast<int64_t>(kFrameBytes));
}

void BM_BoxOpaque(benchmark::State& st) {
  RunFrameCommand(st, "call SetFillStyle, #FILLCOLOR", "call Box, 0, 0, 1920, 1080, 0x336699",
                  [](int64_t) { return 0x336699u; });
}
BENCHMARK(BM_BoxOpaque)
    ->UseManualTime()
    ->Iterations(Blocks())
    ->Unit(benchmark::kMillisecond);

// An opaque brush of the display's size, without mask or alpha channel.
void BM_DisplayBrushOpaque(benchmark::State& st) {
  RunFrameCommand(st, "call CreateBrush, 1, 1920, 1080, 0x996633", "call DisplayBrush, 1, 0, 0",
                  [](int64_t) { return 0x996633u; });
}
BENCHMARK(BM_DisplayBrushOpaque)
    ->UseManualTime()
    ->Iterations(Blocks())
    ->Unit(benchmark::kMillisecond);

// Transparency 0x80 (opacity 127): white blended over the black display, again and again.
void BM_BoxHalfTransparent(benchmark::State& st) {
  RunFrameCommand(st, "call SetFillStyle, #FILLCOLOR", "call Box, 0, 0, 1920, 1080, 0x80FFFFFF",
                  WhiteBlendedOnBlack);
}
BENCHMARK(BM_BoxHalfTransparent)
    ->UseManualTime()
    ->Iterations(Blocks())
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tembrovia

BENCHMARK_MAIN();
