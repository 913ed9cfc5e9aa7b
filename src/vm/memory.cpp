#include "vm/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "vm/errors.h"
#include "vm/gc.h"

namespace tembrovia {

size_t DefaultMemoryLimit() {
  uint64_t limit = UINT64_MAX;
  long pages = sysconf(_SC_PHYS_PAGES);
  long pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && pageSize > 0) limit = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
  rlimit address{};
  if (getrlimit(RLIMIT_AS, &address) == 0 && address.rlim_cur != RLIM_INFINITY) {
    limit = std::min<uint64_t>(limit, address.rlim_cur);
  }
  if (limit == UINT64_MAX) return 0;
  // Half: the rest is for the program around the VM, and a growing block needs its old and
  // new copy at once.
  return static_cast<size_t>(std::min<uint64_t>(limit / 2, SIZE_MAX));
}

void* Allocate(VMState* L, void* block, size_t oldSize, size_t newSize) {
  GlobalState* g = G(L);
  if (newSize == 0) {
    std::free(block);
    g->bytesInUse -= oldSize;
    return nullptr;
  }
  // Out of memory is reported like any runtime error: at the running script line.
  if (newSize >= 0xFFFFFFFDu) RaiseError(L, ERR_MEM);
  if (g->memoryLimit != 0 && newSize > oldSize &&
      g->bytesInUse + (newSize - oldSize) > g->memoryLimit) {
    RaiseError(L, ERR_MEM);
  }
  void* result = std::realloc(block, newSize);
  if (result == nullptr) RaiseError(L, ERR_MEM);
  g->bytesInUse = g->bytesInUse - oldSize + newSize;
  return result;
}

void CheckGC(VMState* L) {
  if (G(L)->bytesInUse >= G(L)->threshold) CollectGarbage(L);
}

char* ScratchBuffer(VMState* L, size_t n) {
  GlobalState* g = G(L);
  if (n > g->bufferSize) {
    if (n < 32) n = 32;
    g->buffer = ResizeArray(L, g->buffer, g->bufferSize, n);
    g->bufferSize = n;
  }
  return g->buffer;
}

}  // namespace tembrovia
