// Scripted input files: any bytes give events or one message, never a crash; a good parse
// keeps times that never go back and values in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tembrovia;
  const InputScriptResult result =
      ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!result.error.empty() && !result.events.empty()) std::abort();
  int64_t last = 0;
  for (const ScriptedInput& event : result.events) {
    if (event.timeMs < last || event.line < 1) std::abort();
    last = event.timeMs;
    if (event.kind == ScriptedInputKind::kJoyAxis && (event.value < -1000 || event.value > 1000)) {
      std::abort();
    }
    if (event.kind == ScriptedInputKind::kKey && event.key == 0) std::abort();
  }
  return 0;
}
