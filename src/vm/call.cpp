/*
 * Runs calls on the VM value stack. PrepareCall either sets up a script frame for Execute or runs
 * a native function through CallNative, RunNative and FinishNativeCall. FinishCall then moves the
 * results to the function slot and pops the frame. The function sits in its slot with its
 * arguments above it up to top, and its results end where the function was. Any step that can grow
 * the stack (CheckStackRoom, hooks, the error handler) may move it. Callers therefore keep
 * positions as offsets from L->stack and rebuild their pointers afterwards; ReallocStack rebases
 * top, base, every frame and every open upvalue itself.
 */
#include "vm/call.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "vm/conversion.h"
#include "vm/function.h"
#include "vm/errors.h"
#include "vm/memory.h"
#include "vm/metatable.h"
#include "vm/operations.h"
#include "vm/table.h"

namespace tembrovia {
namespace {

// The vararg table: extra arguments at keys 0, 1, 2, ... and "n" their count.
void AdjustVarargs(VMState* L, const Proto* p, int actual) {
  Value* base = L->top - actual;
  if (actual < p->numparams) {
    for (; actual < p->numparams; ++actual) SetNil(L->top++);
  }
  // Missing parameters were padded with nil above, so extra is never negative. E.g. two parameters
  // and five arguments give extra 3: the table holds the last three arguments at keys 0..2 with n
  // = 3.
  int extra = actual - p->numparams;
  Table* t = NewTable(L, static_cast<uint32_t>(extra), 1);
  base = L->top - actual;  // (the table allocation does not move the stack)
  for (int i = 0; i < extra; ++i) *TableSetInt(L, t, i) = base[p->numparams + i];
  *TableSetStr(L, t, G(L)->argCountName) = NumberValue(extra);
  // The table takes the slot right after the fixed parameters, and top ends just above it.
  L->top = base + p->numparams;
  SetTableValue(L->top, t);
  L->top++;
}

// Puts the __call handler of the value at func below it as the function to call.
Value* CallHandlerOf(VMState* L, Value* func) {
  const Value* handler = GetMetaMethod(L, *func, EventCall);
  if (handler->tag != TagFunction) NotCallableError(L, func);
  Value h = *handler;
  // Kept as an offset because CheckStackRoom may move the stack; h is copied out before that.
  ptrdiff_t offset = func - L->stack;
  CheckStackRoom(L, 1);
  func = L->stack + offset;
  // Shifts func..top-1 up one slot so the called value becomes the handler's first argument: [obj,
  // a, b] becomes [h, obj, a, b].
  for (Value* p = L->top; p > func; --p) *p = p[-1];
  L->top++;
  *func = h;
  return func;
}

// Writes one debug line naming the command ("?" when the host gives no name) and each argument
// from the frame base to top with its 1-based position and type, e.g. #1=(NUMBER)3.
void PrintCallTrace(VMState* L, Closure* cl) {
  std::string name = Host(L).CommandName(cl->native.f);
  std::string line = "Now calling " + (name.empty() ? std::string("?") : name) + "()";
  Value* base = L->ci->base;
  int count = static_cast<int>(L->top - base);
  if (count > 0) line += " with arguments ";
  char item[128];
  for (int i = 0; i < count; ++i) {
    const Value& v = base[i];
    switch (v.tag) {
      case TagNil: std::snprintf(item, sizeof item, "#%d=(NIL) ", i + 1); line += item; break;
      case TagNumber: std::snprintf(item, sizeof item, "#%d=(NUMBER)%g ", i + 1, v.n); line += item; break;
      case TagString:
        std::snprintf(item, sizeof item, "#%d=(STRING)\"", i + 1);
        line += item;
        line.append(AsString(v)->data());
        line += "\" ";
        break;
      case TagTable: std::snprintf(item, sizeof item, "#%d=(TABLE)%p ", i + 1, v.p); line += item; break;
      case TagFunction: std::snprintf(item, sizeof item, "#%d=(FUNCPTR)%p ", i + 1, v.p); line += item; break;
      default: std::snprintf(item, sizeof item, "#%d=(INTERNAL)%d ", i + 1, v.tag); line += item; break;
    }
  }
  line += "\n";
  Host(L).DebugWrite(line);
}

// The script error handler for a failed command: handler(code, message, name, line).
ErrorCode CallErrorHandler(VMState* L, ErrorCode code) {
  GlobalState* g = G(L);
  CheckStackRoom(L, 6);
  const Value* handler = TableGetInt(AsTable(g->registry), g->errorHandlerRef);
  *L->top++ = *handler;
  SetNumber(L->top++, code);
  std::string message = Host(L).FormatError(code);
  PushLString(L, message.data(), message.size());
  const ErrorContext& context = g->errorContext;
  // Name and line are pushed before ResetErrorContext clears them.
  PushLString(L, context.name.data(), context.name.size());
  PushNumber(L, context.line);
  ResetErrorContext(L);
  // While set, FinishNativeCall does not call the handler again, so a command failing inside the
  // handler just returns its code.
  g->errorHandlerRunning = true;
  ErrorCode status = CallbackCall(L, 4, 0);
  g->errorHandlerRunning = false;
  return status;
}

int CallNative(VMState* L, Value* func, Closure* cl, int nresults) {
  GlobalState* g = G(L);
  ptrdiff_t funcOffset = func - L->stack;
  CheckStackRoom(L, kNativeMinStack);
  func = L->stack + funcOffset;
  SetNativeFrame(L, NextFrame(L), func, nresults);
  if (L->hookMask & HookMaskCall) CallHook(L, HookCall, -1);
  if (g->callTrace && !g->stopFlag) PrintCallTrace(L, cl);
  // Each command starts with no last error, except the lastErrorReader function, which still sees
  // the previous command's error.
  if (cl->native.f != g->lastErrorReader) g->lastError = ERR_NONE;
  return FinishNativeCall(L, RunNative(L, cl->native.f));
}

}  // namespace

// A command that runs out of memory in its own containers (std::bad_alloc, or a length
// beyond what a container can hold) fails with ERR_MEM like any command error, reported at
// the calling script line; whatever it had started below is unwound to its frame.
int RunNative(VMState* L, NativeFunction f) {
  // The frame is kept as an index because the frames array may be reallocated while f runs.
  ptrdiff_t frame = L->ci - L->baseCi;
  uint16_t nativeDepth = L->nativeDepth;
  uint8_t allowHook = L->allowHook;
  int callbackDepth = G(L)->callbackDepth;
  int32_t protectedDepth = L->protectedDepth;
  try {
    return f(L);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // After an allocation failure the frames, upvalues and depth counters go back to their state at
  // the call, and the native frame is left empty for FinishNativeCall.
  L->ci = L->baseCi + frame;
  L->base = L->ci->base;
  CloseUpvalues(L, L->base);
  L->top = L->base;
  L->nativeDepth = nativeDepth;
  L->allowHook = allowHook;
  G(L)->callbackDepth = callbackDepth;
  L->protectedDepth = protectedDepth;
  return ERR_MEM;
}

int FinishNativeCall(VMState* L, int r) {
  GlobalState* g = G(L);
  Value* first;
  // A count takes that many values from the top, but never more than the frame holds: r 3 with 2
  // values above base takes both.
  if (r >= 0 && r <= kMaxNativeResults) {
    int available = static_cast<int>(L->top - L->ci->base);
    first = L->top - (r < available ? r : available);
  } else {
    // Any other value yields no results; values IsErrorResult rejects are returned unchanged.
    first = L->top;
    if (IsErrorResult(r)) {
      g->errorLine = -1;
      RecordErrorContext(L);
      // The script handler runs only when registered, outside callbacks and not already running.
      // Its status replaces r, and top returns to first so the call still yields no results.
      if (g->errorHandlerRef != kNoRef && g->callbackDepth == 0 && !g->errorHandlerRunning) {
        ptrdiff_t at = first - L->stack;
        r = CallErrorHandler(L, r);
        first = L->stack + at;
        L->top = first;
      }
    }
  }
  FinishCall(L, first);
  return r;
}

void ReallocStack(VMState* L, int newSize) {
  Value* oldStack = L->stack;
  Value* newStack = AllocateArray<Value>(L, static_cast<size_t>(newSize));
  // Copies the smaller of the two sizes; new slots start as nil.
  int keep = L->stackSize < newSize ? L->stackSize : newSize;
  std::memcpy(newStack, oldStack, sizeof(Value) * static_cast<size_t>(keep));
  for (int i = keep; i < newSize; ++i) SetNil(&newStack[i]);
  // Every pointer into the stack moves by the same offset: top, base, each frame's base and top up
  // to ci, and each open upvalue.
  auto move = [&](Value* p) { return newStack + (p - oldStack); };
  L->top = move(L->top);
  L->base = move(L->base);
  for (CallFrame* ci = L->baseCi; ci <= L->ci; ++ci) {
    ci->base = move(ci->base);
    ci->top = move(ci->top);
  }
  for (UpvalueCell* up = L->openUpvalues; up != nullptr; up = up->nextOpen) up->v = move(up->v);
  FreeArray(L, oldStack, static_cast<size_t>(L->stackSize));
  L->stack = newStack;
  L->stackSize = newSize;
  // stackLast stays kStackReserve slots below the last slot, so CheckStackRoom grows the stack
  // before that reserve is used.
  L->stackLast = newStack + newSize - 1 - kStackReserve;
}

void GrowStack(VMState* L, int n) {
  // E.g. stackSize 40 with 30 slots used and n 100: needed is 132 + kStackReserve, more than the
  // doubled 80, so that becomes the size.
  int64_t needed = static_cast<int64_t>(L->top - L->stack) + n + 1 + kStackReserve + 1;
  int64_t size = L->stackSize * 2;
  if (size < needed) size = needed;
  if (size > (1 << 26)) Throw(L, ERR_MEM);
  ReallocStack(L, static_cast<int>(size));
}

void ReallocFrames(VMState* L, int newSize) {
  CallFrame* oldFrames = L->baseCi;
  // ci is kept as an index because ResizeArray may move the array; endCi is one past the last
  // record, which NextFrame compares against.
  ptrdiff_t current = L->ci - oldFrames;
  CallFrame* frames = ResizeArray(L, oldFrames, static_cast<size_t>(L->sizeCi), static_cast<size_t>(newSize));
  L->baseCi = frames;
  L->ci = frames + current;
  L->sizeCi = newSize;
  L->endCi = frames + newSize;
}

void GrowFrames(VMState* L) {
  // The first doubling past kMaxFrames keeps the larger array and raises ERR_STACK; growing again
  // from beyond the limit throws at once.
  if (L->sizeCi > kMaxFrames) Throw(L, ERR_STACK);
  ReallocFrames(L, L->sizeCi * 2);
  if (L->sizeCi > kMaxFrames) RaiseError(L, ERR_STACK);
}

int PrepareCall(VMState* L, Value* func, int nresults) {
  if (func->tag != TagFunction) func = CallHandlerOf(L, func);
  Closure* cl = AsClosure(*func);
  if (cl->isNative) return CallNative(L, func, cl, nresults);

  Proto* p = cl->script.proto;
  ptrdiff_t funcOffset = func - L->stack;
  CheckStackRoom(L, p->maxstacksize + 1);
  func = L->stack + funcOffset;
  Value* base = func + 1;
  // A vararg function collects its extra arguments into a table; a fixed one drops arguments past
  // its parameters.
  if (p->is_vararg) {
    AdjustVarargs(L, p, static_cast<int>(L->top - base));
  } else if (L->top > base + p->numparams) {
    L->top = base + p->numparams;
  }
  CallFrame* ci = NextFrame(L);
  ci->base = base;
  L->base = base;
  ci->top = base + p->maxstacksize;
  ci->kind = kFrameScript | kFrameSavedPc;
  ci->tailcalls = 0;
  ci->savedpc = p->code;
  ci->lastTraced = -1;
  ci->nresults = nresults;
  // Missing parameters and all registers up to the frame top become nil: two parameters and one
  // argument leave base[1] nil.
  for (Value* slot = L->top; slot < ci->top; ++slot) SetNil(slot);
  L->top = ci->top;
  return kScriptFrameReady;
}

void FinishCall(VMState* L, Value* firstResult) {
  if (L->hookMask & HookMaskReturn) {
    ptrdiff_t at = firstResult - L->stack;
    CallHook(L, HookReturn, -1);
    firstResult = L->stack + at;
  }
  CallFrame* ci = L->ci;
  int wanted = ci->nresults;
  // The results go to the function's own slot, one below base.
  Value* result = ci->base - 1;
  if (wanted > 0 && result + wanted > L->stackLast) {
    ptrdiff_t r = result - L->stack, f = firstResult - L->stack;
    GrowStack(L, wanted);
    result = L->stack + r;
    firstResult = L->stack + f;
    ci = L->ci;
  }
  L->ci = ci - 1;
  L->base = L->ci->base;
  // With nresults -1, wanted never reaches 0, so all results are copied. Wanted 2 takes the first
  // two of three results; wanted 3 with one result adds two nils.
  while (wanted != 0 && firstResult < L->top) {
    CopyValue(result++, *firstResult++);
    wanted--;
  }
  while (wanted-- > 0) SetNil(result++);
  L->top = result;
}

int CallValue(VMState* L, Value* func, int nresults) {
  // At exactly kMaxNativeDepth ERR_STACK is raised; deeper calls continue until
  // kNativeDepthHardLimit is passed, which throws.
  if (++L->nativeDepth >= kMaxNativeDepth) {
    if (L->nativeDepth == kMaxNativeDepth) RaiseError(L, ERR_STACK);
    if (L->nativeDepth > kNativeDepthHardLimit) Throw(L, ERR_STACK);
  }
  int r = PrepareCall(L, func, nresults);
  if (r == kScriptFrameReady) {
    Value* first = Execute(L);
    FinishCall(L, first);
    r = 0;
  }
  L->nativeDepth--;
  // Result counts and other non-error returns become 0.
  return IsErrorResult(r) ? r : 0;
}

void CallHook(VMState* L, HookEventKind kind, int line) {
  if (L->hook == nullptr || !L->allowHook) return;
  // top and the frame top are saved as offsets and restored after the hook, which gets at least
  // kNativeMinStack slots above top.
  ptrdiff_t top = L->top - L->stack;
  ptrdiff_t frameTop = L->ci->top - L->stack;
  CheckStackRoom(L, kNativeMinStack);
  if (L->ci->top < L->top + kNativeMinStack) L->ci->top = L->top + kNativeMinStack;
  // With allowHook 0, calls made by the hook fire no hooks.
  L->allowHook = 0;
  HookEvent event;
  event.kind = kind;
  event.currentLine = line;
  event.frameIndex = static_cast<int>(L->ci - L->baseCi);
  ErrorCode r = L->hook(L, event);
  L->allowHook = 1;
  L->ci->top = L->stack + frameTop;
  L->top = L->stack + top;
  if (r != ERR_NONE) RaiseError(L, r);
}

void CommandError(VMState* L, ErrorCode r) {
  GlobalState* g = G(L);
  g->lastError = r;
  // Without exitOnError the code is only recorded in lastError and the script goes on.
  if (!g->exitOnError) {
    ResetErrorContext(L);
    return;
  }
  g->errorLine = -1;
  RecordErrorContext(L);
  // The stop flag is set only outside callbacks; inside one, only the throw happens.
  if (g->callbackDepth == 0) {
    g->stopFlag = true;
    UpdateTrap(L);
  }
  Throw(L, r);
}

}  // namespace tembrovia
