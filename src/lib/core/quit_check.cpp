/*
 * Answers whether a long-running command should stop. The VM's stop flag is checked first, then
 * the driver's callback, which is held in an atomic pointer and may be null.
 */
#include "lib/core/quit_check.h"

#include <atomic>

namespace tembrovia {
namespace {

std::atomic<bool (*)()> g_quit_request_check{nullptr};

}  // namespace

bool ScriptShouldStop(VMState* state) {
  if (GetStopFlag(state)) return true;
  bool (*pending)() = g_quit_request_check.load();
  return pending != nullptr && pending();
}

void SetQuitRequestCheck(bool (*pending)()) { g_quit_request_check.store(pending); }

}  // namespace tembrovia
