// The processor's cpuid instruction and the cache-size query built on it.
//
// Every cpuid of the library goes through CpuidQuery, the one seam that
// tests replace with a table of fake answers.
#pragma once
#include <cstdint>

#include "frame/primitives.h"

// Runs cpuid with the leaf and subleaf; regs receives eax, ebx, ecx, edx.
void CpuidQuery(uint32_t regs[4], int32_t leaf, int32_t subleaf);
int32_t HasCpuid();
uint32_t CpuidMaxLeaf();
int32_t IsGenuineIntel();

struct CacheLeaf2Entry {
  uint32_t descriptor;
  uint32_t size;
};

// Leaf-2 descriptors of data or unified caches of at least 128 KB, largest
// first: 55 descriptors ended by {0, 0}.
extern const CacheLeaf2Entry CacheLeaf2SizeTable[56];

// Size of the first table entry whose descriptor leaf 2 reports, or -1.
int32_t QueryCacheSizeLeaf2(const CacheLeaf2Entry* table);

// The same walk, ended early at the first entry below `smallest` bytes: the
// streaming copies look only at caches of 512 KB or more, the first 43
// entries of the table.
int32_t QueryCacheSizeLeaf2From(const CacheLeaf2Entry* table, uint32_t smallest);
inline constexpr uint32_t kStreamingSmallestCache = 512 * 1024;

// Test seams: a replacement for the cpuid instruction (null restores it),
// and forgetting the remembered cache size so the next query asks again.
using CpuidHook = void (*)(uint32_t regs[4], int32_t leaf, int32_t subleaf);
CpuidHook SetCpuidHookForTesting(CpuidHook hook);
void ResetCacheSizeForTesting();
