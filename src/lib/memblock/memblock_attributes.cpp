// GetAttribute for memory blocks: the size in bytes.
#include "lib/core/attribute_constants.h"
#include "lib/core/attribute_kinds.h"
#include "lib/memblock/memory_objects.h"

namespace tembrovia {
namespace {

int AnswerMemoryBlock(VMState* state, int32_t attribute) {
  MemoryBlock* block = nullptr;
  // The block is looked up before the attribute is checked, so an unknown id is reported even for
  // an unsupported attribute.
  if (ErrorCode error = FindMemoryBlock(state, 2, &block)) return error;
  if (attribute != kAttrSize) return ERR_UNKNOWNATTR;
  PushNumber(state, static_cast<double>(block->Size()));
  return 1;
}

}  // namespace

void RegisterMemBlockAttributes(VMState* state) {
  // Hooks this answer into GetAttribute for objects of kTypeMemory.
  RegisterAttributeKind(state, kTypeMemory, AnswerMemoryBlock);
}

}  // namespace tembrovia
