#include "frame/cpuid.h"

#include <cpuid.h>

#include <atomic>

namespace {
std::atomic<CpuidHook> g_cpuidHook{nullptr};

// The remembered query: CacheSizeState is 1 until the first query ends. The
// size is published before the state, so a reader that sees a final state
// and then reads the size never sees the initial 0 with StatusOk.
std::atomic<int32_t> CacheSizeState{1};
std::atomic<int32_t> CacheSizeBytes{0};

constexpr uint32_t KB = 1024, MB = 1024 * 1024;
}  // namespace

constexpr CacheLeaf2Entry CacheLeaf2SizeTable[56] = {
    {0xEC, 24 * MB},  {0xEB, 18 * MB},  {0x4D, 16 * MB},  {0xEA, 12 * MB},  {0x4C, 12 * MB},
    {0xE4, 8 * MB},   {0xDE, 8 * MB},   {0x4B, 8 * MB},   {0x47, 8 * MB},   {0x4E, 6 * MB},
    {0x4A, 6 * MB},   {0xE3, 4 * MB},   {0xDD, 4 * MB},   {0xD8, 4 * MB},   {0x49, 4 * MB},
    {0x29, 4 * MB},   {0x46, 4 * MB},   {0x48, 3 * MB},   {0xE2, 2 * MB},   {0xDC, 2 * MB},
    {0xD7, 2 * MB},   {0xD2, 2 * MB},   {0x25, 2 * MB},   {0x7D, 2 * MB},   {0x85, 2 * MB},
    {0x45, 2 * MB},   {0xD6, 1 * MB},   {0xD1, 1 * MB},   {0x23, 1 * MB},   {0x87, 1 * MB},
    {0x7C, 1 * MB},   {0x78, 1 * MB},   {0x84, 1 * MB},   {0x44, 1 * MB},   {0xD0, 512 * KB},
    {0x22, 512 * KB}, {0x7B, 512 * KB}, {0x80, 512 * KB}, {0x86, 512 * KB}, {0x3E, 512 * KB},
    {0x7F, 512 * KB}, {0x83, 512 * KB}, {0x43, 512 * KB}, {0x3D, 384 * KB}, {0x21, 256 * KB},
    {0x7A, 256 * KB}, {0x82, 256 * KB}, {0x3C, 256 * KB}, {0x3F, 256 * KB}, {0x42, 256 * KB},
    {0x3A, 192 * KB}, {0x79, 128 * KB}, {0x39, 128 * KB}, {0x3B, 128 * KB}, {0x41, 128 * KB},
    {0x00, 0},
};
static_assert(sizeof(CacheLeaf2SizeTable) / sizeof(CacheLeaf2SizeTable[0]) == 56);
static_assert(CacheLeaf2SizeTable[42].size == kStreamingSmallestCache &&
                  CacheLeaf2SizeTable[43].size < kStreamingSmallestCache,
              "the streaming copies' descriptors are the table's first 43");

CpuidHook SetCpuidHookForTesting(CpuidHook hook) { return g_cpuidHook.exchange(hook); }

void ResetCacheSizeForTesting() {
  CacheSizeBytes.store(0);
  CacheSizeState.store(1);
}

void CpuidQuery(uint32_t regs[4], int32_t leaf, int32_t subleaf) {
  if (CpuidHook hook = g_cpuidHook.load()) {
    hook(regs, leaf, subleaf);
    return;
  }
  unsigned a, b, c, d;
  __cpuid_count(static_cast<unsigned>(leaf), static_cast<unsigned>(subleaf), a, b, c, d);
  regs[0] = a;
  regs[1] = b;
  regs[2] = c;
  regs[3] = d;
}

// Every x86-64 processor has cpuid.
int32_t HasCpuid() { return 1; }

uint32_t CpuidMaxLeaf() {
  uint32_t r[4];
  CpuidQuery(r, 0, 0);
  return r[0];
}

int32_t IsGenuineIntel() {
  uint32_t r[4];
  CpuidQuery(r, 0, 0);
  return r[1] == 0x756E6547u && r[3] == 0x49656E69u && r[2] == 0x6C65746Eu;
}

int32_t QueryCacheSizeLeaf2(const CacheLeaf2Entry* table) {
  return QueryCacheSizeLeaf2From(table, 0);
}

int32_t QueryCacheSizeLeaf2From(const CacheLeaf2Entry* table, uint32_t smallest) {
  uint32_t r[4];
  CpuidQuery(r, 2, 0);
  if ((r[0] & 0xFF) != 1) return -1;
  uint8_t bytes[16];
  int count = 0;
  for (int i = 0; i < 4; ++i) {
    if (r[i] & 0x80000000u) continue;  // this register holds no descriptors
    for (int k = (i == 0) ? 1 : 0; k < 4; ++k)
      bytes[count++] = static_cast<uint8_t>(r[i] >> (8 * k));
  }
  if (count == 0) return -1;
  // The table lists larger caches first, so the first entry below the
  // smallest size wanted ends the walk as the end marker does.
  for (const CacheLeaf2Entry* e = table; e->descriptor != 0 && e->size >= smallest; ++e)
    for (int k = 0; k < count; ++k)
      if ((e->descriptor & 0xFF) == bytes[k]) return static_cast<int32_t>(e->size);
  return -1;
}

namespace {
// Largest data or unified cache enumerated by leaf 4; 0 when there is none.
int32_t LargestLeaf4Cache() {
  int64_t largest = 0;
  for (int32_t sub = 0; sub < 32; ++sub) {
    uint32_t r[4];
    CpuidQuery(r, 4, sub);
    const uint32_t type = r[0] & 0x1F;
    if (type == 0) break;
    if (type == 2) continue;  // instruction cache
    // ways x partitions x line size x sets, formed in 64 bits so that no
    // reported geometry can wrap into a small or negative size.
    const int64_t size = int64_t((r[1] >> 22) + 1) * int64_t(((r[1] >> 12) & 0x3FF) + 1) *
                         int64_t((r[1] & 0xFFF) + 1) * (int64_t(r[2]) + 1);
    if (size > largest) largest = size;
  }
  return largest > INT32_MAX ? INT32_MAX : static_cast<int32_t>(largest);
}
}  // namespace

PrimStatus QueryCacheSize(int32_t* pSize) {
  if (!pSize) return StatusNullPointer;
  int32_t state = CacheSizeState.load(std::memory_order_acquire);
  if (state != 1) {
    *pSize = CacheSizeBytes.load(std::memory_order_relaxed);
    return state;
  }
  int32_t size = 0;
  uint32_t maxLeaf = 0;
  if (!HasCpuid() || (maxLeaf = CpuidMaxLeaf()) < 2 || !IsGenuineIntel()) {
    state = StatusCacheUnknown;
  } else if (maxLeaf >= 4) {
    size = LargestLeaf4Cache();
    state = size > 0 ? StatusOk : StatusCacheNoSize;
  } else {
    const int32_t leaf2 = QueryCacheSizeLeaf2(CacheLeaf2SizeTable);
    state = leaf2 >= 0 ? StatusOk : StatusCacheNoSize;
    size = leaf2 >= 0 ? leaf2 : 0;
  }
  CacheSizeBytes.store(size, std::memory_order_relaxed);
  CacheSizeState.store(state, std::memory_order_release);
  *pSize = size;
  return state;
}
