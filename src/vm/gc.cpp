/*
 * Mark-and-sweep collection for the VM. A Marker marks roots and drains a gray work list.
 * MarkReachable marks from the default metatable, registry, main thread and pending finalisable
 * userdata. It moves newly unreachable userdata with a gc handler to tmudata, marks them again so
 * their references survive, then clears weak tables. CollectGarbage sweeps, shrinks buffers with
 * the memory ceiling lifted and sets the next threshold, and runs finalisers only afterwards.
 * FinaliseAll and FreeAllObjects finalise or free objects regardless of marks.
 */
#include "vm/gc.h"

#include <vector>

#include "vm/call.h"
#include "vm/function.h"
#include "vm/memory.h"
#include "vm/metatable.h"
#include "vm/string_table.h"
#include "vm/table.h"

namespace tembrovia {
namespace {

// The bits cleared from a surviving table: its mark plus the weak-mode bits, which TraverseTable
// sets afresh on each pass from the metatable's mode.
constexpr uint8_t kTableMarkBits = kMarkBit | kWeakKeysBit | kWeakValuesBit;

class Marker {
 public:
  explicit Marker(VMState* L) : L_(L), g_(G(L)) {}

  void MarkValue(const Value& v) {
    if (IsCollectableTag(v.tag)) MarkObject(v.gc);
  }

  // Objects already marked or fixed return at once, so cycles end here. Strings, userdata and
  // upvalue cells are finished on the spot, an upvalue's value by recursion; tables, closures,
  // threads and prototypes wait on the gray list for Propagate.
  void MarkObject(Collectable* o) {
    if (o == nullptr || (o->marked & (kMarkBit | kFixedBit))) return;
    o->marked |= kMarkBit;
    switch (o->tag) {
      case TagString:
        break;
      case TagUserdata: {
        Table* mt = static_cast<Userdata*>(o)->metatable;
        if (mt) MarkObject(mt);
        break;
      }
      case TagUpvalue:
        MarkValue(*static_cast<UpvalueCell*>(o)->v);
        break;
      default:
        gray_.push_back(o);
        break;
    }
  }

  // Traversing can push more gray objects, so the loop runs until everything reachable from what
  // was marked has been traversed.
  void Propagate() {
    while (!gray_.empty()) {
      Collectable* o = gray_.back();
      gray_.pop_back();
      switch (o->tag) {
        case TagTable: TraverseTable(static_cast<Table*>(o)); break;
        case TagFunction: TraverseClosure(static_cast<Closure*>(o)); break;
        case TagThread: TraverseThread(static_cast<VMState*>(o)); break;
        case TagProto: TraverseProto(static_cast<Proto*>(o)); break;
        default: break;
      }
    }
  }

  // The tables found weak in this pass, kept for ClearWeakTables once marking ends.
  const std::vector<Table*>& weakTables() const { return weak_; }

 private:
  void TraverseTable(Table* t) {
    bool weakKeys = false, weakValues = false;
    Table* mt = t->metatable;
    MarkObject(mt);
    // The default metatable gives no mode. For others, a mode string containing 'k' makes keys
    // weak and 'v' makes values weak; "kv" sets both.
    if (mt != nullptr && mt != g_->defaultMetatable) {
      const Value* mode = MetaEventOf(L_, mt, EventMode);
      if (mode != nullptr && mode->tag == TagString) {
        std::string_view text = View(AsString(*mode));
        weakKeys = text.find('k') != std::string_view::npos;
        weakValues = text.find('v') != std::string_view::npos;
      }
    }
    if (weakKeys || weakValues) {
      t->marked = static_cast<uint8_t>((t->marked & ~(kWeakKeysBit | kWeakValuesBit)) |
                                       (weakKeys ? kWeakKeysBit : 0) | (weakValues ? kWeakValuesBit : 0));
      // Each table is recorded at most once per pass, since a marked table is never traversed
      // again.
      weak_.push_back(t);
    }
    for (uint32_t i = 0; i < t->sizearray; ++i) {
      const Value& v = t->array[i];
      // Strings are marked even in weak slots: IsDeadValue never counts them as dead, so they must
      // survive the sweep.
      if (!weakValues || v.tag == TagString) MarkValue(v);
    }
    if (HasDummyNode(t)) return;
    for (uint32_t i = 0; i < NodeCount(t); ++i) {
      TableNode& n = t->node[i];
      // A nil value marks an empty node, whose key is left unmarked.
      if (n.value.tag == TagNil) continue;
      if (!weakKeys || n.key.tag == TagString) MarkValue(n.key);
      if (!weakValues || n.value.tag == TagString) MarkValue(n.value);
    }
  }

