// Loading a chunk whose string constants all share one script-visible hash (they differ only
// in bytes that hash skips) against one with as many ordinary constants: the string table
// must keep both linear in the constant count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vm/api.h"

namespace tembrovia {
namespace {

constexpr size_t kConstantLength = 64;

// A chunk whose main function holds `count` string constants and returns nothing.
std::string ConstantsChunk(int count, bool colliding) {
  std::string c = "\x1BVXB";
  auto byte = [&](int b) { c += static_cast<char>(b); };
  auto word = [&](uint32_t v) { c.append(reinterpret_cast<const char*>(&v), 4); };
  byte(1);
  for (int b : {4, 4, 4, 6, 8, 9, 9, 8}) byte(b);
  double test = 31415926.535897933;
  c.append(reinterpret_cast<const char*>(&test), 8);
  word(7);
  c.append("=bench", 6);
  c += '\0';
  word(0);  // line defined
  for (int b : {0, 0, 0, 2}) byte(b);  // upvalues, parameters, vararg, registers
  word(0);  // line info
  word(0);  // locals
  word(0);  // upvalue names
  word(static_cast<uint32_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string text(kConstantLength, 'a');
    // 64-byte strings hash every third byte from the end (63, 60, ..., 3): the colliding set
    // writes its number into bytes 1, 2, 4, 5, 7 and 8, the ordinary set into the first six.
    const int colliding_positions[] = {1, 2, 4, 5, 7, 8};
    for (int d = 0, n = i; d < 6; ++d, n /= 16) {
      text[colliding ? colliding_positions[d] : d] = "0123456789abcdef"[n % 16];
    }
    byte(TagString);
    word(static_cast<uint32_t>(text.size() + 1));
    c.append(text);
    c += '\0';
  }
  word(0);  // nested functions
  word(1);
  word(0x00000022u | (1u << 15));  // return r0, 1
  return c;
}

void LoadConstants(benchmark::State& state, bool colliding) {
  int count = static_cast<int>(state.range(0));
  std::string chunk = ConstantsChunk(count, colliding);
  for (auto _ : state) {
    VMState* L = NewState();
    ErrorCode status = LoadBuffer(L, chunk.data(), chunk.size(), "=bench");
    if (status != ERR_NONE) {
      state.SkipWithError(("load failed: " + std::to_string(status)).c_str());
      CloseState(L);
      break;
    }
    CloseState(L);
  }
  state.SetComplexityN(count);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_LoadCollidingConstants(benchmark::State& state) { LoadConstants(state, true); }
void BM_LoadDistinctConstants(benchmark::State& state) { LoadConstants(state, false); }

BENCHMARK(BM_LoadCollidingConstants)->RangeMultiplier(2)->Range(25000, 200000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_LoadDistinctConstants)->RangeMultiplier(2)->Range(25000, 200000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
}  // namespace tembrovia
