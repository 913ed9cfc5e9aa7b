// Builds small "M.K." modules in memory for the replayer tests.
#pragma once

#include <cstdint>
#include <vector>

namespace tembrovia::audio::testing {

struct ModuleSampleSpec {
  std::vector<int8_t> data;
  int volume = 64;
  int finetune = 0;
  int loopStartWords = 0;
  int loopLengthWords = 1;
};

class ModuleBuilder {
 public:
  explicit ModuleBuilder(int patterns = 1);
  ModuleBuilder& Order(std::vector<uint8_t> order);  // song length = order size
  ModuleBuilder& Sample(int number, ModuleSampleSpec spec);
  ModuleBuilder& Note(int pattern, int row, int channel, int period, int sample, int effect,
                      int param);
  std::vector<uint8_t> Bytes() const;

 private:
  std::vector<uint8_t> header_;
  std::vector<uint8_t> patterns_;
  std::vector<ModuleSampleSpec> samples_;
};

}  // namespace tembrovia::audio::testing
