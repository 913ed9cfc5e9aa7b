#include "app/run/quit_request.h"

#include "lib/event/event_data.h"

namespace tembrovia {

QuitRequest& ProcessQuitRequest() {
  static QuitRequest request;
  return request;
}

ErrorCode ScriptLineHook(VMState* state, const HookEvent&) {
  // The hook runs only when work was posted: a window changed (the displays take in its new
  // place, size and state before the script's next line) or the quit request came.
  SyncDisplays(state);
  if (ProcessQuitRequest().Pending() && !GetStopFlag(state)) SetStopFlag(state);
  return ERR_NONE;
}

void InstallScriptLineHook(VMState* state) {
  SetHook(state, ScriptLineHook, HookMaskLine | HookMaskPosted, 0);
  ProcessQuitRequest().Attach(state);
}

}  // namespace tembrovia
