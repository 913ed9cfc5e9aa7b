// The chunk format: a 21-byte header (signature ESC "VXB", endianness byte, eight size bytes,
// the test number) followed by the main prototype and, recursively, those nested in it.
#pragma once

#include <cstdint>
#include <string>

#include "vm/state.h"

namespace tembrovia {

constexpr char kChunkSignature[4] = {'\x1B', 'V', 'X', 'B'};
constexpr uint8_t kChunkSizes[8] = {4, 4, 4, 6, 8, 9, 9, 8};
constexpr double kChunkTestNumber = 31415926.535897933;
constexpr size_t kChunkHeaderSize = 21;

// Reads a chunk (raising the load errors) and returns its main prototype.
Proto* UndumpChunk(VMState* L, ChunkReader reader, void* readerData, InternedString* name);

// Why the verifier refused a prototype: the rule and where. The player reports only
// ERR_BADBYTECODE; the toolkit (vxasm, vxpack, vxdump) shows this.
struct VerifyFailure {
  const char* rule = nullptr;  // "the last instruction is not a return" ...; null: none
  int64_t pc = -1;             // the instruction index, -1 for a rule about the function
  int32_t line = -1;           // its line from the line information, -1 when there is none
  int32_t lineDefined = 0;     // the function's first line
};

// Checks one prototype's code; false when it is not safe to run, with the reason in
// *failure when given. Every refusal also becomes LastVerifyFailure() of this thread, so a
// tool can explain why a load ended with ERR_BADBYTECODE.
bool VerifyProto(const Proto* p, VerifyFailure* failure = nullptr);
const VerifyFailure& LastVerifyFailure();
void ClearLastVerifyFailure();

// "instruction 12 (line 7): B is not a register of the frame" and the like.
std::string DescribeVerifyFailure(const VerifyFailure& failure);

// Writes a prototype as a chunk; returns the first non-zero writer status.
int DumpProto(VMState* L, const Proto* p, ChunkWriter writer, void* writerData);

// The label a chunk name becomes ("=" and "@" dropped, binary names replaced).
std::string ChunkLabel(const char* name);

}  // namespace tembrovia
