// Rendering a real module, and openmpt123 rendering the same module in the same run as the
// reference. Counter "x_realtime": seconds of sound made per second of CPU.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/module/module_state.h"

namespace {

const char* kModule = "/usr/share/games/tecnoballz/musics/tecnoballz.mod";
constexpr int kSeconds = 60;

std::vector<uint8_t> ModuleBytes() {
  std::ifstream in(kModule, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_RenderModule(benchmark::State& st) {
  const std::vector<uint8_t> bytes = ModuleBytes();
  if (bytes.empty()) {
    st.SkipWithError("tecnoballz-data is not installed");
    return;
  }
  tembrovia::audio::ModuleState module;
  if (module.Build(bytes) != tembrovia::ERR_NONE) {
    st.SkipWithError("module did not load");
    return;
  }
  std::vector<int16_t> out(size_t(48000) * kSeconds * 2);
  for (auto _ : st) {
    module.Render(out.data(), size_t(48000) * kSeconds);
    benchmark::DoNotOptimize(out.data());
  }
  st.counters["x_realtime"] = benchmark::Counter(double(kSeconds) * double(st.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderModule)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The reference: openmpt123 renders the same minute to a WAV file (process start and file
// writing included, as a user would run it). Timed by the CPU time of the child processes,
// as the replayer above is by its own, so that a busy machine does not skew the comparison.
void BM_OpenMpt123Render(benchmark::State& st) {
  if (std::system("command -v openmpt123 >/dev/null 2>&1") != 0) {
    st.SkipWithError("openmpt123 is not installed");
    return;
  }
  const std::string folder = "/tmp/tembrovia-bench-module";
  const std::string command = "mkdir -p " + folder + " && cp " + kModule + " " + folder +
                              "/m.mod && cd " + folder +
                              " && openmpt123 -q --render --force --no-float --samplerate 48000"
                              " --subsong 0 --repeat -1 --end-time " + std::to_string(kSeconds) +
                              " m.mod >/dev/null 2>&1";
  auto childrenCpu = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  for (auto _ : st) {
    const double before = childrenCpu();
    if (std::system(command.c_str()) != 0) {
      st.SkipWithError("openmpt123 failed");
      return;
    }
    st.SetIterationTime(childrenCpu() - before);
  }
  std::system(("rm -rf " + folder).c_str());
  st.counters["x_realtime"] = benchmark::Counter(double(kSeconds) * double(st.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenMpt123Render)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace


