// Speed of the interpreter on six workloads, each with the player's line hook installed as
// the player installs it (a hook for posted work that turns a quit request into the stop
// flag) and without any hook. Every hooked benchmark also reports hook_ratio: the CPU time
// of one hooked run over one run of the same workload without a hook.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "asm/assembler.h"
#include "vm/api.h"

namespace tembrovia {
namespace {

std::atomic<bool> quitRequested{false};

ErrorCode PlayerLineHook(VMState* L, const HookEvent&) {
  if (quitRequested.load(std::memory_order_relaxed)) SetStopFlag(L);
  return ERR_NONE;
}

// Abs and StrLen as their commands take and give their values.
int AbsCommand(VMState* L) {
  if (GetTop(L) != 1) return ERR_WRONGUSAGE;
  if (!IsNumber(L, 1)) return ERR_NUMEXPECTED;
  PushNumber(L, std::fabs(ToNumber(L, 1)));
  return 1;
}

int StrLenCommand(VMState* L) {
  if (GetTop(L) != 1) return ERR_WRONGUSAGE;
  if (!IsString(L, 1)) return ERR_STRINGEXPECTED;
  PushNumber(L, static_cast<double>(StrLen(L, 1)));
  return 1;
}

// A state with the chunk loaded and ready to call; hooked: the player's hook installed.
class ScriptRun {
 public:
  ScriptRun(const char* text, bool hooked) : L(NewState()) {
    if (hooked) SetHook(L, PlayerLineHook, HookMaskLine | HookMaskPosted, 0);
    PushNativeFunction(L, AbsCommand);
    SetGlobal(L, "abs");
    PushNativeFunction(L, StrLenCommand);
    SetGlobal(L, "strlen");
    AssemblyResult chunk = Assemble(text);
    if (!chunk.ok() || LoadBuffer(L, chunk.chunk.data(), chunk.chunk.size(), "=bench") != ERR_NONE) {
      std::abort();
    }
    ref_ = RegistryRef(L);
  }
  ~ScriptRun() { CloseState(L); }

  double Call() {
    PushRegistryRef(L, ref_);
    if (ProtectedCall(L, 0, 1) != ERR_NONE) std::abort();
    double result = ToNumber(L, -1);
    SetTop(L, 0);
    return result;
  }

  VMState* L;

 private:
  int ref_;
};

double CpuSecondsOfOneCall(const char* text, bool hooked) {
  ScriptRun run(text, hooked);
  std::clock_t start = std::clock();
  benchmark::DoNotOptimize(run.Call());
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// Runs the workload (range(0): 1 with the player's hook, 0 without) and checks its result.
void RunWorkload(benchmark::State& state, const char* text, double expected) {
  bool hooked = state.range(0) != 0;
  ScriptRun run(text, hooked);
  for (auto _ : state) {
    double result = run.Call();
    if (result != expected) {
      state.SkipWithError(("wrong result " + std::to_string(result)).c_str());
      return;
    }
  }
  if (hooked) {
    state.counters["hook_ratio"] = CpuSecondsOfOneCall(text, true) / CpuSecondsOfOneCall(text, false);
  }
}

#define WORKLOAD(name, text, expected)                                                   \
  void BM_##name(benchmark::State& state) { RunWorkload(state, text, expected); }       \
  BENCHMARK(BM_##name)->ArgName("hook")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)

const char* const kNumericLoop = R"(
  .line 1
        loadconst r0, 0
        loadconst r1, 0
        loadconst r2, 100000000
        loadconst r3, 1
        jump test
  .line 2
  body: add r0, r0, r1
  .line 1
  test: numloop r1, body
  .line 3
        return r0, 2
)";

WORKLOAD(NumericLoopBodyOnItsOwnLine, kNumericLoop, 5000000050000000.0);

// The same loop written on one line.
const char* const kNumericLoopOneLine = R"(
  .line 1
        loadconst r0, 0
        loadconst r1, 0
        loadconst r2, 100000000
        loadconst r3, 1
        jump test
  body: add r0, r0, r1
  test: numloop r1, body
        return r0, 2
)";
WORKLOAD(NumericLoopOnOneLine, kNumericLoopOneLine, 5000000050000000.0);

const char* const kFib = R"(
  .function fib
    .params 1
    .linedefined 1
    .line 2
        ifless 1, r0, 2
        jump small
    .line 3
        readglobal r1, "fib"
        sub r2, r0, 1
        call r1, 2, 2
        readglobal r2, "fib"
        sub r3, r0, 2
        call r2, 2, 2
        add r1, r1, r2
        return r1, 2
    .line 4
  small: return r0, 2
  .end
  .line 6
        makeclosure r0, fib
        writeglobal r0, "fib"
        loadconst r1, 32
        call r0, 2, 2
        return r0, 2
)";

WORKLOAD(Fib32, kFib, 2178309);

const char* const kArrayFillAndSum = R"(
  .line 1
        maketable r0, 0, 0
        loadconst r1, 0
        loadconst r2, 5000000
        loadconst r3, 1
        jump fill_test
  .line 2
  fill: writefield r0, r1, r1
  .line 1
  fill_test: numloop r1, fill
  .line 3
        loadconst r4, 0          ; sum
        loadconst r5, 0          ; pass
        loadconst r6, 10
        loadconst r7, 1
        jump pass_test
  .line 4
  pass: loadconst r8, 0
        loadconst r9, 5000000
        loadconst r10, 1
        jump sum_test
  .line 5
  sum:  readfield r11, r0, r8
        add r4, r4, r11
  .line 4
  sum_test: numloop r8, sum
  .line 3
  pass_test: numloop r5, pass
  .line 6
        return r4, 2
)";

WORKLOAD(ArrayFillAndSumTenTimes, kArrayFillAndSum, 10 * 12500002500000.0);

const char* const kStringKeys = R"(
  .line 1
        maketable r0, 0, 0
        loadconst r1, -1
        loadconst r2, 999999
        loadconst r3, 1
        jump test
  .line 2
  body: mod r5, r1, 1000
        loadconst r4, "key"
        join r4, r4, r5
        writefield r0, r4, r1
  .line 1
  test: numloop r1, body
  .line 3
        readfield r6, r0, "key999"
        return r6, 2
)";

WORKLOAD(StringKeyStores, kStringKeys, 999999);

// 10^7 calls of a command.
const char* const kAbsCalls = R"(
  .line 1
        loadconst r0, 0
        loadconst r1, 1
        loadconst r2, 10000000
        loadconst r3, 1
        jump test
  .line 2
  body: call Abs, r1 => r0
  .line 1
  test: numloop r1, body
        return r0, 2
)";
WORKLOAD(AbsCalls, kAbsCalls, 10000000);

const char* const kStrLenCalls = R"(
  .line 1
        loadconst r0, 0
        loadconst r1, 1
        loadconst r2, 10000000
        loadconst r3, 1
        jump test
  .line 2
  body: call StrLen, "seven!!" => r0
  .line 1
  test: numloop r1, body
        return r0, 2
)";
WORKLOAD(StrLenCalls, kStrLenCalls, 7);

// Memory: the bytes an empty state holds, and a table of 10^6 numbers in its array part.
void BM_Memory(benchmark::State& state) {
  size_t emptyState = 0, table = 0;
  for (auto _ : state) {
    VMState* L = NewState();
    CollectGarbage(L);
    emptyState = GetBytesInUse(L);
    NewTable(L);
    for (int i = 1; i <= 1000000; ++i) {
      PushNumber(L, i);
      RawSetI(L, 1, i);
    }
    CollectGarbage(L);
    table = GetBytesInUse(L) - emptyState;
    CloseState(L);
  }
  state.counters["empty_state_KiB"] = static_cast<double>(emptyState) / 1024;
  state.counters["table_1e6_MiB"] = static_cast<double>(table) / (1024 * 1024);
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tembrovia

BENCHMARK_MAIN();
