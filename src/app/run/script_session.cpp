/*
 * Owns a VM state and the library runtime built on it. Close tears them down in order: the
 * runtime's objects, the runtime, the quit request's link to the state, then the state itself.
 */
#include "app/run/script_session.h"

#include <new>

#include "app/run/quit_request.h"

namespace tembrovia {

ScriptSession::ScriptSession(Token, VMState* state)
    : state_(state), runtime_(std::make_unique<LibraryRuntime>(state)) {}

std::unique_ptr<ScriptSession> ScriptSession::Create() {
  // A state that cannot be made means no session.
  VMState* state = NewState();
  if (state == nullptr) return nullptr;
  try {
    return std::make_unique<ScriptSession>(Token{}, state);
  } catch (const std::bad_alloc&) {
    CloseState(state);
    return nullptr;
  }
}

void ScriptSession::ReleaseObjects() {
  if (runtime_) runtime_->Shutdown();
}

void ScriptSession::Close() {
  // A second Close, or the destructor after Close, does nothing.
  if (state_ == nullptr) return;
  ReleaseObjects();
  runtime_.reset();
  ProcessQuitRequest().Detach(state_);  // no request may reach the closed state
  CloseState(state_);
  state_ = nullptr;
}

}  // namespace tembrovia