  void TraverseClosure(Closure* c) {
    // A native closure holds its upvalue values inline; a script closure holds a prototype and
    // upvalue cells.
    if (c->isNative) {
      for (int i = 0; i < c->nupvalues; ++i) MarkValue(c->nativeUpvalues()[i]);
      MarkValue(c->env);
      return;
    }
    MarkObject(c->script.proto);
    MarkValue(c->env);
    for (int i = 0; i < c->nupvalues; ++i) MarkObject(c->scriptUpvalues()[i]);
  }

  void TraverseThread(VMState* L) {
    MarkValue(L->globals);
    for (Value* v = L->stack; v < L->top; ++v) MarkValue(*v);
    // An open cell belongs to the stack slot it points at: the frame that owns the slot will
    // close it on return, whether or not a closure still refers to it.
    for (UpvalueCell* cell = L->openUpvalues; cell != nullptr; cell = cell->nextOpen) {
      MarkObject(cell);
    }
    // The highest frame top bounds the slots any frame may use. The slots between L->top and it
    // are set to nil so that values left by earlier calls keep nothing alive.
    Value* highest = L->top;
    for (CallFrame* ci = L->baseCi; ci <= L->ci; ++ci) {
      if (ci->top > highest) highest = ci->top;
    }
    for (Value* v = L->top; v < highest && v < L->stack + L->stackSize; ++v) SetNil(v);
    int framesInUse = static_cast<int>(L->ci - L->baseCi) + 1;
    // An array used at under a quarter is halved. For example, 40 frames with 5 in use become 20,
    // and 200 slots with 30 in use become 100. The floors of 16 frames and 90 slots keep small
    // arrays as they are.
    if (L->sizeCi > 16 && framesInUse < L->sizeCi / 4) ReallocFrames(L, L->sizeCi / 2);
    int slotsInUse = static_cast<int>(highest - L->stack);
    if (L->stackSize > 90 && slotsInUse < L->stackSize / 4) ReallocStack(L, L->stackSize / 2);
  }

  void TraverseProto(Proto* p) {
    MarkObject(p->source);
    for (uint32_t i = 0; i < p->sizek; ++i) {
      // Only string constants are marked; the other constants are not traversed.
      if (p->k[i].tag == TagString) MarkValue(p->k[i]);
    }
    for (uint32_t i = 0; i < p->sizeupvalues; ++i) MarkObject(p->upvalues[i]);
    for (uint32_t i = 0; i < p->sizelocvars; ++i) MarkObject(p->locvars[i].name);
    for (uint32_t i = 0; i < p->sizep; ++i) MarkObject(p->p[i]);
  }

