// The loop's own instruction forms (LoopOp), chosen once per function at load time. Each
// form does exactly what the instruction it replaces does, including every type check and
// fallback; it only decodes less. Listings, dumps and register names read the instructions
// as loaded (LoadedCode).
#include "vm/function.h"
#include "vm/memory.h"
#include "vm/opcodes.h"

namespace tembrovia {
namespace {

// The form the loop runs for a verified instruction; the instruction itself when none fits.
Instruction LoopForm(Instruction i) {
  int op = GetOp(i);
  if (op >= kOpcodeCount) return (i & ~0x3Fu) | OP_LOOP_NOP;
  switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
      if (GetB(i) < kRkConstantBase && GetC(i) < kRkConstantBase) {
        int form = op == OP_ADD ? OP_LOOP_ADD_RR : op == OP_SUB ? OP_LOOP_SUB_RR : OP_LOOP_MUL_RR;
        return (i & ~0x3Fu) | static_cast<uint32_t>(form);
      }
      return i;
    case OP_READFIELD:
      return GetC(i) < kRkConstantBase ? (i & ~0x3Fu) | OP_LOOP_READFIELD_R : i;
    default:
      return i;
  }
}

}  // namespace

void ChooseLoopForms(VMState* L, Proto* p) {
  // Only MOVE and READUPVALUE describe a closure's upvalues after MAKECLOSURE (verified), and
  // those keep their form, so every word can be looked at alone.
  uint32_t first = 0;
  while (first < p->sizecode && LoopForm(p->code[first]) == p->code[first]) ++first;
  if (first == p->sizecode) return;
  p->loadedCode = AllocateArray<Instruction>(L, p->sizecode);
  for (uint32_t pc = 0; pc < p->sizecode; ++pc) {
    p->loadedCode[pc] = p->code[pc];
    if (pc >= first) p->code[pc] = LoopForm(p->code[pc]);
  }
}

}  // namespace tembrovia
