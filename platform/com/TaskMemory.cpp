// Task memory: the allocator shared by callers and callees for out-parameter blocks.
#include <cstdlib>

#include "platform/com/ComApi.h"

extern "C" {

LPVOID CoTaskMemAlloc(SIZE_T size) {
  // A zero-byte request still gives a distinct block that CoTaskMemFree accepts.
  return std::malloc(size == 0 ? 1 : size);
}

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) {
  if (!block) return CoTaskMemAlloc(size);
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void CoTaskMemFree(LPVOID block) { std::free(block); }

}  // extern "C"
