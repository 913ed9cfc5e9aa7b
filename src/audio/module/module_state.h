// The replayer of four-channel "M.K." modules: one ModuleState holds the parsed song, the
// channel and timing state, and the module's bytes (sample data is read from them and the
// invert-loop effect writes into them, so a reset keeps those changes).
//
// Rendering is done at twice the output rate and averaged down; channels are hard panned
// (1 and 4 right, 2 and 3 left) and volumes never exceed 63.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/error_codes.h"

namespace tembrovia::audio {

constexpr int kModuleSamples = 31;
constexpr int kModuleChannels = 4;
constexpr int kModuleRows = 64;
constexpr size_t kModuleHeaderSize = 1084;
constexpr size_t kModulePatternSize = 1024;
constexpr int kModuleOutputRate = 48000;
constexpr int kMinPeriod = 113;
constexpr int kMaxPeriod = 856;

struct ModuleNote {
  int32_t period = 0;
  int32_t sample = 0;
  uint8_t effect = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t d = 0;
};

// Offsets, lengths and loop bounds in 18.14 fixed point (bytes times 16384).
struct ModuleSample {
  size_t dataOffset = 0;  // into ModuleState::bytes
  uint32_t length = 0;
  uint32_t loopStart = 0;
  uint32_t loopLength = 0;
  uint32_t loopEnd = 0;
  uint8_t finetune = 0;  // 0..15, the row of the period table
  uint8_t volume = 0;    // 0..63
  bool Looped() const { return loopLength > (2u << 14); }
};

struct ModuleChannel {
  int sample = 0;         // 1..31, 0 none
  int pendingSample = 0;  // taken over at the next loop wrap
  bool active = false;
  int period = 0;      // played this tick
  int basePeriod = 0;  // the note's period as slides leave it
  int portaTarget = 0;
  int portaSpeed = 0;
  int slide = 0;
  int volume = 0;
  int tickVolume = 0;
  uint8_t finetune = 0;
  uint32_t position = 0;  // 18.14
  uint32_t step = 0;      // 18.14
  ModuleNote note;        // the row's note, for the per-tick effects
  int arpeggio = 0;
  int vibratoSpeed = 0, vibratoDepth = 0, vibratoPos = 0, vibratoWave = 0;
  int tremoloSpeed = 0, tremoloDepth = 0, tremoloPos = 0, tremoloWave = 0;
  int volumeSlide = 0;
  int retrigger = 0, retriggerCounter = 0;
  int noteDelay = 0;
  int cutCounter = 0;
  uint32_t offsetMemory = 0;  // bytes
  int loopRow = 0, loopCounter = 0;
  int delayedPeriod = 0;  // the note an EDy starts later
  int glissandoInvert = 0;  // glissando when non-zero, invert loop (speed * 16) from 16
  uint32_t invertAccumulator = 0;
  uint32_t invertPosition = 0;  // bytes into the loop
  uint8_t pan = 0;              // 255 left, 0 right
};

struct ModuleFilterState {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

enum ModuleFlags : uint32_t {
  kModuleFilterControl = 1,
  kModuleSongEnd = 2,
};

class ModuleState {
 public:
  // Parses the module: ERR_NOTPROTRACKER when the marker is missing or the file is too short
  // for its patterns.
  ErrorCode Build(std::vector<uint8_t> bytes, int outputRate = kModuleOutputRate);
  // Back to position 0, row 0, speed 6, tempo 125, from the same (possibly changed) bytes.
  void Reset();
  // n frames of 16-bit signed stereo, left first.
  void Render(int16_t* out, size_t frames);
  // The next render continues at row 0 of `position`; false when it is not a song position.
  bool RequestPosition(int position);
  int SongPosition() const { return songPosition_.load(std::memory_order_relaxed); }
  int PatternRow() const { return patternRow_.load(std::memory_order_relaxed); }

  // Read-only views for tests and diagnostics.
  const std::string& Name() const { return name_; }
  int PatternCount() const { return patternCount_; }
  int SongLength() const { return songLength_; }
  int Speed() const { return speed_; }
  int Tempo() const { return tempo_; }
  int SongLoops() const { return songLoops_; }
  uint32_t Flags() const { return flags_; }
  bool FilterOn() const { return filterOn_; }
  uint64_t RowsProcessed() const { return rowsProcessed_; }
  const ModuleSample& Sample(int number) const { return samples_[number - 1]; }
  const ModuleChannel& Channel(int index) const { return channels_[index]; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  ErrorCode Parse();
  void Tick();
  void ProcessRow();
  void StartRowNote(ModuleChannel& ch, const ModuleNote& note);
  void RowEffect(ModuleChannel& ch, const ModuleNote& note);
  void ExtendedRowEffect(ModuleChannel& ch, const ModuleNote& note);
  void TickEffects(ModuleChannel& ch, bool rowTick);
  void TriggerNote(ModuleChannel& ch);
  void UpdateStep(ModuleChannel& ch);
  void InvertLoop(ModuleChannel& ch);
  void AdvanceSong();
  void MixInternal(int32_t& left, int32_t& right);
  const ModuleNote& NoteAt(int position, int row, int channel) const;

  std::vector<uint8_t> bytes_;
  std::vector<ModuleNote> patterns_;
  std::string name_;
  int patternCount_ = 0;
  int songLength_ = 1;
  std::array<uint8_t, 128> order_{};
  std::array<ModuleSample, kModuleSamples> samples_{};
  std::array<ModuleChannel, kModuleChannels> channels_{};

  std::atomic<int> songPosition_{0};
  std::atomic<int> patternRow_{0};
  int speed_ = 6;
  int tempo_ = 125;
  int samplesPerTick_ = 1920;
  int tickCounter_ = 0;
  int patternDelay_ = 0;
  int songLoops_ = 0;
  uint32_t flags_ = kModuleFilterControl;
  bool filterOn_ = false;
  float c0_ = 0, c1_ = 0;
  ModuleFilterState filterLeft_{}, filterRight_{};  // two cascaded stages per side
  int masterVolume_ = 256;
  int internalRate_ = 96000;
  int sampleCounter_ = 0;
  uint64_t rowsProcessed_ = 0;

  // Row-end requests collected while a row is processed.
  bool jump_ = false, brk_ = false, loopJump_ = false;
  int jumpPosition_ = 0, breakRow_ = 0;

  std::atomic<bool> requestPending_{false};
  std::atomic<int> requestPosition_{0};
};

}  // namespace tembrovia::audio