  VMState* L_;
  GlobalState* g_;
  std::vector<Collectable*> gray_;
  std::vector<Table*> weak_;
};

// Fixed objects count as alive without a mark, so a sweep without all never frees them.
bool IsAlive(const Collectable* o) { return (o->marked & (kMarkBit | kFixedBit)) != 0; }

bool IsDeadValue(const Value& v) {
  // Strings never count as dead, matching TraverseTable's marking of strings in weak slots.
  return IsCollectableTag(v.tag) && v.tag != TagString && !IsAlive(v.gc);
}

void ClearWeakTables(const std::vector<Table*>& tables) {
  for (Table* t : tables) {
    bool weakKeys = t->marked & kWeakKeysBit;
    bool weakValues = t->marked & kWeakValuesBit;
    // Array slots are cleared only for weak values, since array keys are integers.
    if (weakValues) {
      for (uint32_t i = 0; i < t->sizearray; ++i) {
        if (IsDeadValue(t->array[i])) SetNil(&t->array[i]);
      }
    }
    if (HasDummyNode(t)) continue;
    for (uint32_t i = 0; i < NodeCount(t); ++i) {
      TableNode& n = t->node[i];
      if (n.value.tag == TagNil) continue;
      // A dead entry loses its value. A collectable key is retagged TagDeadKey because the object
      // it names is freed by the sweep that follows.
      if ((weakKeys && IsDeadValue(n.key)) || (weakValues && IsDeadValue(n.value))) {
        SetNil(&n.value);
        if (IsCollectableTag(n.key.tag)) n.key.tag = TagDeadKey;
      }
    }
  }
}

void FreeObject(VMState* L, Collectable* o) {
  switch (o->tag) {
    case TagTable: FreeTable(L, static_cast<Table*>(o)); break;
    case TagFunction: FreeClosure(L, static_cast<Closure*>(o)); break;
    case TagProto: FreeProto(L, static_cast<Proto*>(o)); break;
    case TagUpvalue: FreeBlock(L, o, sizeof(UpvalueCell)); break;
    case TagUserdata: FreeBlock(L, o, UserdataBytes(static_cast<Userdata*>(o))); break;
    case TagString: FreeBlock(L, o, StringBytes(static_cast<InternedString*>(o)->length)); break;
    default: break;
  }
}

// link always points at the pointer leading to o, so unlinking needs no previous node. With all
// set, every object is freed, even fixed ones; otherwise survivors get their marks cleared for the
// next pass.
void SweepList(VMState* L, Collectable** link, bool all) {
  while (Collectable* o = *link) {
    if (!all && IsAlive(o)) {
      o->marked &= static_cast<uint8_t>(o->tag == TagTable ? ~kTableMarkBits : ~kMarkBit);
      link = &o->next;
    } else {
      *link = o->next;
      FreeObject(L, o);
    }
  }
}

void SweepStrings(VMState* L, bool all) {
  GlobalState* g = G(L);
  for (uint32_t i = 0; i < g->stringTableSize; ++i) {
    Collectable** link = reinterpret_cast<Collectable**>(&g->strings[i]);
    while (Collectable* o = *link) {
      if (!all && IsAlive(o)) {
        o->marked &= static_cast<uint8_t>(~kMarkBit);
        link = &o->next;
      } else {
        *link = o->next;
        // CollectGarbage compares stringCount with the bucket count to decide whether to shrink
        // the table.
        g->stringCount--;
        FreeObject(L, o);
      }
    }
  }
}

// Moves the unmarked, unfinalised userdata with a __gc handler to the finalisation list;
// returns their size.
size_t SeparateFinalisable(VMState* L, bool all) {
  GlobalState* g = G(L);
  size_t dead = 0;
  Collectable** link = &g->rootudata;
  Collectable** tail = &g->tmudata;
  while (*tail) tail = &(*tail)->next;
  while (Collectable* o = *link) {
    Userdata* u = static_cast<Userdata*>(o);
    // With all set, marks are ignored, but the unfinalised bit still keeps a userdata from being
    // finalised twice.
    bool candidate = (all || !IsAlive(o)) && (o->marked & kUnfinalisedBit);
    Table* mt = u->metatable == g->defaultMetatable ? nullptr : u->metatable;
    if (candidate && mt != nullptr && MetaEventOf(L, mt, EventGc) != nullptr) {
      // Each moved userdata counts its length plus 16; CollectGarbage subtracts the total from the
      // next threshold.
      dead += u->length + 16;
      *link = o->next;
      o->next = nullptr;
      *tail = o;
      tail = &o->next;
    } else {
      link = &o->next;
    }
  }
  return dead;
}

void CallFinalisers(VMState* L) {
  GlobalState* g = G(L);
  while (Collectable* o = g->tmudata) {
    // The userdata returns to rootudata and loses its unfinalised bit before its handler runs. It
    // is finalised at most once, and an ordinary sweep frees it once it is unreachable.
    g->tmudata = o->next;
    o->next = g->rootudata;
    g->rootudata = o;
    o->marked &= static_cast<uint8_t>(~(kMarkBit | kUnfinalisedBit));
    Userdata* u = static_cast<Userdata*>(o);
    Table* mt = u->metatable == g->defaultMetatable ? nullptr : u->metatable;
    const Value* handler = mt ? MetaEventOf(L, mt, EventGc) : nullptr;
    // Without a function handler, the userdata is only moved back.
    if (handler == nullptr || handler->tag != TagFunction) continue;
    uint8_t allowHook = L->allowHook;
    // Hooks are off during the finaliser, which gets the userdata as its only argument and returns
    // no results.
    L->allowHook = 0;
    CheckStackRoom(L, 3);
    Value* func = L->top;
    func[0] = *handler;
    func[1].tag = TagUserdata;
    func[1].gc = u;
    L->top = func + 2;
    CallValue(L, func, 0);
    L->allowHook = allowHook;
  }
}

void MarkRoots(Marker& marker, VMState* L) {
  GlobalState* g = G(L);
  marker.MarkObject(g->defaultMetatable);
  marker.MarkValue(g->registry);
  VMState* main = g->mainthread;
  // The mark is cleared first so that MarkObject does not skip the thread; CollectGarbage clears
  // it again after the sweeps.
  main->marked &= static_cast<uint8_t>(~kMarkBit);
  marker.MarkObject(main);
  // Userdata waiting for their finalisers from an earlier pass stay alive.
  for (Collectable* o = g->tmudata; o; o = o->next) {
    o->marked &= static_cast<uint8_t>(~kMarkBit);
    marker.MarkObject(o);
  }
}

void ClearMarks(Collectable* list) {
  for (Collectable* o = list; o; o = o->next) {
    o->marked &= static_cast<uint8_t>(o->tag == TagTable ? ~kTableMarkBits : ~kMarkBit);
  }
}

// Marks everything reachable; returns the size of the userdata moved to the finalisation
// list. A failure part way (the work lists cannot grow) leaves no mark behind, since a later
// collection would take a marked object for traversed and free what it refers to.
size_t MarkReachable(VMState* L) {
  GlobalState* g = G(L);
  try {
    Marker marker(L);
    MarkRoots(marker, L);
    marker.Propagate();
    // Separation follows the first propagation, so only userdata unreachable from the roots move.
    // Marking them again keeps alive everything their finalisers may touch.
    size_t dead = SeparateFinalisable(L, false);
    for (Collectable* o = g->tmudata; o; o = o->next) marker.MarkObject(o);
    marker.Propagate();
    // Weak tables are cleared only after the second propagation, so entries reached only through
    // userdata awaiting finalisation are kept.
    ClearWeakTables(marker.weakTables());
    return dead;
  } catch (...) {
    ClearMarks(g->rootgc);
    ClearMarks(g->rootudata);
    ClearMarks(g->tmudata);
    // Strings live in the hash buckets rather than rootgc, so each bucket's chain is cleared too.
    for (uint32_t i = 0; i < g->stringTableSize; ++i) ClearMarks(g->strings[i]);
    g->mainthread->marked &= static_cast<uint8_t>(~kMarkBit);
    throw;
  }
}

// The collection itself only shrinks what it holds: the memory ceiling does not apply to the
// blocks that replace larger ones (a shrunken stack, string table or scratch buffer).
class CeilingLifted {
 public:
  // A limit of 0 is stored for the scope of the collection; the destructor restores the saved
  // value even when marking throws.
  explicit CeilingLifted(GlobalState* g) : g_(g), limit_(g->memoryLimit) { g->memoryLimit = 0; }
  ~CeilingLifted() { g_->memoryLimit = limit_; }
  CeilingLifted(const CeilingLifted&) = delete;
  CeilingLifted& operator=(const CeilingLifted&) = delete;

