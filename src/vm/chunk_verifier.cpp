// The bytecode verifier. Besides the rules of the chunk format it checks everything the loop
// relies on to stay inside the frame, the constants, the upvalues and the nested prototypes,
// so that a hostile chunk cannot make the interpreter touch memory it does not own. Each
// refusal names its rule and the instruction, for the toolkit's messages.
#include "vm/chunk.h"
#include "vm/opcodes.h"

namespace tembrovia {
namespace {

// One record per thread, overwritten by each failing VerifyProto and kept until cleared.
thread_local VerifyFailure last_failure;

class Verifier {
 public:
  // The count is a signed 64-bit value so sums such as pc + 1 + offset can go negative and be
  // compared without wrapping.
  explicit Verifier(const Proto* p) : p_(p), count_(static_cast<int64_t>(p->sizecode)) {}

  // The rule that fails, or null.
  const char* Run() {
    // Function-wide rules come first and leave pc_ at -1, except the missing return, which names
    // the last instruction; then each instruction is checked in order and the first failure is
    // returned. Operands at or above kRkConstantBase name constants, so every register must lie
    // below it.
    if (p_->maxstacksize > kRkConstantBase) return "more than 250 registers";
    if (p_->sizelineinfo != 0 && p_->sizelineinfo != p_->sizecode) {
      return "the line information does not have one line per instruction";
    }
    if (count_ == 0) return "the function has no code";
    // Ending in a return means running straight through never falls off the end of the code.
    if (GetOp(LoadedCode(p_)[count_ - 1]) != OP_RETURN) {
      pc_ = count_ - 1;
      return "the last instruction is not a return";
    }
    // The parameters and the vararg table live in the frame.
    if (p_->numparams + (p_->is_vararg ? 1 : 0) > p_->maxstacksize) {
      return "the parameters do not fit the registers";
    }
    for (pc_ = 0; pc_ < count_; ++pc_) {
      if (const char* rule = Check(pc_)) return rule;
    }
    pc_ = -1;
    return nullptr;
  }

  int64_t pc() const { return pc_; }

 private:
  bool Reg(int64_t r) const { return r >= 0 && r < p_->maxstacksize; }
  // Values below maxstacksize are registers and values from kRkConstantBase up index k; anything
  // between the two is refused.
  bool Rk(int x) const {
    return x < p_->maxstacksize || (x >= kRkConstantBase && static_cast<uint32_t>(x - kRkConstantBase) < p_->sizek);
  }
  bool Target(int64_t pc) const { return pc >= 0 && pc < count_; }
  // Needs the jump at pc + 1 and one more instruction after it: with 10 instructions a test at 7
  // passes and a test at 8 fails.
  bool FollowedByJump(int64_t pc) const {
    return pc + 2 < count_ && GetOp(LoadedCode(p_)[pc + 1]) == OP_JUMP;
  }

  static constexpr const char* kRegisterA = "A is not a register of the frame";
  static constexpr const char* kRegisters = "the registers it uses lie outside the frame";
  static constexpr const char* kJumpTarget = "the jump leaves the function";

