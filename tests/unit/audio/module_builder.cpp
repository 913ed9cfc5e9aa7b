/*
 * Assembles a four-channel module in three parts that Bytes joins. The first is a 1084-byte header
 * with the title, 31 sample headers, song length, order table and the M.K. tag. Next come 1024
 * bytes per pattern, 64 rows of 4 channels, then the sample data. Bytes fills in the sample
 * headers from the stored specs each time it runs, so the other calls may come in any order.
 */
#include "audio/module_builder.h"

#include <algorithm>
#include <cstring>

namespace tembrovia::audio::testing {

ModuleBuilder::ModuleBuilder(int patterns)
    : header_(1084, 0), patterns_(size_t(patterns) * 1024, 0), samples_(31) {
  std::memcpy(header_.data(), "test", 4);
  std::memcpy(header_.data() + 1080, "M.K.", 4);
  // The song length is 1, even though the order table lists every pattern in turn.
  header_[950] = 1;
  for (int p = 0; p < patterns; ++p) header_[952 + p] = uint8_t(p);
}

ModuleBuilder& ModuleBuilder::Order(std::vector<uint8_t> order) {
  // Clearing all 128 entries keeps entries set by the constructor from lingering beyond the new
  // length.
  std::fill(header_.begin() + 952, header_.begin() + 1080, 0);
  header_[950] = uint8_t(order.size());
  std::copy(order.begin(), order.end(), header_.begin() + 952);
  return *this;
}

ModuleBuilder& ModuleBuilder::Sample(int number, ModuleSampleSpec spec) {
  samples_[size_t(number - 1)] = std::move(spec);
  return *this;
}

ModuleBuilder& ModuleBuilder::Note(int pattern, int row, int channel, int period, int sample,
                                   int effect, int param) {
  uint8_t* n = &patterns_[size_t(pattern) * 1024 + size_t(row) * 16 + size_t(channel) * 4];
  // Sample 0x12, period 0x1AC, effect 0xC and parameter 0x20 pack as 0x11 0xAC 0x2C 0x20.
  n[0] = uint8_t((sample & 0xF0) | ((period >> 8) & 0x0F));
  n[1] = uint8_t(period & 0xFF);
  n[2] = uint8_t(((sample & 0x0F) << 4) | (effect & 0x0F));
  n[3] = uint8_t(param);
  return *this;
}

std::vector<uint8_t> ModuleBuilder::Bytes() const {
  std::vector<uint8_t> out = header_;
  for (size_t i = 0; i < samples_.size(); ++i) {
    uint8_t* h = &out[20 + i * 30];
    const ModuleSampleSpec& s = samples_[i];
    // Lengths and loop points are big-endian word counts, so an odd last data byte is neither
    // counted nor copied.
    const size_t words = s.data.size() / 2;
    h[22] = uint8_t(words >> 8);
    h[23] = uint8_t(words);
    // Only the low nibble of finetune is stored, so -1 becomes 15.
    h[24] = uint8_t(s.finetune & 0x0F);
    h[25] = uint8_t(s.volume);
    h[26] = uint8_t(s.loopStartWords >> 8);
    h[27] = uint8_t(s.loopStartWords);
    h[28] = uint8_t(s.loopLengthWords >> 8);
    h[29] = uint8_t(s.loopLengthWords);
  }
  out.insert(out.end(), patterns_.begin(), patterns_.end());
  for (const ModuleSampleSpec& s : samples_)
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(s.data.data()),
               reinterpret_cast<const uint8_t*>(s.data.data()) + s.data.size() / 2 * 2);
  return out;
}

}  // namespace tembrovia::audio::testing