 private:
  GlobalState* g_;
  size_t limit_;
};

}  // namespace

void CollectGarbage(VMState* L) {
  GlobalState* g = G(L);
  {
    CeilingLifted lifted(g);
    size_t dead = MarkReachable(L);
    SweepList(L, &g->rootgc, false);
    SweepStrings(L, false);
    SweepList(L, &g->rootudata, false);
    // Pending userdata were marked but not swept, so their marks are cleared here.
    ClearMarks(g->tmudata);
    g->mainthread->marked &= static_cast<uint8_t>(~kMarkBit);
    // The string table halves when under a quarter full: 40 strings in 256 buckets give 128
    // buckets. Tables of 64 buckets or fewer stay as they are.
    if (g->stringCount < g->stringTableSize / 4 && g->stringTableSize > 64) {
      ResizeStringTable(L, g->stringTableSize / 2);
    }
    // The scratch buffer halves on every collection while it is larger than 64.
    if (g->bufferSize > 64) {
      size_t half = g->bufferSize / 2;
      g->buffer = ResizeArray(L, g->buffer, g->bufferSize, half);
      g->bufferSize = half;
    }
    size_t twice = 2 * g->bytesInUse;
    // The next collection comes at twice the live size less the finalisable size: 1000 bytes in
    // use with 300 dead give 1700. When dead reaches twice the live size, the threshold is the
    // live size itself.
    g->threshold = twice > dead ? twice - dead : g->bytesInUse;
  }
  // Finalisers run only after the ceiling is restored, as ordinary calls.
  CallFinalisers(L);
}

void FinaliseAll(VMState* L) {
  // Finalisers may leave more finalisable userdata, so separation repeats until none remain, for
  // at most 100 rounds.
  for (int rounds = 0; rounds < 100; ++rounds) {
    SeparateFinalisable(L, true);
    if (G(L)->tmudata == nullptr) return;
    CallFinalisers(L);
  }
}

void FreeAllObjects(VMState* L) {
  GlobalState* g = G(L);
  // With all set, every object on every list is freed, marked or fixed alike.
  SweepList(L, &g->rootgc, true);
  SweepList(L, &g->rootudata, true);
  SweepList(L, &g->tmudata, true);
  SweepStrings(L, true);
}

}  // namespace tembrovia
