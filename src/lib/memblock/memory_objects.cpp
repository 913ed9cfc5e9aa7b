/*
 * Finds a memory block by the object id in a script argument, and registers the block list and its
 * attribute answer at library start.
 */
#include "lib/memblock/memory_objects.h"

#include "lib/core/object_registry.h"

namespace tembrovia {

ErrorCode FindMemoryBlock(VMState* state, int i, MemoryBlock** block) {
  MemoryObject* object = nullptr;
  // Read access; on failure *block is left untouched.
  if (ErrorCode error = MemBlocks(state).blocks.Find(ReadObjectId(state, i), Access::kRead, &object)) {
    return error;
  }
  *block = object->block.get();
  return ERR_NONE;
}

ErrorCode InitMemBlockLibrary(VMState* state, LibraryRuntime& runtime) {
  RegisterMemBlockAttributes(state);
  return RegisterObjectList(state, runtime.Data<MemBlockData>().blocks);
}

}  // namespace tembrovia
