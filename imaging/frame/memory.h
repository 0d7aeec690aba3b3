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

TZ_IN_EACH_BUILD(
// Scratch memory of the erosion: n 8-byte elements or n bytes, null for a
// count below 1 (or whose byte size does not fit 31 bits).
void* WorkAllocQwords(int32_t n);
void* WorkAllocBytes(int32_t n);
void WorkFree(void* p);
)
