// Parsing an "M.K." module into a ModuleState; every size and offset is checked against the
// bytes at hand.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/module/module_state.h"

namespace tembrovia::audio {

namespace {

constexpr size_t kSampleHeaderOffset = 20;
constexpr size_t kSampleHeaderSize = 30;
constexpr size_t kSongLengthOffset = 950;
constexpr size_t kOrderOffset = 952;
constexpr size_t kMarkerOffset = 1080;
constexpr uint32_t kFixed = 16384;

uint32_t Word(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }

}  // namespace

ErrorCode ModuleState::Build(std::vector<uint8_t> bytes, int outputRate) {
  bytes_ = std::move(bytes);
  internalRate_ = (outputRate > 0 ? outputRate : kModuleOutputRate) * 2;
  return Parse();
}

void ModuleState::Reset() { Parse(); }

ErrorCode ModuleState::Parse() {
  const uint8_t* b = bytes_.data();
  const size_t size = bytes_.size();
  if (size < kModuleHeaderSize || std::memcmp(b + kMarkerOffset, "M.K.", 4) != 0)
    return ERR_NOTPROTRACKER;

  std::memcpy(order_.data(), b + kOrderOffset, order_.size());
  patternCount_ = *std::max_element(order_.begin(), order_.end()) + 1;
  const uint64_t patternBytes = uint64_t(patternCount_) * kModulePatternSize;
  if (size < kModuleHeaderSize + patternBytes) return ERR_NOTPROTRACKER;

  name_.assign(reinterpret_cast<const char*>(b), 20);
  name_.resize(std::strlen(name_.c_str()));
  // A song length of 0 or beyond the order table would leave nothing (or garbage) to play.
  songLength_ = std::clamp<int>(b[kSongLengthOffset], 1, 128);

  patterns_.assign(size_t(patternCount_) * kModuleRows * kModuleChannels, ModuleNote{});
  const uint8_t* p = b + kModuleHeaderSize;
  for (ModuleNote& note : patterns_) {
    note.period = int32_t((p[0] & 0x0F) << 8 | p[1]);
    note.sample = int32_t((p[0] & 0xF0) | (p[2] >> 4));
    note.effect = p[2] & 0x0F;
    note.d = p[3];
    note.x = p[3] >> 4;
    note.y = p[3] & 0x0F;
    p += 4;
  }

  size_t dataOffset = kModuleHeaderSize + size_t(patternBytes);
  for (int i = 0; i < kModuleSamples; ++i) {
    const uint8_t* h = b + kSampleHeaderOffset + size_t(i) * kSampleHeaderSize;
    ModuleSample& s = samples_[i];
    uint32_t length = Word(h + 22) * 2;
    const uint32_t available = uint32_t(size - dataOffset);
    length = std::min(length, available);
    s.dataOffset = dataOffset;
    s.length = length * kFixed;
    s.finetune = h[24] & 0x0F;
    s.volume = uint8_t(std::min<int>(h[25], 63));
    // The loop must lie inside the sample; what sticks out is cut off, and a loop that
    // starts past the end is no loop.
    uint32_t loopStart = Word(h + 26) * 2;
    uint32_t loopLength = Word(h + 28) * 2;
    if (loopStart >= length) {
      loopStart = 0;
      loopLength = 0;
    }
    loopLength = std::min(loopLength, length - loopStart);
    s.loopStart = loopStart * kFixed;
    s.loopLength = loopLength * kFixed;
    s.loopEnd = (loopStart + loopLength) * kFixed;
    dataOffset += length;
  }

  // Filter coefficients, in single precision as the mixer uses them.
  const float a = std::atan(float(4000.0 * std::numbers::pi / 48000.0));
  c1_ = (1.0f - a) / (1.0f + a);
  c0_ = (1.0f - c1_) / 2.0f;

  channels_ = {};
  for (int c = 0; c < kModuleChannels; ++c) channels_[c].pan = (c == 1 || c == 2) ? 255 : 0;
  songPosition_ = 0;
  patternRow_ = 0;
  speed_ = 6;
  tempo_ = 125;
  samplesPerTick_ = internalRate_ / 50;
  tickCounter_ = 0;
  patternDelay_ = 0;
  songLoops_ = 0;
  flags_ = kModuleFilterControl;
  filterOn_ = false;
  filterLeft_ = {};
  filterRight_ = {};
  masterVolume_ = 256;
  sampleCounter_ = 0;
  rowsProcessed_ = 0;
  jump_ = brk_ = loopJump_ = false;
  requestPending_ = false;
  return ERR_NONE;
}

}  // namespace tembrovia::audio
