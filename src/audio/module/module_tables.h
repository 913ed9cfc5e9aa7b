// The replayer's fixed tables: periods per finetune, the vibrato sine and the invert-loop speeds.
#pragma once

#include <array>
#include <cstdint>

namespace tembrovia::audio {

constexpr int kFinetuneRows = 16;
constexpr int kPeriodColumns = 36;

// Rows 0..7 are finetunes 0..7, rows 8..15 finetunes -8..-1: the low four bits of a
// sample's finetune byte are the row index.
extern const std::array<std::array<uint16_t, kPeriodColumns>, kFinetuneRows> kPeriodTable;
// One half of the sine, 0..255; positions 32..63 mirror it negatively.
extern const std::array<uint8_t, 32> kVibratoTable;
extern const std::array<uint8_t, 16> kFunkTable;

}  // namespace tembrovia::audio
