// The request to end the script that the main thread raises (a window's close or break
// request the script has not taken over; on a terminal, an interrupt), and the line hook
// that turns it into the VM's stop flag on the script thread.
#pragma once

#include <atomic>

#include "common/error_codes.h"
#include "vm/api.h"

namespace tembrovia {

// A request also posts work to the state it is attached to, so that the script's line hook
// (installed for posted work only) runs before the script's next instruction; until then
// the hook costs the script nothing. Request is safe from any thread and from a signal
// handler.
class QuitRequest {
 public:
  void Request() {
    requested_.store(true, std::memory_order_relaxed);
    if (VMState* state = state_.load(std::memory_order_acquire)) PostHookWork(state);
  }
  bool Pending() const { return requested_.load(std::memory_order_relaxed); }
  void Clear() { requested_.store(false, std::memory_order_relaxed); }

  // The state whose hook a request wakes (null: none); a request already pending is posted
  // at once. Detach (null) before the state is closed.
  void Attach(VMState* state) {
    state_.store(state, std::memory_order_release);
    if (state != nullptr && Pending()) PostHookWork(state);
  }
  // Detaches `state` if it is the attached one.
  void Detach(VMState* state) {
    VMState* expected = state;
    state_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  }

 private:
  std::atomic<bool> requested_{false};
  std::atomic<VMState*> state_{nullptr};
};

// The one request of the process.
QuitRequest& ProcessQuitRequest();

// The line hook installed before the script runs: it synchronises the displays with the
// changes the window thread made (once displays exist) and sets the stop flag when the
// quit request is pending.
ErrorCode ScriptLineHook(VMState* state, const HookEvent& event);

// Installs ScriptLineHook for posted work and attaches the process's quit request to the
// state: the hook runs when a request (or other work for it) is posted, before the next
// instruction.
void InstallScriptLineHook(VMState* state);

}  // namespace tembrovia
