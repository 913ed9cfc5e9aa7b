// The module loader on arbitrary bytes, then a few thousand rows of rendering, with a song
// position request in between.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/module/module_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tembrovia::audio;
  std::vector<uint8_t> bytes(data, data + size);
  // Most inputs lack the marker; put it in place so the fuzzer spends its time past it.
  if (bytes.size() >= kModuleHeaderSize && (size & 1)) {
    bytes[1080] = 'M', bytes[1081] = '.', bytes[1082] = 'K', bytes[1083] = '.';
  }
  ModuleState state;
  if (state.Build(std::move(bytes)) != tembrovia::ERR_NONE) return 0;
  // Up to 2000 rows (a song at speed 1 gets there) or ten seconds of sound.
  std::vector<int16_t> out(4800 * 2);
  for (int block = 0; block < 100 && state.RowsProcessed() < 2000; ++block) {
    state.Render(out.data(), 4800);
    if (block == 30) state.RequestPosition(state.SongLength() - 1);
    if (block == 60) state.Reset();
  }
  return 0;
}
