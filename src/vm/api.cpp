// The embedding interface over the VM's internals.
#include "vm/api.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vm/call.h"
#include "vm/chunk.h"
#include "vm/conversion.h"
#include "vm/errors.h"
#include "vm/function.h"
#include "vm/gc.h"
#include "vm/memory.h"
#include "vm/metatable.h"
#include "vm/operations.h"
#include "vm/string_table.h"
#include "vm/table.h"

namespace tembrovia {
namespace {

// 4194304 KB is 4294967296 bytes, one past the 32-bit range, so larger requests are clamped in
// SetGCThreshold.
constexpr int kMaxThresholdKb = 4194304;

// The slot an index names, or null for "none".
Value* Slot(VMState* L, int index) {
  // Positive indexes count from the frame base, so 1 is base[0]. Slots at or above top read as
  // none.
  if (index > 0) {
    Value* v = L->base + (index - 1);
    return v < L->top ? v : nullptr;
  }
  // Negative indexes count back from top, so -1 is top[-1]. Reaching below the frame base reads as
  // none.
  if (index > kRegistryIndex) {
    Value* v = L->top + index;
    return v >= L->base ? v : nullptr;
  }
  if (index == kRegistryIndex) return &G(L)->registry;
  if (index == kGlobalsIndex) return &L->globals;
  // Below kGlobalsIndex are upvalue indexes: UpvalueIndex(2) = -10003 gives n = 2, which is
  // nativeUpvalues()[1]. There are none when no frame runs, when the running closure is a script
  // closure, or when n exceeds its count.
  int n = kGlobalsIndex - index;
  if (L->ci == L->baseCi) return nullptr;
  Closure* cl = FrameClosure(L->ci);
  if (!cl->isNative || n > cl->nupvalues) return nullptr;
  return &cl->nativeUpvalues()[n - 1];
}

const Value& Get(VMState* L, int index) {
  const Value* v = Slot(L, index);
  // Absent slots read as the shared nil, so callers need no null check.
  return v ? *v : kNilObject;
}

Value* PushSlot(VMState* L) {
  // Growing the stack also raises the frame's top, so the pushed value lies inside the running
  // frame.
  if (L->top >= L->stackLast) GrowStack(L, 1);
  Value* v = L->top++;
  if (L->ci->top < L->top) L->ci->top = L->top;
  return v;
}

void Push(VMState* L, const Value& v) {
  // Copied first because the push can grow and move the stack, and v may point into it.
  Value copy = v;
  *PushSlot(L) = copy;
}

Table* TableAt(VMState* L, int index) {
  const Value& v = Get(L, index);
  return v.tag == TagTable ? AsTable(v) : nullptr;
}

// t[1] heads the list of released references, t[2] counts the references handed out.
constexpr int kFreeListKey = 1;
constexpr int kRefCountKey = 2;

int IntAt(const Table* t, int key) {
  const Value* v = TableGetInt(t, key);
  // Anything that is not a number, a missing key included, reads as 0. An empty free list is
  // therefore 0.
  return v->tag == TagNumber ? static_cast<int>(v->n) : 0;
}

// The value is copied before the key is interned and its slot made, the same pattern Push uses.
void SetRegistryField(VMState* L, const char* name, const Value& value) {
  Value v = value;
  Table* registry = AsTable(G(L)->registry);
  *TableSetStr(L, registry, InternString(L, name)) = v;
}

const Value& GetRegistryField(VMState* L, const char* name) {
  // Callers test the tag of the result, so any value of another type counts as absent.
  Table* registry = AsTable(G(L)->registry);
  return *TableGetStr(registry, InternString(L, name));
}

}  // namespace

void SetHost(VMState* L, VMHost* host) { G(L)->host = host; }
VMHost* GetHost(VMState* L) { return &Host(L); }

// ---- stack ----
int GetTop(VMState* L) { return static_cast<int>(L->top - L->base); }

// A non-negative index sets the frame size outright, and new slots become nil. A negative one is
// relative to top: Pop(L, 2) passes -3, dropping two values, never below the base.
void SetTop(VMState* L, int index) {
  if (index >= 0) {
    Value* target = L->base + index;
    if (target > L->stackLast) {
      // The offset is kept because GrowStack can move the stack; target is then rebuilt from the
      // new stack.
      ptrdiff_t offset = target - L->stack;
      GrowStack(L, static_cast<int>(target - L->top));
      target = L->stack + offset;
    }
    while (L->top < target) SetNil(L->top++);
    L->top = target;
    if (L->ci->top < L->top) L->ci->top = L->top;
  } else {
    Value* target = L->top + index + 1;
    L->top = target < L->base ? L->base : target;
  }
}

void PushValue(VMState* L, int index) { Push(L, Get(L, index)); }

void Remove(VMState* L, int index) {
  Value* p = Slot(L, index);
  if (p == nullptr || p >= L->top) return;
  // Shifts every value above the removed one down by one slot.
  for (; p + 1 < L->top; ++p) p[0] = p[1];
  L->top--;
}

void Insert(VMState* L, int index) {
  Value* p = Slot(L, index);
  if (p == nullptr || p >= L->top) return;
  Value top = L->top[-1];
  // Shifts the values from p upward by one, then drops the saved top value into the gap. The count
  // stays the same.
  for (Value* q = L->top - 1; q > p; --q) q[0] = q[-1];
  *p = top;
}

void Replace(VMState* L, int index) {
  // An empty frame does nothing. Otherwise the top value goes to the slot, which may be the
  // registry, globals or an upvalue, and is popped even when the index names no slot.
  if (L->top <= L->base) return;
  Value top = L->top[-1];
  Value* p = Slot(L, index);
  if (p != nullptr) *p = top;
  L->top--;
}

bool CheckStack(VMState* L, int n) {
  // Counts the values already in the frame, so the limit applies to the frame's total.
  if (n < 0 || (L->top - L->base) + n > kMaxNativeStack) return false;
  CheckStackRoom(L, n);
  if (L->ci->top < L->top + n) L->ci->top = L->top + n;
  return true;
}

// ---- queries ----
int Type(VMState* L, int index) {
  const Value* v = Slot(L, index);
  return v ? v->tag : TagNone;
}

const char* TypeName(int tag) {
  static const char* const kNames[] = {"nil",    "boolean",  "userdata", "number",  "string",
                                       "table",  "function", "userdata", "thread"};
  // Tags 2 and 7 both read as "userdata", since light and full userdata share the name.
  return tag >= 0 && tag <= TagThread ? kNames[tag] : "no value";
}

bool IsNumber(VMState* L, int index) {
  const Value* v = Slot(L, index);
  double d;
  // Goes through ValueToNumber, so strings that convert count as numbers.
  return v != nullptr && ValueToNumber(*v, &d);
}

bool IsString(VMState* L, int index) {
  int t = Type(L, index);
  return t == TagString || t == TagNumber;
}

bool IsNativeFunction(VMState* L, int index) {
  const Value& v = Get(L, index);
  return v.tag == TagFunction && AsClosure(v)->isNative;
}

bool IsUserdata(VMState* L, int index) {
  int t = Type(L, index);
  return t == TagUserdata || t == TagLightUserdata;
}

bool RawEqual(VMState* L, int index1, int index2) {
  const Value* a = Slot(L, index1);
  const Value* b = Slot(L, index2);
  return a && b && RawEquals(*a, *b);
}

bool Equal(VMState* L, int index1, int index2) {
  const Value* a = Slot(L, index1);
  const Value* b = Slot(L, index2);
  // Values of different types are never equal here, so 1 and "1" compare false without calling
  // EqualValues.
  if (a == nullptr || b == nullptr || a->tag != b->tag) return false;
  return EqualValues(L, *a, *b);
}

bool LessThan(VMState* L, int index1, int index2) {
  const Value* a = Slot(L, index1);
  const Value* b = Slot(L, index2);
  if (a == nullptr || b == nullptr) return false;
  return LessThanValues(L, *a, *b);
}

// ---- conversions ----
double ToNumber(VMState* L, int index) {
  double d;
  const Value* v = Slot(L, index);
  return v && ValueToNumber(*v, &d) ? d : 0;
}

bool ToBoolean(VMState* L, int index) {
  const Value& v = Get(L, index);
  return !(v.tag == TagNil || (v.tag == TagBoolean && v.b == 0));
}

const char* ToLString(VMState* L, int index, size_t* length) {
  Value* v = Slot(L, index);
  if (v == nullptr || (v->tag != TagString && v->tag != TagNumber && v->tag != TagNil)) {
    if (length) *length = 0;
    return nullptr;
  }
  // Numbers and nil are replaced in place by their string form, so the value at the index changes
  // type.
  if (v->tag != TagString) {
    // CheckGC can move the stack, so a stack slot is rebuilt from its offset. Registry, globals
    // and upvalue slots are not on the stack and keep their pointer.
    ptrdiff_t offset = v - L->stack;
    bool onStack = v >= L->stack && v < L->stack + L->stackSize;
    CheckGC(L);
    if (onStack) v = L->stack + offset;
    ToStringInPlace(L, v);
  }
  if (length) *length = AsString(*v)->length;
  return AsString(*v)->data();
}

const char* ToString(VMState* L, int index) { return ToLString(L, index, nullptr); }

size_t StrLen(VMState* L, int index) {
  size_t length = 0;
  // Types that cannot convert leave length at 0.
  ToLString(L, index, &length);
  return length;
}

void* ToUserdata(VMState* L, int index) {
  const Value& v = Get(L, index);
  if (v.tag == TagUserdata) return AsUserdata(v)->payload();
  if (v.tag == TagLightUserdata) return v.p;
  return nullptr;
}

const void* ToPointer(VMState* L, int index) {
  const Value& v = Get(L, index);
  switch (v.tag) {
    case TagTable:
    case TagFunction:
    case TagThread:
    case TagUserdata:
      return v.gc;
    case TagLightUserdata:
      return v.p;
    default:
      return nullptr;
  }
}

VMState* ToThread(VMState* L, int index) {
  const Value& v = Get(L, index);
  return v.tag == TagThread ? static_cast<VMState*>(v.gc) : nullptr;
}

NativeFunction ToNativeFunction(VMState* L, int index) {
  const Value& v = Get(L, index);
  return v.tag == TagFunction && AsClosure(v)->isNative ? AsClosure(v)->native.f : nullptr;
}

// ---- pushing ----
void PushNil(VMState* L) { SetNil(PushSlot(L)); }
void PushNumber(VMState* L, double value) { SetNumber(PushSlot(L), value); }
void PushBoolean(VMState* L, bool value) { SetBoolean(PushSlot(L), value); }

void PushLString(VMState* L, const char* bytes, size_t length) {
  CheckGC(L);
  InternedString* s = InternString(L, bytes, length);
  SetString(PushSlot(L), s);
}

void PushString(VMState* L, const char* text) {
  if (text == nullptr) {
    PushNil(L);
    return;
  }
  PushLString(L, text, std::strlen(text));
}

void PushLightUserdata(VMState* L, void* pointer) {
  Value* v = PushSlot(L);
  v->tag = TagLightUserdata;
  v->p = pointer;
}

void PushNativeClosure(VMState* L, NativeFunction function, int n) {
  CheckGC(L);
  // n is clamped to 0..255 and to the number of values in the frame. For example, n = 3 with two
  // values gives two upvalues.
  if (n < 0) n = 0;
  if (n > 255) n = 255;
  if (n > L->top - L->base) n = static_cast<int>(L->top - L->base);
  Closure* c = NewNativeClosure(L, function, n);
  L->top -= n;
  // The deepest of the popped values becomes upvalue 1.
  for (int i = 0; i < n; ++i) c->nativeUpvalues()[i] = L->top[i];
  SetClosureValue(PushSlot(L), c);
}

// ---- tables ----
void GetTable(VMState* L, int index) {
  Value* t = Slot(L, index);
  // An absent index becomes a nil object; GetIndexed decides what indexing it means.
  Value object = t ? *t : NilValue();
  Value key = L->top[-1];
  Value result = GetIndexed(L, t, object, key, IndexMode::Plain);
  L->top[-1] = result;
}

void RawGet(VMState* L, int index) {
  Table* t = TableAt(L, index);
  // A non-table leaves nil in place of the key.
  L->top[-1] = t ? *TableGet(t, L->top[-1]) : NilValue();
}

void RawGetI(VMState* L, int index, int n) {
  Table* t = TableAt(L, index);
  Push(L, t ? *TableGetInt(t, n) : NilValue());
}

void SetTable(VMState* L, int index) {
  Value* t = Slot(L, index);
  Value object = t ? *t : NilValue();
  Value key = L->top[-2];
  Value value = L->top[-1];
  SetIndexed(L, t, object, key, value);
  L->top -= 2;
}

void RawSet(VMState* L, int index) {
  Table* t = TableAt(L, index);
  if (t != nullptr) {
    Value key = L->top[-2];
    Value value = L->top[-1];
    *TableSet(L, t, key) = value;
  }
  // Both key and value are popped even when the index is not a table.
  L->top -= 2;
}

void RawSetI(VMState* L, int index, int n) {
  Table* t = TableAt(L, index);
  if (t != nullptr) {
    Value value = L->top[-1];
    *TableSetInt(L, t, n) = value;
  }
  L->top--;
}

void NewTable(VMState* L) {
  CheckGC(L);
  Table* t = NewTable(L, 0, 0);
  SetTableValue(PushSlot(L), t);
}

int Next(VMState* L, int index) {
  Table* t = TableAt(L, index);
  if (t == nullptr) {
    L->top--;
    return 0;
  }
  // TableNext overwrites the key on top and writes the value just above it, so one free slot is
  // made first.
  CheckStackRoom(L, 1);
  Value* key = L->top - 1;
  if (TableNext(L, t, key)) {
    L->top++;
    if (L->ci->top < L->top) L->ci->top = L->top;
    return 1;
  }
  L->top--;
  return 0;
}

void GetField(VMState* L, int index, const char* name) {
  Value* t = Slot(L, index);
  Value object = t ? *t : NilValue();
  // The name is pushed as the key and then replaced by the result, so the call adds one value in
  // all.
  PushString(L, name);
  Value key = L->top[-1];
  Value result = GetIndexed(L, t, object, key, IndexMode::Plain);
  L->top[-1] = result;
}

void SetField(VMState* L, int index, const char* name) {
  Value* t = Slot(L, index);
  Value object = t ? *t : NilValue();
  Value value = L->top[-1];
  Value key;
  // The key is built aside, without a push, so only the value is popped.
  SetString(&key, InternString(L, name));
  SetIndexed(L, t, object, key, value);
  L->top--;
}

// ---- metatables and environments ----
int GetMetatable(VMState* L, int index) {
  Table* mt = MetatableOf(L, Get(L, index));
  if (mt == nullptr) return 0;
  Value v;
  SetTableValue(&v, mt);
  Push(L, v);
  return 1;
}

int SetMetatable(VMState* L, int index) {
  Value* object = Slot(L, index);
  Value mtValue = L->top[-1];
  // The metatable is popped before any check, so a call that returns 0 still pops it.
  L->top--;
  if (object == nullptr || (mtValue.tag != TagTable && mtValue.tag != TagNil)) return 0;
  // Nil installs the default metatable, the one NewUserdata gives every new userdata.
  Table* mt = mtValue.tag == TagTable ? AsTable(mtValue) : G(L)->defaultMetatable;
  if (object->tag == TagTable) {
    AsTable(*object)->metatable = mt;
  } else if (object->tag == TagUserdata) {
    AsUserdata(*object)->metatable = mt;
  } else {
    return 0;
  }
  return 1;
}

void GetEnvironment(VMState* L, int index) {
  const Value& v = Get(L, index);
  // Native functions and non-functions report the globals table of this state.
  if (v.tag == TagFunction && !AsClosure(v)->isNative) {
    Push(L, AsClosure(v)->env);
  } else {
    Push(L, L->globals);
  }
}

int SetEnvironment(VMState* L, int index) {
  Value* f = Slot(L, index);
  Value env = L->top[-1];
  L->top--;
  // Only a script closure can take a new environment, and only a table. The popped value is
  // dropped otherwise.
  if (f == nullptr || f->tag != TagFunction || AsClosure(*f)->isNative || env.tag != TagTable) return 0;
  AsClosure(*f)->env = env;
  return 1;
}

// ---- calls ----
ErrorCode Call(VMState* L, int nargs, int nresults) {
  // The function sits just below its nargs arguments.
  Value* func = L->top - (nargs + 1);
  int r = CallValue(L, func, nresults);
  CheckGC(L);
  return r;
}

ErrorCode ProtectedCall(VMState* L, int nargs, int nresults) {
  // Offsets rather than pointers are saved, because the call can reallocate both the stack and the
  // frame array.
  ptrdiff_t func = (L->top - (nargs + 1)) - L->stack;
  ptrdiff_t frame = L->ci - L->baseCi;
  uint16_t nativeDepth = L->nativeDepth;
  uint8_t allowHook = L->allowHook;
  L->protectedDepth++;
  ErrorCode status = ERR_NONE;
  bool failed = true;
  try {
    try {
      status = Call(L, nargs, nresults);
      failed = false;
    } catch (const std::bad_alloc&) {
      // Out of memory in the VM's own containers: an ERR_MEM raised where it happened.
      RaiseError(L, ERR_MEM);
    }
  } catch (const VMError& error) {
    status = error.code;
  } catch (const std::bad_alloc&) {
    // Reached when RaiseError's own recording of line and context runs out of memory.
    status = ERR_MEM;  // (recording the error's context ran out of memory too)
  }
  if (failed) {
    // Unwinds to the caller's state: upvalues at or above the function are closed, the saved
    // depths, frame and hook permission come back, and the function and its arguments are dropped.
    CloseUpvalues(L, L->stack + func);
    L->nativeDepth = nativeDepth;
    L->ci = L->baseCi + frame;
    L->base = L->ci->base;
    L->allowHook = allowHook;
    L->top = L->stack + func;
    // A frame array that grew past kMaxFrames shrinks back once the restored frame fits.
    if (L->sizeCi > kMaxFrames && frame + 1 < kMaxFrames) ReallocFrames(L, kMaxFrames);
  }
  L->protectedDepth--;
  return status;
}

ErrorCode CallbackCall(VMState* L, int nargs, int nresults) {
  GlobalState* g = G(L);
  g->callbackDepth++;
  // The depth comes back down whether or not the call failed, because ProtectedCall returns errors
  // instead of throwing.
  ErrorCode status = ProtectedCall(L, nargs, nresults);
  g->callbackDepth--;
  return status;
}

// ---- chunks ----
ErrorCode LoadChunk(VMState* L, ChunkReader reader, void* readerData, const char* name) {
  CheckGC(L);
  // The top is kept as an offset so that a failed load leaves the stack as it was, with nothing
  // pushed.
  ptrdiff_t top = L->top - L->stack;
  L->protectedDepth++;
  ErrorCode status = ERR_NONE;
  try {
    std::string label = ChunkLabel(name);
    InternedString* source = InternString(L, label);
    Proto* p = UndumpChunk(L, reader, readerData, source);
    Closure* cl = NewScriptClosure(L, p, L->globals);
    // A main function that declares upvalues gets fresh closed cells instead of none.
    for (int i = 0; i < p->nups; ++i) {
      UpvalueCell* cell = NewObject<UpvalueCell>(L, sizeof(UpvalueCell), TagUpvalue);
      SetNil(&cell->value);
      // Each cell points at its own value, so it is closed from the start.
      cell->v = &cell->value;
      cell->nextOpen = nullptr;
      cl->scriptUpvalues()[i] = cell;
    }
    SetClosureValue(PushSlot(L), cl);
  } catch (const VMError& error) {
    status = error.code;
    L->top = L->stack + top;
  } catch (const std::bad_alloc&) {
    status = ERR_MEM;
    L->top = L->stack + top;
  }
  L->protectedDepth--;
  return status;
}

namespace {
struct BufferSource {
  const char* bytes;
  size_t size;
};
const char* ReadBuffer(VMState*, void* data, size_t* size) {
  BufferSource* source = static_cast<BufferSource*>(data);
  *size = source->size;
  // The whole buffer goes out on the first read; the next read sees size 0 and gets null. An empty
  // buffer ends at once.
  source->size = 0;
  return *size ? source->bytes : nullptr;
}
}  // namespace

ErrorCode LoadBuffer(VMState* L, const void* bytes, size_t size, const char* name) {
  BufferSource source{static_cast<const char*>(bytes), size};
  return LoadChunk(L, ReadBuffer, &source, name);
}

ErrorCode DumpFunction(VMState* L, int index, ChunkWriter writer, void* writerData) {
  const Value& v = Get(L, index);
  if (v.tag != TagFunction || AsClosure(v)->isNative) return ERR_NOVXFUNC;
  int status = DumpProto(L, AsClosure(v)->script.proto, writer, writerData);
  // Any nonzero writer status becomes ERR_WRITE.
  return status == 0 ? ERR_NONE : ERR_WRITE;
}

// ---- collector ----
int GetGCThreshold(VMState* L) { return static_cast<int>(std::min<size_t>(G(L)->threshold >> 10, 0x7FFFFFFF)); }
int GetGCCount(VMState* L) { return static_cast<int>(std::min<size_t>(G(L)->bytesInUse >> 10, 0x7FFFFFFF)); }

void SetGCThreshold(VMState* L, int kilobytes) {
  // Negatives become 0. For example, 1000 KB sets 1,024,000 bytes, and CheckGC runs at once, so a
  // lower threshold can collect immediately.
  if (kilobytes < 0) kilobytes = 0;
  // The largest threshold is the largest 32-bit byte count.
  G(L)->threshold = kilobytes >= kMaxThresholdKb ? size_t{0xFFFFFFFFu}
                                                 : static_cast<size_t>(kilobytes) * 1024;
  CheckGC(L);
}

size_t GetBytesInUse(VMState* L) { return G(L)->bytesInUse; }
void SetMemoryLimit(VMState* L, size_t bytes) { G(L)->memoryLimit = bytes; }

// ---- miscellany ----
void Concat(VMState* L, int n) {
  if (n >= 2) {
    CheckGC(L);
    ConcatValues(L, n, L->top - 1);
    // For n = 3 the top drops by 2, leaving the single joined value. With n = 1 the value is left
    // as it is.
    L->top -= n - 1;
  } else if (n == 0) {
    PushLString(L, "", 0);
  }
}

void* NewUserdata(VMState* L, size_t size) {
  CheckGC(L);
  // The cap keeps the size within the 32-bit length field.
  if (size > 0xFFFFFFF0u) RaiseError(L, ERR_MEM);
  GlobalState* g = G(L);
  void* block = Allocate(L, nullptr, 0, Userdata::PayloadOffset() + size);
  Userdata* u = new (block) Userdata{};
  u->tag = TagUserdata;
  // New userdata are marked unfinalised and linked into the root userdata list.
  u->marked = kUnfinalisedBit;
  u->metatable = g->defaultMetatable;
  u->length = static_cast<uint32_t>(size);
  u->next = g->rootudata;
  g->rootudata = u;
  Value* v = PushSlot(L);
  v->tag = TagUserdata;
  v->gc = u;
  return u->payload();
}

int Ref(VMState* L, int tableIndex) {
  Table* t = TableAt(L, tableIndex);
  Value value = L->top[-1];
  L->top--;
  // The value is already popped, so a failed Ref still consumes it.
  if (t == nullptr || value.tag == TagNil) return kNoRef;
  int ref = IntAt(t, kFreeListKey);
  // Reuses the most recently released key. Its slot holds the next free key as a number, which
  // becomes the new list head.
  if (ref >= kFirstRef) {
    *TableSetInt(L, t, kFreeListKey) = NumberValue(IntAt(t, ref));
  } else {
    int count = IntAt(t, kRefCountKey);
    // The count starts at no less than kFirstRef - 1, so the first fresh key on an empty table is
    // kFirstRef.
    ref = (count < kFirstRef - 1 ? kFirstRef - 1 : count) + 1;
    *TableSetInt(L, t, kRefCountKey) = NumberValue(ref);
  }
  *TableSetInt(L, t, ref) = value;
  return ref;
}

void Unref(VMState* L, int tableIndex, int ref) {
  Table* t = TableAt(L, tableIndex);
  // Keys below kFirstRef are never released, so the bookkeeping entries at 1 and 2 stay intact.
  if (t == nullptr || ref < kFirstRef) return;
  *TableSetInt(L, t, ref) = NumberValue(IntAt(t, kFreeListKey));
  *TableSetInt(L, t, kFreeListKey) = NumberValue(ref);
}

void PushRegistryRef(VMState* L, int ref) { RawGetI(L, kRegistryIndex, ref); }

void SetRegistryPointer(VMState* L, const char* name, void* pointer) {
  Value v;
  v.tag = TagLightUserdata;
  v.p = pointer;
  SetRegistryField(L, name, v);
}

void* GetRegistryPointer(VMState* L, const char* name) {
  const Value& v = GetRegistryField(L, name);
  return v.tag == TagLightUserdata ? v.p : nullptr;
}

void SetRegistryString(VMState* L, const char* name, std::string_view text) {
  Value v;
  SetString(&v, InternString(L, text));
  SetRegistryField(L, name, v);
}

std::string GetRegistryString(VMState* L, const char* name) {
  const Value& v = GetRegistryField(L, name);
  return v.tag == TagString ? std::string(View(AsString(v))) : std::string();
}

void SetRegistryNumber(VMState* L, const char* name, double value) {
  SetRegistryField(L, name, NumberValue(value));
}

double GetRegistryNumber(VMState* L, const char* name, double fallback) {
  const Value& v = GetRegistryField(L, name);
  return v.tag == TagNumber ? v.n : fallback;
}

// ---- command framework settings ----
ErrorCode GetLastErrorCode(VMState* L) { return G(L)->lastError; }
void SetLastErrorCode(VMState* L, ErrorCode code) { G(L)->lastError = code; }
void SetLastErrorReader(VMState* L, NativeFunction reader) { G(L)->lastErrorReader = reader; }
void SetExitOnError(VMState* L, bool on) { G(L)->exitOnError = on; }
bool GetExitOnError(VMState* L) { return G(L)->exitOnError; }
int GetCallbackDepth(VMState* L) { return G(L)->callbackDepth; }
void SetCallbackDepth(VMState* L, int depth) { G(L)->callbackDepth = depth; }
void SetErrorHandlerRef(VMState* L, int ref) { G(L)->errorHandlerRef = ref; }
int GetErrorHandlerRef(VMState* L) { return G(L)->errorHandlerRef; }

void SetStopFlag(VMState* L) {
  G(L)->stopFlag = true;
  // Both the main thread and the calling thread get their traps updated, so each notices the flag
  // before its next instruction.
  UpdateTrap(G(L)->mainthread);
  UpdateTrap(L);
}

bool GetStopFlag(VMState* L) { return G(L)->stopFlag; }
void SetCallTrace(VMState* L, bool on) { G(L)->callTrace = on; }
bool GetCallTrace(VMState* L) { return G(L)->callTrace; }
int GetCallPosition(VMState* L) { return G(L)->callPosition; }
void SetLabelJump(VMState* L, int offset) { G(L)->labelJumpOffset = offset; }
void SetCallPosition(VMState* L, int position) { G(L)->callPosition = position; }
int GetSubroutineDepth(VMState* L) { return static_cast<int>(G(L)->subroutineStack.size()); }

}  // namespace tembrovia
