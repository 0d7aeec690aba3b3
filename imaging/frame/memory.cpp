#include "frame/memory.h"

#include <atomic>
#include <cstdlib>

#include "frame/primitives.h"

namespace {
const MemoryFunctionTable kCrtMemoryFunctions = {&std::malloc, &std::calloc, &std::realloc,
                                                 &std::free};
std::atomic<const MemoryFunctionTable*> g_memoryFunctions{&kCrtMemoryFunctions};

// Slack: up to 63 bytes to reach a 64-byte boundary plus the 8 that hold the
// raw pointer just below the block.
constexpr size_t kSlack = 72;
}  // namespace

const MemoryFunctionTable* SetMemoryFunctionTableForTesting(const MemoryFunctionTable* table) {
  return g_memoryFunctions.exchange(table ? table : &kCrtMemoryFunctions);
}

void* AlignedAlloc(int32_t n) {
  if (n < 1) return nullptr;
  auto* raw =
      static_cast<uint8_t*>(g_memoryFunctions.load()->pfnMalloc(static_cast<size_t>(n) + kSlack));
  if (!raw) return nullptr;
  const uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + 8 + 63) & ~uintptr_t{63};
  reinterpret_cast<void**>(block)[-1] = raw;
  return reinterpret_cast<void*>(block);
}

void AlignedFree(void* p) {
  if (!p) return;
  g_memoryFunctions.load()->pfnFree(static_cast<void**>(p)[-1]);
}
