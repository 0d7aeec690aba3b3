#include "frame/block_copy.h"

// Above 0x1FFFFFFF elements the byte count no longer fits a signed 32-bit
// value; whole chunks go first and the last piece keeps 8 to 0x1FFFFFFF
// elements, so no piece is ever empty.
Copy32ChunkPlan PlanCopy32Chunks(int32_t n) {
  if (n <= 0x1FFFFFFF) return {0, n};
  const int32_t chunks = (n - 8) / kCopy32ChunkElements;
  return {chunks, n - chunks * kCopy32ChunkElements};
}
