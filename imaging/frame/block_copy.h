// The unchecked block routines under the checked copies and moves, per
// build. They check nothing: counts are bytes, at least 1, pointers valid.
// Byte counts are size_t, so a caller that forms a product of an element
// count never has to squeeze it through 32 bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(
    // Overlap-safe move (the semantics of memmove).
    void BlockMove(const void* src, void* dst, size_t n);)

// The forward copy of the three SSE builds; large copies stream past the
// cache when the processor's leaf-2 descriptors say the copy would evict
// it. StreamingCacheSize is that probe: the cache size in bytes (the
// baseline's share of one core), 0 when unknown; it remembers nothing.
#define TZ_STREAMING_COPY_BUILDS (tz_base, tz_ssse3, tz_sse41)
#define TZ_STREAMING_COPY_BUILD (TZ_BUILD_IS(Base) || TZ_BUILD_IS(Ssse3) || TZ_BUILD_IS(Sse41))
TZ_IN_NAMESPACES(TZ_STREAMING_COPY_BUILDS,
                 void* BlockCopyStreaming(const void* src, void* dst, size_t n);
                 uint32_t StreamingCacheSize();)

// The AVX builds' forward copies: the string-move copy (direction flag saved,
// cleared and restored; one routine, BuildAvx's, serves both) and the 32-byte
// vector copy. BuildAvx's vector copy returns dst, BuildAvx2's dst + n.
#define TZ_VECTOR_COPY_BUILD (TZ_BUILD_IS(Avx) || TZ_BUILD_IS(Avx2))
namespace tz_avx {
void BlockCopyLarge(const void* src, void* dst, size_t n);
void* BlockCopyVector(const void* src, void* dst, size_t n);
void BlockMoveVector(const void* src, void* dst, size_t n);
}  // namespace tz_avx
TZ_SHARED_MEMBER(tz_avx2, tz_avx, BlockCopyLarge)
namespace tz_avx2 {
void* BlockCopyVector(const void* src, void* dst, size_t n);
}  // namespace tz_avx2

// The plain forward copy: aligned 16-byte stores, no probe, no streaming.
// Copies nothing for n below 1. Exists once.
namespace tz_base {
void* BlockCopyPlain(const void* src, void* dst, int32_t n);
}

// How CheckedCopy32 cuts a count whose byte size does not fit a signed 32-bit
// value: `chunks` pieces of kCopy32ChunkElements, then `lastElements`.
inline constexpr int32_t kCopy32ChunkElements = 0x1FFFFFF8;
struct Copy32ChunkPlan {
  int32_t chunks;
  int32_t lastElements;
};
Copy32ChunkPlan PlanCopy32Chunks(int32_t n);
