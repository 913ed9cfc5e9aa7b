/*
 * Lists a compiled chunk as assembler text by loading it into a fresh VM state with the VM's own
 * loader and walking the loaded main function's prototype tree. Lister emits each function's
 * directives, then its nested functions, then its instructions with labels and line markers. Load
 * failures become text through LoadProblem, which reads the verifier failure recorded by the most
 * recent load; LoadForTools clears that record first. Each entry point opens its own state and
 * closes it before returning.
 */
#include <set>
#include <string>

#include "asm/asm_text.h"
#include "asm/assembler.h"
#include "common/format_error.h"
#include "vm/chunk.h"
#include "vm/api.h"
#include "vm/opcodes.h"
#include "vm/state.h"
#include "vm/string_table.h"

namespace tembrovia {
namespace {

// Accumulates the whole listing in out; Function recurses once per nested prototype.
class Lister {
 public:
  std::string out;

  // Source pointers are compared, not their text, so a child sharing its parent's source string
  // lists no .source of its own.
  void Function(const Proto* p, const InternedString* parentSource, const std::string& name, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    Line(indent, ".function " + name);
    std::string in = indent + "  ";
    if (p->source != nullptr && p->source != parentSource) Line(in, ".source " + QuoteString(View(p->source)));
    Line(in, ".linedefined " + std::to_string(p->lineDefined));
    Line(in, ".params " + std::to_string(p->numparams));
    if (p->is_vararg) Line(in, ".vararg " + std::to_string(p->is_vararg));
    Line(in, ".maxstack " + std::to_string(p->maxstacksize));
    Line(in, ".upvalues " + std::to_string(p->nups));
    for (uint32_t i = 0; i < p->sizeupvalues; ++i) {
      Line(in, ".upvalue " + QuoteString(p->upvalues[i] ? View(p->upvalues[i]) : ""));
    }
    for (uint32_t i = 0; i < p->sizelocvars; ++i) {
      const LocalVariable& v = p->locvars[i];
      Line(in, ".local " + QuoteString(v.name ? View(v.name) : "") + ", " + std::to_string(v.startpc) +
                   ", " + std::to_string(v.endpc));
    }
    for (uint32_t i = 0; i < p->sizek; ++i) {
      const Value& k = p->k[i];
      std::string text = k.tag == TagNumber ? FormatAsmNumber(k.n)
                         : k.tag == TagString ? QuoteString(View(AsString(k)))
                                              : "nil";
      Line(in, ".const " + text + "  ; k" + std::to_string(i));
    }
    // Nested functions are listed before this function's code, each one indent level deeper.
    for (uint32_t i = 0; i < p->sizep; ++i) Function(p->p[i], p->source, ChildName(name, i), depth + 1);

    // Targets are collected before the code is listed so that a label line can precede the
    // instruction it names.
    std::set<int64_t> targets = JumpTargets(p);
    int line = -1;
    for (uint32_t pc = 0; pc < p->sizecode; ++pc) {
      if (targets.count(pc)) Line(indent, "L" + std::to_string(pc) + ":");
      if (p->sizelineinfo != 0 && p->lineinfo[pc] != line) {
        line = p->lineinfo[pc];
        Line(in, ".line " + std::to_string(line));
      }
      Line(in, Render(p, pc, name));
    }
    Line(indent, ".end");
  }

 private:
  // Children of main are f0, f1, …; the second child of f0 is f0_1, so names show the nesting
  // path.
  static std::string ChildName(const std::string& parent, uint32_t index) {
    return (parent == "main" ? std::string("f") : parent + "_") + std::to_string(index);
  }

  void Line(const std::string& indent, const std::string& text) { out += indent + text + "\n"; }

  // Offsets count from the next instruction: a jump at pc 5 with offset -3 targets pc 3. Returns
  // -1 for opcodes without a target.
  static int64_t TargetOf(const Proto* p, uint32_t pc) {
    Instruction i = LoadedCode(p)[pc];
    int op = GetOp(i);
    if (op == OP_JUMP) return pc + 1 + static_cast<int64_t>(GetSJ(i));
    if (op == OP_NUMLOOP || op == OP_ITERPREP) return pc + 1 + static_cast<int64_t>(GetSBx(i));
    return -1;
  }

  static std::set<int64_t> JumpTargets(const Proto* p) {
    std::set<int64_t> targets;
    for (uint32_t pc = 0; pc < p->sizecode; ++pc) {
      int64_t t = TargetOf(p, pc);
      // Targets outside the code get no label, and Render then prints the raw offset instead.
      if (t >= 0 && t < p->sizecode) targets.insert(t);
    }
    return targets;
  }

  static std::string Lower(const char* name) {
    std::string s(name);
    // Lowercases ASCII letters only; adding 32 maps 'A' to 'a'.
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  }

  static std::string Reg(int r) { return "r" + std::to_string(r); }
  // Operands at or above kRkConstantBase name constants, numbered from that base; lower values are
  // registers.
  static std::string Rk(int x) { return x >= kRkConstantBase ? "k" + std::to_string(x - kRkConstantBase) : Reg(x); }

