// Hooks, frame inspection (GetStack/GetInfo) and the current line.
#include <cstring>

#include "vm/api.h"
#include "vm/debug_names.h"
#include "vm/errors.h"
#include "vm/function.h"
#include "vm/state.h"

namespace tembrovia {
namespace {

// Width of a short source name, counting the added brackets and dots.
constexpr size_t kShortSourceLength = 60;

// '=' sources are cut to 59 characters; '@' names of 60 or more keep their last 56 after "...";
// others show their first line, at most 45 characters, with "..." when cut or when more lines
// follow, so "print(1)\nprint(2)" becomes [string "print(1)..."].
std::string ShortSource(const std::string& source) {
  if (!source.empty() && source[0] == '=') return source.substr(1, kShortSourceLength - 1);
  if (!source.empty() && source[0] == '@') {
    std::string name = source.substr(1);
    if (name.size() >= kShortSourceLength) name = "..." + name.substr(name.size() - (kShortSourceLength - 4));
    return name;
  }
  std::string first = source.substr(0, source.find_first_of("\n\r"));
  const size_t room = kShortSourceLength - 15;  // [string "..."] and the dots
  bool cut = first.size() > room || first.size() < source.size();
  if (first.size() > room) first.resize(room);
  return "[string \"" + first + (cut ? "...\"]" : "\"]");
}

}  // namespace

void SetHook(VMState* L, HookFunction hook, int mask, int count) {
  // A hook without a mask or a mask without a hook clears both, so the two are set or cleared
  // together.
  if (hook == nullptr || mask == 0) {
    mask = 0;
    hook = nullptr;
  }
  L->hook = hook;
  L->baseHookCount = count;
  L->hookCount = count;
  L->hookMask = static_cast<uint8_t>(mask);
  L->hookInit = 0;
  // Called only after every hook field is written.
  UpdateTrap(L);
}

// The atomic OR sets the posted bit and leaves the other trap bits unchanged.
void PostHookWork(VMState* L) { L->trap.fetch_or(kTrapPosted, std::memory_order_relaxed); }

HookFunction GetHook(VMState* L) { return L->hook; }
int GetHookMask(VMState* L) { return L->hookMask; }

bool GetStack(VMState* L, int level, DebugInfo* info) {
  CallFrame* ci = L->ci;
  // A script frame also uses up the tail calls it records: asking for level 1 when the current
  // frame records one tail call ends at -1, a lost frame.
  for (; level > 0 && ci > L->baseCi; --ci) {
    level--;
    if (IsScriptFrame(ci)) level -= ci->tailcalls;
  }
  if (level == 0 && ci > L->baseCi) {
    info->frameIndex = static_cast<int>(ci - L->baseCi);
    return true;
  }
  // Frame index 0 is what GetInfo reads as a tail-call placeholder.
  if (level < 0) {  // a frame lost by a tail call
    info->frameIndex = 0;
    return true;
  }
  return false;
}

bool GetInfo(VMState* L, const char* what, DebugInfo* info) {
  CallFrame* ci = info->frameIndex > 0 ? L->baseCi + info->frameIndex : nullptr;
  if (ci != nullptr && ci > L->ci) return false;
  Closure* cl = ci ? FrameClosure(ci) : nullptr;
  for (; *what; ++what) {
    switch (*what) {
      case 'S':
        if (cl == nullptr) {
          info->source = "=(tail call)";
          info->what = "tail";
          info->lineDefined = -1;
        } else if (cl->isNative) {
          info->source = "=[C]";
          info->what = "C";
          info->lineDefined = -1;
        } else {
          const Proto* p = cl->script.proto;
          info->source = p->source ? std::string(p->source->data(), p->source->length) : "=?";
          info->lineDefined = p->lineDefined;
          // lineDefined 0 marks the main function of a chunk.
          info->what = p->lineDefined == 0 ? "main" : "Tembrovia";
        }
        info->shortSource = ShortSource(info->source);
        break;
      case 'l':
        info->currentLine = ci ? FrameCurrentLine(L, ci) : -1;
        break;
      case 'u':
        info->nups = cl ? cl->nupvalues : 0;
        break;
      case 'n': {
        if (ci == nullptr) {
          info->name = "tail";
          info->namewhat = "";
          break;
        }
        ValueName name = NameOfCalledFunction(L, ci);
        info->name = name.name;
        info->namewhat = name.kind;
        break;
      }
      case 'f':
        if (cl == nullptr) {
          PushNil(L);
        } else {
          // A slot is pushed first, then overwritten with the function value stored just below the
          // frame base.
          PushNil(L);
          L->top[-1] = ci->base[-1];
        }
        break;
      // An unknown letter returns false, with fields for earlier letters already filled.
      default:
        return false;
    }
  }
  return true;
}

// Native frames are skipped; -1 when no script frame is active.
int CurrentLine(VMState* L) {
  for (CallFrame* ci = L->ci; ci > L->baseCi; --ci) {
    if (IsScriptFrame(ci)) return FrameCurrentLine(L, ci);
  }
  return -1;
}

}  // namespace tembrovia
