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
  // Speed 1 at tempo 255 on the first row, so that every tick reads a row: many rows for
  // little sound.
  if (bytes.size() >= kModuleHeaderSize + 8) {
    bytes[1086] = uint8_t((bytes[1086] & 0xF0) | 0x0F), bytes[1087] = 1;
    bytes[1090] = uint8_t((bytes[1090] & 0xF0) | 0x0F), bytes[1091] = 255;
  }
  ModuleState state;
  if (state.Build(std::move(bytes)) != tembrovia::ERR_NONE) return 0;
  // About 200 rows at that pace, or one and a half seconds of sound when the song slows
  // itself down; across a run that is many thousands of rows.
  std::vector<int16_t> out(2400 * 2);
  for (int block = 0; block < 30 && state.RowsProcessed() < 200; ++block) {
    state.Render(out.data(), 2400);
    if (block == 10) state.RequestPosition(state.SongLength() - 1);
    if (block == 20) state.Reset();
  }
  return 0;
}
