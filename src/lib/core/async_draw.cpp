/*
 * Stores the adder the graphics library sets in the runtime data and passes each new owner on to
 * it. Before SetAsyncDrawAdder runs, PushNewAsyncDraw returns ERR_UNIMPLCMD, and the owner is
 * destroyed when the call returns.
 */
#include "lib/core/async_draw.h"

#include "lib/core/runtime.h"

namespace tembrovia {
namespace {

struct AsyncDrawHook : LibraryData {
  AsyncDrawAdder adder = nullptr;
};

}  // namespace

void SetAsyncDrawAdder(VMState* state, AsyncDrawAdder adder) {
  Runtime(state).Data<AsyncDrawHook>().adder = adder;
}

int PushNewAsyncDraw(VMState* state, NewObjectId id, const void* display,
                     std::unique_ptr<AsyncDrawOwner> owner) {
  AsyncDrawAdder adder = Runtime(state).Data<AsyncDrawHook>().adder;
  if (!adder) return ERR_UNIMPLCMD;
  return adder(state, id, display, std::move(owner));
}

}  // namespace tembrovia
