// Inline forms of the few embedding operations that every command runs on its arguments and
// its result. Each one handles the common case (the argument is there and already has the
// wanted type; the stack has room) without a call and returns false, or hands the rest to
// the operations of api.h, so that results and errors stay exactly theirs.
#pragma once

#include <string_view>

#include "vm/api.h"
#include "vm/state.h"

namespace tembrovia {

// GetTop.
inline int FastArgCount(VMState* L) { return static_cast<int>(L->top - L->base); }

// The number of argument i (1 = the first) when it is a number value; false otherwise
// (absent, nil, a numeric string, another type: the caller takes the general path).
inline bool FastNumberArg(VMState* L, int i, double* out) {
  const Value* v = L->base + (i - 1);
  if (i > 0 && v < L->top && v->tag == TagNumber) {
    *out = v->n;
    return true;
  }
  return false;
}

// The bytes of argument i when it is a string value; false otherwise.
inline bool FastStringArg(VMState* L, int i, std::string_view* out) {
  const Value* v = L->base + (i - 1);
  if (i > 0 && v < L->top && v->tag == TagString) {
    const InternedString* s = AsString(*v);
    *out = std::string_view(s->data(), s->length);
    return true;
  }
  return false;
}

// PushNumber.
inline void FastPushNumber(VMState* L, double value) {
  Value* v = L->top;
  if (__builtin_expect(v < L->stackLast, 1)) {
    SetNumber(v, value);
    L->top = v + 1;
    if (L->ci->top < L->top) L->ci->top = L->top;
    return;
  }
  PushNumber(L, value);
}

}  // namespace tembrovia
