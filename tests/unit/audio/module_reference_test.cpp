// The real modules of the tecnoballz-data package against openmpt123's rendering of them:
// the song's length and the note onsets must agree.
//
// Tolerances allow for what this replayer does on purpose: hard panning with channels 2 and 3
// on the left (compared as mono, so sides do not matter), volumes capped at 63 (a 1.6 %
// level difference, far below an onset), a pitch clock about 1 % off the reference's (no
// effect on onset times), and timing on a 20 ms tick grid (the envelope windows are 20 ms).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include "audio/audio_test_support.h"
#include "audio/module/module_state.h"

namespace tembrovia::audio {
namespace {

namespace fs = std::filesystem;
using testing::PcmFile;

const fs::path kModuleFolder = "/usr/share/games/tecnoballz/musics";
constexpr int kRate = 48000;
constexpr int kWindow = 960;  // 20 ms
constexpr int kSeconds = 60;

std::vector<fs::path> RealModules() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kModuleFolder, ec)) {
    if (entry.path().extension() == ".mod") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Mean absolute level per 20 ms window of a mono signal.
std::vector<double> Envelope(const std::vector<int32_t>& mono) {
  std::vector<double> env(mono.size() / kWindow);
  for (size_t w = 0; w < env.size(); ++w) {
    double sum = 0;
    for (int i = 0; i < kWindow; ++i) sum += std::abs(mono[w * kWindow + i]);
    env[w] = sum / kWindow;
  }
  return env;
}

// Windows where the level jumps: at least twice the previous window, by 5 % of the loudest
// window or more.
std::vector<size_t> Onsets(const std::vector<double>& env) {
  const double peak = *std::max_element(env.begin(), env.end());
  std::vector<size_t> onsets;
  for (size_t w = 3; w + 1 < env.size(); ++w) {
    if (env[w] > 2.0 * env[w - 1] && env[w] - env[w - 1] > 0.05 * peak) onsets.push_back(w);
  }
  return onsets;
}

// Share of the onsets that the other envelope confirms: within one window of each, it rises
// to at least 1.3 times its level of just before (two windows earlier at the latest).
double Confirmed(const std::vector<size_t>& onsets, const std::vector<double>& other) {
  if (onsets.empty()) return 1.0;
  const double floor = 0.01 * *std::max_element(other.begin(), other.end());
  size_t hits = 0;
  for (size_t w : onsets) {
    const double before = std::max(std::min({other[w - 3], other[w - 2], other[w - 1]}), floor);
    const double after = std::max({other[w - 1], other[w], other[w + 1]});
    if (after >= 1.3 * before) ++hits;
  }
  return double(hits) / double(onsets.size());
}

double EnvelopeCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= double(n), mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (size_t i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) * (a[i] - ma);
    sbb += (b[i] - mb) * (b[i] - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// Seconds until the song first comes back to a position it played, in 1 ms steps.
double SongSeconds(std::vector<uint8_t> bytes) {
  ModuleState state;
  EXPECT_EQ(state.Build(std::move(bytes)), ERR_NONE);
  std::vector<int16_t> block(48 * 2);
  uint64_t rowsAtEnd = 0;
  for (int ms = 0; ms < 30 * 60 * 1000; ++ms) {
    state.Render(block.data(), 48);
    if (rowsAtEnd == 0 && (state.Flags() & kModuleSongEnd)) rowsAtEnd = state.RowsProcessed();
    if (rowsAtEnd != 0 && state.RowsProcessed() > rowsAtEnd) return (ms + 1) / 1000.0;
  }
  return -1;
}

double ReferenceSeconds(const fs::path& module) {
  const fs::path info = testing::TempFolder().Path().parent_path() / (module.filename().string() + ".info");
  if (!testing::Run("openmpt123 --info --subsong 0 '" + module.string() + "' > '" + info.string() + "' 2>&1")) return -1;
  const auto bytes = testing::ReadFileBytes(info);
  fs::remove(info);
  const std::string text(bytes.begin(), bytes.end());
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(Duration\.*: (\d+):(\d+)\.(\d+))"))) return -1;
  return std::stoi(m[1]) * 60 + std::stoi(m[2]) + std::stoi(m[3]) / 1000.0;
}

struct Agreement {
  size_t referenceOnsets = 0;
  double recall = 0, precision = 0, correlation = 0;
  // The tolerance: onsets confirmed both ways (when there are enough to count) and the
  // envelopes correlated.
  bool Agrees() const {
    return (referenceOnsets < 20 || (recall >= 0.85 && precision >= 0.85)) && correlation >= 0.65;
  }
};

// Our rendering of `ours` against openmpt123's of `module`, over the first minute.
Agreement Compare(const std::vector<uint8_t>& ours, const fs::path& module) {
  ModuleState state;
  EXPECT_EQ(state.Build(ours), ERR_NONE);
  std::vector<int16_t> rendered(size_t(kRate) * kSeconds * 2);
  state.Render(rendered.data(), size_t(kRate) * kSeconds);
  std::vector<int32_t> oursMono(size_t(kRate) * kSeconds);
  // The first tick comes after one tick of silence: drop those 20 ms to line the songs up.
  for (size_t i = 0; i + kWindow < oursMono.size(); ++i)
    oursMono[i] = rendered[2 * (i + kWindow)] + rendered[2 * (i + kWindow) + 1];

  testing::TempFolder folder;
  fs::copy_file(module, folder.Path() / "song.mod");
  EXPECT_TRUE(testing::Run("cd '" + folder.Path().string() +
                           "' && openmpt123 -q --render --force --no-float --samplerate 48000"
                           " --channels 1 --subsong 0 --end-time " + std::to_string(kSeconds) +
                           " --repeat -1 song.mod >/dev/null 2>&1"));
  PcmFile reference;
  EXPECT_TRUE(testing::ReadPcm16Wav(folder.Path() / "song.mod.wav", reference));
  std::vector<int32_t> refMono(reference.samples.begin(), reference.samples.end());
  refMono.resize(oursMono.size());

  const auto envOurs = Envelope(oursMono), envRef = Envelope(refMono);
  const auto onsetsOurs = Onsets(envOurs), onsetsRef = Onsets(envRef);
  Agreement a;
  a.referenceOnsets = onsetsRef.size();
  a.recall = Confirmed(onsetsRef, envOurs);
  a.precision = Confirmed(onsetsOurs, envRef);
  a.correlation = EnvelopeCorrelation(envOurs, envRef);
  std::printf("%s: onsets ref %zu ours %zu recall %.3f precision %.3f envelope r %.3f\n",
              module.filename().c_str(), onsetsRef.size(), onsetsOurs.size(), a.recall, a.precision,
              a.correlation);
  return a;
}

bool IsFourChannelModule(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 1084 && std::string(bytes.begin() + 1080, bytes.begin() + 1084) == "M.K.";
}

class RealModuleTest : public ::testing::TestWithParam<fs::path> {};

TEST_P(RealModuleTest, AgreesWithTheReferenceReplayer) {
  const fs::path module = GetParam();
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(module);
  ASSERT_FALSE(bytes.empty());
  if (!IsFourChannelModule(bytes)) {
    // Not every file of the package is a four-channel "M.K." module.
    ModuleState state;
    EXPECT_EQ(state.Build(bytes), ERR_NOTPROTRACKER);
    return;
  }
  if (!testing::ToolAvailable("openmpt123")) GTEST_SKIP() << "openmpt123 is not installed";
  // A handful of onsets says little (one miss in six is 17 %); such songs are judged by their
  // envelope and length.
  const Agreement a = Compare(bytes, module);
  EXPECT_TRUE(a.Agrees()) << "recall " << a.recall << " precision " << a.precision << " r " << a.correlation;

  const double oursSeconds = SongSeconds(bytes), refSeconds = ReferenceSeconds(module);
  ASSERT_GT(refSeconds, 0);
  std::printf("%s: song %.3f s, reference %.3f s\n", module.filename().c_str(), oursSeconds, refSeconds);
  EXPECT_NEAR(oursSeconds, refSeconds, 0.03 + refSeconds * 0.002);
}

// The comparison is sharp enough to catch a replayer that gets one effect wrong: here every
// pattern-break (D) and set-speed (F) command is dropped from our copy of the song. (Dropping
// the set-volume commands lowers the envelope correlation from 0.975 to 0.86 only: above the
// tolerance that songs of steady sound need.)
TEST(RealModuleCheck, CatchesAWrongEffect) {
  const fs::path module = kModuleFolder / "tecnoballz.mod";
  std::vector<uint8_t> bytes = testing::ReadFileBytes(module);
  if (!IsFourChannelModule(bytes) || !testing::ToolAvailable("openmpt123")) GTEST_SKIP();
  ASSERT_TRUE(Compare(bytes, module).Agrees());
  const size_t patterns = size_t(*std::max_element(bytes.begin() + 952, bytes.begin() + 1080)) + 1;
  for (const uint8_t effect : {0x0D, 0x0F}) {
    std::vector<uint8_t> broken = bytes;
    for (size_t note = 0; note < patterns * 256; ++note) {
      uint8_t& c = broken[1084 + note * 4 + 2];
      if ((c & 0x0F) == effect) c = uint8_t((c & 0xF0) | 0x08);  // effect 8 does nothing
    }
    EXPECT_FALSE(Compare(broken, module).Agrees()) << "effect " << int(effect);
  }
}

INSTANTIATE_TEST_SUITE_P(Tecnoballz, RealModuleTest, ::testing::ValuesIn(RealModules()),
                         [](const auto& info) {
                           std::string name = info.param.stem().string();
                           for (char& c : name) if (!std::isalnum(uint8_t(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace tembrovia::audio
