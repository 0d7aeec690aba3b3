// Per-build work-buffer routines of the erosion; every build behaves alike,
// and the builds that share another's set define none (frame/memory.h).
#include "frame/memory.h"
#include "frame/primitives.h"

#if TZ_WORK_MEMORY_BUILD
namespace TZ_BUILD_NS {

void* WorkAllocQwords(int32_t n) {
  // n * 8 must stay a positive 32-bit byte count; anything larger is refused
  // rather than wrapped into a short block.
  if (n < 1 || n >= (1 << 28)) return nullptr;
  return AlignedAlloc(n * 8);
}

void* WorkAllocBytes(int32_t n) {
  if (n < 1) return nullptr;
  return AlignedAlloc(n);
}

void WorkFree(void* p) { AlignedFree(p); }

}  // namespace TZ_BUILD_NS
#endif
