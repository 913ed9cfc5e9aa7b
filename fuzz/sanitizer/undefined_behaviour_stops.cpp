// A target whose every non-empty input overflows a signed integer: with the fuzz build's
// flags the sanitizer ends the run there; were it to recover, the line below would show.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t size) {
  volatile int largest = INT_MAX;
  const int sum = largest + static_cast<int>(size);
  std::fprintf(stderr, "went on after undefined behaviour (%d)\n", sum);
  return 0;
}