  const char* Check(int64_t pc) {
    Instruction i = LoadedCode(p_)[pc];
    int op = GetOp(i);
    int a = GetA(i), b = GetB(i), c = GetC(i), bx = GetBx(i);
    // A is checked for every opcode except JUMP, including opcodes outside the table.
    if (op != OP_JUMP && !Reg(a)) return kRegisterA;
    if (op >= kOpcodeCount) return nullptr;  // does nothing when run
    const OpcodeInfo& info = kOpcodes[op];
    if (info.format == OpFormat::ABC) {
      if ((info.flags & kBReg) && !Reg(b)) return "B is not a register of the frame";
      if ((info.flags & kBRk) && !Rk(b)) return "B is neither a register nor a constant";
      if ((info.flags & kCRk) && !Rk(c)) return "C is neither a register nor a constant";
    } else if (info.format == OpFormat::ABx && (info.flags & kBxConst)) {
      if (static_cast<uint32_t>(bx) >= p_->sizek) return "Bx is not a constant of the function";
    }
    if ((info.flags & kTest) && !FollowedByJump(pc)) {
      return "a test is not followed by a jump with an instruction after it";
    }
    switch (op) {
      case OP_LOADFLAG:
        // A nonzero C skips the next instruction, so one more must follow it: at pc 8 of 10
        // instructions only C = 0 passes.
        return c == 0 || pc + 2 < count_ ? nullptr : "the skipped instruction is missing";
      case OP_READUPVALUE:
      case OP_WRITEUPVALUE:
        return b < p_->nups ? nullptr : "B is not an upvalue of the function";
      case OP_READGLOBAL:
      case OP_WRITEGLOBAL:
        return p_->k[bx].tag == TagString ? nullptr : "the global's name is not a string constant";
      case OP_JOIN:
        return c < kRkConstantBase && b < c && Reg(c) ? nullptr : kRegisters;
      case OP_JUMP:
        // Targets are relative to the next instruction: at pc 4 an offset of -5 lands on 0 and
        // passes, -6 lands on -1 and fails.
        return Target(pc + 1 + GetSJ(i)) ? nullptr : kJumpTarget;
      case OP_NUMLOOP:
        if (!Reg(a + 2)) return kRegisters;
        return Target(pc + 1 + GetSBx(i)) ? nullptr : kJumpTarget;
      case OP_ITERPREP:
        if (!Reg(a + 1)) return kRegisters;
        return Target(pc + 1 + GetSBx(i)) ? nullptr : kJumpTarget;
      case OP_ITERLOOP:
        // The call area R[A+C+3..A+C+5] and the results R[A+2..A+C+2].
        return Reg(static_cast<int64_t>(a) + c + 5) ? nullptr : kRegisters;
      case OP_CALL:
      case OP_CALLRETURN:
        // B = 0 means the arguments run to the stack top and are not checked here; otherwise
        // R[A+1..A+B-1] must fit.
        if (b != 0 && !Reg(static_cast<int64_t>(a) + b - 1)) return "the arguments lie outside the frame";
        // C = 0 leaves an open result count, which only a following call, tail call or return with
        // B = 0, or STORELISTTOP, takes up.
        if (c == 0) {
          if (pc + 1 >= count_) return "open results are not taken by the next instruction";
          Instruction next = LoadedCode(p_)[pc + 1];
          int nextOp = GetOp(next);
          bool consumer = ((nextOp == OP_CALL || nextOp == OP_CALLRETURN || nextOp == OP_RETURN) &&
                           GetB(next) == 0) ||
                          nextOp == OP_STORELISTTOP;
          if (!consumer) return "open results are not taken by the next instruction";
        }
        // C of 2 or more writes R[A..A+C-2]; for A = 3 and C = 4 register 5 must exist.
        return c < 2 || Reg(static_cast<int64_t>(a) + c - 2) ? nullptr
                                                             : "the results lie outside the frame";
      case OP_RETURN:
        // Only C = 1 is the subroutine return; any other C returns values like C = 0.
        return c == 1 || b < 2 || Reg(static_cast<int64_t>(a) + b - 2)
                   ? nullptr : "the returned values lie outside the frame";
      case OP_STORELIST:
        // Only the low five bits of Bx count here: for A = 2 and Bx & 31 = 3, register 6 must
        // exist.
        return Reg(static_cast<int64_t>(a) + (bx & 31) + 1) ? nullptr : kRegisters;
      case OP_CLEARRANGE:
        return nullptr;  // B is a register (checked above)
      case OP_MAKECLOSURE: {
        // Each upvalue of the nested function is described by one following instruction, MOVE
        // naming a register or READUPVALUE naming an upvalue of this function; with 2 upvalues at
        // pc 10, pc 11 and 12 must both exist.
        if (static_cast<uint32_t>(bx) >= p_->sizep || p_->p[bx] == nullptr) {
          return "Bx is not a nested function";
        }
        int nups = p_->p[bx]->nups;
        for (int j = 1; j <= nups; ++j) {
          if (pc + j >= count_) return "an upvalue of the closure is not given";
          Instruction pseudo = LoadedCode(p_)[pc + j];
          if (GetOp(pseudo) == OP_MOVE) {
            if (!Reg(GetB(pseudo))) return "an upvalue of the closure is not a register";
          } else if (GetOp(pseudo) == OP_READUPVALUE) {
            if (GetB(pseudo) >= p_->nups) return "an upvalue of the closure is not an upvalue";
          } else {
            return "an upvalue of the closure is not given";
          }
        }
        return nullptr;
      }
      case OP_METHOD:
        return Reg(a + 1) ? nullptr : kRegisters;
      default:
        return nullptr;
    }
  }

  const Proto* p_;
  int64_t count_;
  int64_t pc_ = -1;
};

}  // namespace

bool VerifyProto(const Proto* p, VerifyFailure* failure) {
  Verifier verifier(p);
  const char* rule = verifier.Run();
  if (!rule) return true;
  VerifyFailure found;
  found.rule = rule;
  found.pc = verifier.pc();
  found.lineDefined = p->lineDefined;
  // A line is attached only when the failing pc lies inside the line information, so function-wide
  // failures with pc -1 get none from here.
  if (found.pc >= 0 && static_cast<uint64_t>(found.pc) < p->sizelineinfo) {
    found.line = p->lineinfo[found.pc];
  }
  last_failure = found;
  if (failure) *failure = found;
  return false;
}

const VerifyFailure& LastVerifyFailure() { return last_failure; }

void ClearLastVerifyFailure() { last_failure = VerifyFailure{}; }

std::string DescribeVerifyFailure(const VerifyFailure& failure) {
  if (!failure.rule) return "no failure";
  std::string text;
  if (failure.pc >= 0) {
    text = "instruction " + std::to_string(failure.pc);
    if (failure.line >= 0) text += " (line " + std::to_string(failure.line) + ")";
  } else {
    text = "function at line " + std::to_string(failure.lineDefined);
  }
  return text + ": " + failure.rule;
}

}  // namespace tembrovia