  static std::string Render(const Proto* p, uint32_t pc, const std::string& name) {
    Instruction i = LoadedCode(p)[pc];
    int op = GetOp(i);
    char word[16];
    std::snprintf(word, sizeof word, "0x%08X", i);
    // An opcode beyond the table is listed as its whole instruction word in hexadecimal.
    if (op >= kOpcodeCount) return ".word " + std::string(word);
    const OpcodeInfo& info = kOpcodes[op];
    std::string text = Lower(info.name);
    auto targetText = [&](int64_t offset) {
      int64_t target = pc + 1 + offset;
      return target >= 0 && target < p->sizecode ? "L" + std::to_string(target) : std::to_string(offset);
    };
    if (info.format == OpFormat::J) {
      text += " " + targetText(GetSJ(i));
      // The G field prints as "sub" for kSubroutineFlag, as a number for any other nonzero value,
      // and is omitted when zero.
      if (GetG(i) == kSubroutineFlag) {
        text += ", sub";
      } else if (GetG(i) != 0) {
        text += ", " + std::to_string(GetG(i));
      }
      return text;
    }
    int a = GetA(i);
    // Only these opcodes show A as a register name; every other opcode shows it as a plain number.
    bool registerA = (info.flags & kSetsA) || op == OP_WRITEGLOBAL || op == OP_WRITEUPVALUE ||
                     op == OP_WRITEFIELD || op == OP_CALL || op == OP_CALLRETURN || op == OP_RETURN ||
                     op == OP_NUMLOOP || op == OP_ITERLOOP || op == OP_ITERPREP || op == OP_STORELIST ||
                     op == OP_STORELISTTOP || op == OP_CLOSEUPVALUES;
    text += " " + (registerA ? Reg(a) : std::to_string(a));
    switch (info.format) {
      case OpFormat::ABC: {
        int b = GetB(i), c = GetC(i);
        text += ", " + ((info.flags & kBRk) ? Rk(b) : (info.flags & kBReg) ? Reg(b) : std::to_string(b));
        text += ", " + ((info.flags & kCRk) ? Rk(c) : std::to_string(c));
        break;
      }
      case OpFormat::ABx:
        if (info.flags & kBxConst) {
          text += ", k" + std::to_string(GetBx(i));
        } else if (op == OP_MAKECLOSURE && static_cast<uint32_t>(GetBx(i)) < p->sizep) {
          text += ", " + ChildName(name, static_cast<uint32_t>(GetBx(i)));
        } else {
          text += ", " + std::to_string(GetBx(i));
        }
        break;
      case OpFormat::AsBx:
        text += ", " + targetText(GetSBx(i));
        break;
      default:
        break;
    }
    return text;
  }
};

struct Source {
  std::string_view bytes;
};

// The loader's refusal as the toolkit shows it.
std::string LoadProblem(ErrorCode status) {
  // For a bad-bytecode status with no rule recorded, the problem is reported as too-deep function
  // nesting.
  std::string text = FormatError(status);
  if (status == ERR_BADBYTECODE) {
    const VerifyFailure& failure = LastVerifyFailure();
    text += failure.rule ? " " + DescribeVerifyFailure(failure) : " functions nested too deeply";
  }
  return text;
}

// Loads the chunk into L; ERR_NONE and the main function on the stack, or the loader's code.
ErrorCode LoadForTools(VMState* L, std::string_view chunk) {
  // Clearing first keeps a rule recorded by an earlier load from being reported for this chunk.
  ClearLastVerifyFailure();
  return LoadBuffer(L, chunk.data(), chunk.size(), "=chunk");
}

}  // namespace

// Loads into a throwaway state; the message is built after the state is closed, from the status
// code and the recorded verifier failure.
std::string ChunkProblem(std::string_view chunk) {
  VMState* L = NewState();
  if (L == nullptr) return "out of memory";
  ErrorCode status = LoadForTools(L, chunk);
  CloseState(L);
  return status == ERR_NONE ? std::string() : LoadProblem(status);
}

DisassemblyResult Disassemble(std::string_view chunk) {
  DisassemblyResult result;
  VMState* L = NewState();
  if (L == nullptr) {
    result.error = "out of memory";
    return result;
  }
  ErrorCode status = LoadForTools(L, chunk);
  if (status != ERR_NONE) {
    result.error = "cannot load the chunk: " + LoadProblem(status);
  } else {
    // On success LoadForTools leaves the main function on top of the stack.
    const Value& f = L->top[-1];
    Lister lister;
    lister.out = "; a chunk listing: vxasm reads it back\n";
    // A null parent source means main always lists its own .source when it has one.
    lister.Function(AsClosure(f)->script.proto, nullptr, "main", 0);
    result.listing = std::move(lister.out);
  }
  CloseState(L);
  return result;
}

}  // namespace tembrovia
