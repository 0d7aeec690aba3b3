// The library's one allocator and the per-build work-buffer routines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"

struct MemoryFunctionTable {
  void* (*pfnMalloc)(size_t);
  void* (*pfnCalloc)(size_t, size_t);
  void* (*pfnRealloc)(void*, size_t);
  void (*pfnFree)(void*);
};

// The table in force: the C runtime's functions. Tests swap it to inject an
// allocation failure; returns the table that was in force before.
const MemoryFunctionTable* SetMemoryFunctionTableForTesting(const MemoryFunctionTable* table);

// Scratch memory of the erosion: n 8-byte elements or n bytes, null for a
// count below 1 (or whose byte size does not fit 31 bits). Every build
// behaves alike; three sets exist: the baseline's also serves BuildSse41,
// BuildAvx's also BuildAvx2.
#define TZ_WORK_MEMORY_BUILDS (tz_base, tz_ssse3, tz_avx)
#define TZ_WORK_MEMORY_BUILD (TZ_BUILD_IS(Base) || TZ_BUILD_IS(Ssse3) || TZ_BUILD_IS(Avx))
TZ_IN_NAMESPACES(TZ_WORK_MEMORY_BUILDS, void* WorkAllocQwords(int32_t n);
                 void* WorkAllocBytes(int32_t n); void WorkFree(void* p);)
TZ_SHARED_MEMBER(tz_sse41, tz_base, WorkAllocQwords)
TZ_SHARED_MEMBER(tz_sse41, tz_base, WorkAllocBytes)
TZ_SHARED_MEMBER(tz_sse41, tz_base, WorkFree)
TZ_SHARED_MEMBER(tz_avx2, tz_avx, WorkAllocQwords)
TZ_SHARED_MEMBER(tz_avx2, tz_avx, WorkAllocBytes)
TZ_SHARED_MEMBER(tz_avx2, tz_avx, WorkFree)
