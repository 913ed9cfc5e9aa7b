// Rows, ticks and effects of the module replayer.
#include <algorithm>

#include "audio/module/module_state.h"
#include "audio/module/module_tables.h"

namespace tembrovia::audio {

namespace {

// Sample positions and lengths are bytes times 16384, so position >> 14 is the byte index.
constexpr uint32_t kFixed = 16384;
constexpr uint32_t kPitchConstant = 1172874197u;

int ClampPeriod(int period) { return std::clamp(period, kMinPeriod, kMaxPeriod); }
int ClampVolume(int volume) { return std::clamp(volume, 0, 63); }

// A note period that is not in row 0 takes the nearest column.
int NoteColumn(int period) {
  int best = 0;
  for (int col = 1; col < kPeriodColumns; ++col) {
    if (std::abs(kPeriodTable[0][col] - period) < std::abs(kPeriodTable[0][best] - period))
      best = col;
  }
  return best;
}

// The first column of the finetune row whose period is not greater than `period`; the last
// column for a period below the whole row.
int RowColumn(int period, int finetune) {
  const auto& row = kPeriodTable[finetune];
  for (int col = 0; col < kPeriodColumns; ++col) {
    if (row[col] <= period) return col;
  }
  return kPeriodColumns - 1;
}

// pos runs 0..63: the low five bits index the shape (table for 0, 255 for 2, index*8 otherwise)
// and the second half is negated; pos 40 with the ramp gives index 8, value 64, returned as -64.
int Waveform(int wave, int pos) {
  const int index = pos & 31;
  int value;
  switch (wave & 3) {
    case 0: value = kVibratoTable[index]; break;
    case 2: value = 255; break;
    default: value = index * 8; break;
  }
  return pos >= 32 ? -value : value;
}

}  // namespace

// Notes are stored pattern by pattern, then row, then channel: pattern 2, row 5, channel 3 is
// entry (2*64+5)*4+3 = 535.
const ModuleNote& ModuleState::NoteAt(int position, int row, int channel) const {
  const size_t pattern = order_[size_t(position)];
  return patterns_[(pattern * kModuleRows + size_t(row)) * kModuleChannels + size_t(channel)];
}

void ModuleState::UpdateStep(ModuleChannel& ch) {
  // The step is the 18.14 advance per internal frame: at 96000 Hz the divisor for period 428 is
  // 428*1920 = 821760, giving step 1427; period 0 gives step 0, so the channel stands still.
  const uint32_t divisor = uint32_t(ch.period) * uint32_t(internalRate_ / 50);
  ch.step = (ch.period > 0 && divisor > 0) ? kPitchConstant / divisor : 0;
}

void ModuleState::TriggerNote(ModuleChannel& ch) {
  ch.position = 0;
  // Only a sample numbered 1..31 with a non-zero length plays; otherwise the channel stays silent
  // until the next trigger.
  ch.active = ch.sample >= 1 && ch.sample <= kModuleSamples && samples_[ch.sample - 1].length > 0;
  ch.period = ch.basePeriod;
  UpdateStep(ch);
}

void ModuleState::Tick() {
  bool rowTick = false;
  // A row is read on the first tick and the counter is set to speed, so at speed 6 one row lasts
  // six ticks and only the first has rowTick set.
  if (tickCounter_ == 0) {
    ProcessRow();
    tickCounter_ = speed_;
    rowTick = true;
  }
  --tickCounter_;
  for (ModuleChannel& ch : channels_) TickEffects(ch, rowTick);
}

void ModuleState::ProcessRow() {
  // During a pattern delay no notes are read and the song does not advance, so each channel keeps
  // its row's note and effects for another row's worth of ticks.
  if (patternDelay_ > 0) {
    --patternDelay_;
    return;
  }
  jump_ = brk_ = loopJump_ = false;
  const int position = songPosition_.load(std::memory_order_relaxed);
  const int row = patternRow_.load(std::memory_order_relaxed);
  for (int c = 0; c < kModuleChannels; ++c) StartRowNote(channels_[c], NoteAt(position, row, c));
  ++rowsProcessed_;
  AdvanceSong();
}

void ModuleState::StartRowNote(ModuleChannel& ch, const ModuleNote& note) {
  ch.note = note;
  ch.slide = 0;
  ch.volumeSlide = 0;
  ch.retrigger = ch.retriggerCounter = 0;
  ch.cutCounter = 0;
  ch.noteDelay = 0;

  const bool porta = note.effect == 3 || note.effect == 5;
  const bool delayed = note.effect == 14 && note.x == 13 && note.y > 0;
  const bool starts = note.period != 0 && !porta;
  // Sample numbers above 31 name nothing and are ignored.
  if (note.sample >= 1 && note.sample <= kModuleSamples) {
    ch.volume = samples_[note.sample - 1].volume;
    // A sample number given while the channel plays, with no new note, is kept pending and taken
    // at the next loop wrap or the next plain note.
    if (starts || !ch.active) {
      ch.sample = note.sample;
      ch.pendingSample = 0;
      ch.finetune = samples_[note.sample - 1].finetune;
    } else {
      ch.pendingSample = note.sample;
    }
  }
  ch.tickVolume = ch.volume;

  if (note.period != 0) {
    if (note.effect == 14 && note.x == 5) ch.finetune = note.y;
    // The note's period is snapped to the nearest row-0 column, then read from the channel's
    // finetune row.
    const int converted = kPeriodTable[ch.finetune][NoteColumn(note.period)];
    if (porta) {
      ch.portaTarget = converted;
    } else {
      if (ch.pendingSample != 0) {
        ch.sample = ch.pendingSample;
        ch.pendingSample = 0;
      }
      if (delayed) {
        ch.delayedPeriod = converted;
        ch.noteDelay = note.y;
      } else {
        ch.basePeriod = converted;
        TriggerNote(ch);
      }
    }
  }
  ch.period = ch.basePeriod;
  RowEffect(ch, note);
}

void ModuleState::RowEffect(ModuleChannel& ch, const ModuleNote& note) {
  switch (note.effect) {
    case 1: ch.slide = -note.d; break;
    case 2: ch.slide = note.d; break;
    case 3:
      if (note.d) ch.portaSpeed = note.d;
      break;
    case 4:
      if (note.x) ch.vibratoSpeed = note.x;
      if (note.y) ch.vibratoDepth = note.y;
      break;
    case 5:
    case 6:
    // A non-zero x slides up by x each tick, else down by y: d 0x04 gives -4.
    case 10: ch.volumeSlide = note.x ? note.x : -int(note.y); break;
    case 7:
      if (note.x) ch.tremoloSpeed = note.x;
      if (note.y) ch.tremoloDepth = note.y * 2;
      break;
    case 9:
      if (note.period != 0 && ch.active) {
        // An offset of 0 reuses the last one; d 0x10 means 4096 bytes into the sample.
        if (note.d) ch.offsetMemory = uint32_t(note.d) * 256;
        const uint64_t offset = uint64_t(ch.offsetMemory) * kFixed;
        const ModuleSample& s = samples_[ch.sample - 1];
        // An offset past the end starts a looped sample at its loop and silences the rest.
        if (offset < s.length) ch.position = uint32_t(offset);
        else if (s.Looped()) ch.position = s.loopStart;
        else ch.active = false;
      }
      break;
    case 11:
      jump_ = true;
      jumpPosition_ = note.d;
      break;
    case 12:
      ch.volume = ClampVolume(note.d);
      ch.tickVolume = ch.volume;
      break;
    case 13: {
      // The break row is written in decimal digits: d 0x32 gives row 32, and 0x70 gives 70, past
      // the last row, so row 0.
      const int row = note.x * 10 + note.y;
      brk_ = true;
      breakRow_ = row >= kModuleRows ? 0 : row;
      break;
    }
    case 14: ExtendedRowEffect(ch, note); break;
    case 15:
      if (note.d == 0) {
        flags_ |= kModuleSongEnd;
      } else if (note.d < 32) {
        speed_ = note.d;
      } else {
        tempo_ = note.d;
        // At 96000 Hz, tempo 125 gives 96000*60/3000 = 1920 internal frames per tick, the same as
        // the starting internalRate/50.
        samplesPerTick_ = internalRate_ * 60 / (tempo_ * 24);
      }
      break;
    default: break;
  }
}

void ModuleState::ExtendedRowEffect(ModuleChannel& ch, const ModuleNote& note) {
  switch (note.x) {
    case 0:
      if (flags_ & kModuleFilterControl) filterOn_ = (note.y & 1) == 0;
      break;
    case 1:
      ch.basePeriod = ClampPeriod(ch.basePeriod - note.y);
      ch.period = ch.basePeriod;
      break;
    case 2:
      ch.basePeriod = ClampPeriod(ch.basePeriod + note.y);
      ch.period = ch.basePeriod;
      break;
    case 3: ch.glissandoInvert = note.y; break;
    case 4: ch.vibratoWave = note.y & 3; break;
    case 6:
      if (note.y == 0) {
        ch.loopRow = patternRow_.load(std::memory_order_relaxed);
      } else if (ch.loopCounter == 0) {
        ch.loopCounter = note.y;
        loopJump_ = true;
        breakRow_ = ch.loopRow;
      } else if (--ch.loopCounter > 0) {
        loopJump_ = true;
        breakRow_ = ch.loopRow;
      }
      break;
    case 7: ch.tremoloWave = note.y & 3; break;
    case 9:
      ch.retrigger = note.y;
      ch.retriggerCounter = note.y;
      break;
    case 10: ch.volume = ClampVolume(ch.volume + note.y); ch.tickVolume = ch.volume; break;
    case 11: ch.volume = ClampVolume(ch.volume - note.y); ch.tickVolume = ch.volume; break;
    case 12:
      if (note.y == 0) ch.volume = ch.tickVolume = 0;
      else ch.cutCounter = note.y;
      break;
    case 14: patternDelay_ = note.y; break;
    case 15:
      ch.glissandoInvert = note.y * 16;
      InvertLoop(ch);
      break;
    default: break;  // 5 is applied with the note, 8 does nothing, 13 with the note
  }
}

void ModuleState::TickEffects(ModuleChannel& ch, bool rowTick) {
  const ModuleNote& note = ch.note;
  // Period and volume restart from their base values each tick, so vibrato, arpeggio and tremolo
  // offsets last one tick.
  ch.period = ch.basePeriod;
  ch.tickVolume = ch.volume;
  const bool glissando = ch.glissandoInvert != 0;
  auto glide = [&](int period) {
    // With glissando on, a slid period is played as the first finetune-row period not above it.
    return glissando ? kPeriodTable[ch.finetune][RowColumn(period, ch.finetune)] : period;
  };
  auto vibrato = [&] {
    // With the ramp at pos 8 (value 64) and depth 4 the offset is 256 >> 7 = 2.
    const int delta = (Waveform(ch.vibratoWave, ch.vibratoPos) * ch.vibratoDepth) >> 7;
    ch.period = ClampPeriod(ch.basePeriod + delta);
    ch.vibratoPos = (ch.vibratoPos + ch.vibratoSpeed) & 63;
  };
  auto portamento = [&] {
    if (ch.portaTarget == 0) return;
    if (ch.basePeriod < ch.portaTarget)
      ch.basePeriod = std::min(ch.basePeriod + ch.portaSpeed, ch.portaTarget);
    else
      ch.basePeriod = std::max(ch.basePeriod - ch.portaSpeed, ch.portaTarget);
    ch.basePeriod = ClampPeriod(ch.basePeriod);
    ch.period = glide(ch.basePeriod);
  };
  auto volumeSlide = [&] {
    ch.volume = ClampVolume(ch.volume + ch.volumeSlide);
    ch.tickVolume = ch.volume;
  };

  switch (note.effect) {
    case 0:
      if (note.d) {
        const int offsets[3] = {0, note.x, note.y};
        // The counter has already been decremented and counts down, so at speed 6 the ticks play
        // offsets y, x, base, y, x, base.
        const int offset = offsets[tickCounter_ % 3];
        if (offset) {
          const int col = std::min(RowColumn(ch.basePeriod, ch.finetune) + offset, kPeriodColumns - 1);
          ch.period = kPeriodTable[ch.finetune][col];
        }
      }
      break;
    case 1:
    case 2:
      if (!rowTick) {
        ch.basePeriod = ClampPeriod(ch.basePeriod + ch.slide);
        ch.period = glide(ch.basePeriod);
      }
      break;
    case 3: if (!rowTick) portamento(); break;
    case 4: if (!rowTick) vibrato(); break;
    case 5:
      if (!rowTick) { portamento(); volumeSlide(); }
      break;
    case 6:
      if (!rowTick) { vibrato(); volumeSlide(); }
      break;
    case 7:
      if (!rowTick) {
        const int delta = (Waveform(ch.tremoloWave, ch.tremoloPos) * ch.tremoloDepth) >> 8;
        ch.tickVolume = ClampVolume(ch.volume + delta);
        ch.tremoloPos = (ch.tremoloPos + ch.tremoloSpeed) & 63;
      }
      break;
    case 10: if (!rowTick) volumeSlide(); break;
    default: break;
  }

  if (!rowTick) {
    // E9y restarts the sample every y ticks after the row tick: E93 restarts on the third.
    if (ch.retrigger > 0 && --ch.retriggerCounter <= 0) {
      ch.retriggerCounter = ch.retrigger;
      ch.position = 0;
      ch.active = ch.sample >= 1 && samples_[ch.sample - 1].length > 0;
    }
    if (ch.cutCounter > 0 && --ch.cutCounter == 0) ch.volume = ch.tickVolume = 0;
    // EDy starts the stored note after y non-row ticks; StartRowNote sets a delay only for y above
    // 0.
    if (ch.noteDelay > 0 && --ch.noteDelay == 0) {
      ch.basePeriod = ch.delayedPeriod;
      TriggerNote(ch);
    }
    InvertLoop(ch);
  }
  UpdateStep(ch);
}

void ModuleState::InvertLoop(ModuleChannel& ch) {
  if (ch.glissandoInvert < 16 || ch.sample < 1 || ch.sample > kModuleSamples) return;
  const ModuleSample& s = samples_[ch.sample - 1];
  if (!s.Looped()) return;
  const uint32_t before = ch.invertAccumulator;
  // Each tick adds the table entry for the speed; whenever the sum crosses a multiple of 8, the
  // next loop byte, cycling through the loop, is inverted in the module's bytes.
  ch.invertAccumulator += kFunkTable[size_t(ch.glissandoInvert >> 4) & 15];
  if (before / 8 == ch.invertAccumulator / 8) return;
  const uint32_t loopBytes = s.loopLength / kFixed;
  ch.invertPosition = (ch.invertPosition + 1) % loopBytes;
  bytes_[s.dataOffset + s.loopStart / kFixed + ch.invertPosition] ^= 0xFF;
}

void ModuleState::AdvanceSong() {
  const int position = songPosition_.load(std::memory_order_relaxed);
  int row = patternRow_.load(std::memory_order_relaxed);
  int next = position;
  if (loopJump_) {
    row = breakRow_;
  } else if (jump_ || brk_) {
    // A jump to the same or an earlier position marks the song end but still goes there.
    if (jump_ && jumpPosition_ <= position) flags_ |= kModuleSongEnd;
    next = jump_ ? jumpPosition_ : position + 1;
    // Dxx alone goes to the next position at the break row; with Bxx the position comes from B and
    // the row from D.
    row = brk_ ? breakRow_ : 0;
  } else if (++row >= kModuleRows) {
    row = 0;
    next = position + 1;
  }
  // Running past the song length, including a jump past it, wraps to position 0 and counts one
  // song loop.
  if (next >= songLength_) {
    flags_ |= kModuleSongEnd;
    ++songLoops_;
    next = 0;
  }
  songPosition_.store(next, std::memory_order_relaxed);
  patternRow_.store(row, std::memory_order_relaxed);
}

bool ModuleState::RequestPosition(int position) {
  if (position < 0 || position >= songLength_) return false;
  requestPosition_.store(position, std::memory_order_relaxed);
  // The release store pairs with the acquire exchange in Render, which applies the position at row
  // 0 before its next frames.
  requestPending_.store(true, std::memory_order_release);
  return true;
}

}  // namespace tembrovia::audio
