// The block fills of each build. The SSE builds find the cache size with a
// leaf-2 probe of their own on every fill above 1 MiB; the AVX builds ask
// the remembered cache-size query, and only above 2 MiB. Non-temporal
// stores are used only while more bytes remain than the cache holds, and a
// store fence ends them.
#include "frame/block_fill.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/cpuid.h"
#include "frame/target.h"

namespace TZ_BUILD_NS {
namespace {

// Largest cache of 512 KiB or more that leaf 2 reports, in bytes; -1 when
// the processor is not Intel's or reports none.
int32_t FillCacheProbe() {
  if (!IsGenuineIntel()) return -1;
  return QueryCacheSizeLeaf2From(CacheLeaf2SizeTable, kStreamingSmallestCache);
}

// The cache size the AVX builds stream above; -1 when the query fails.
int32_t RememberedCacheSize() {
  int32_t size = 0;
  return QueryCacheSize(&size) == StatusOk && size > 0 ? size : -1;
}

template <typename E>
void Single(uint8_t* p, E v) {
  std::memcpy(p, &v, sizeof(E));
}

// Ordinary stores of b bytes from p: an unaligned 16-byte head, aligned
// 16-byte stores from the first boundary on, the last 16 bytes unaligned.
// p lies on an element boundary, and 16 is a whole number of elements, so
// the pattern vector is the same at every element boundary.
void OrdinaryFill(uint8_t* p, size_t b, __m128i v) {
  if (b < 16) {
    alignas(16) uint8_t bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), v);
    std::memcpy(p, bytes, b);
    return;
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  uint8_t* q = p + (16 - reinterpret_cast<uintptr_t>(p) % 16);
  uint8_t* const end = p + b;
  for (; q + 64 <= end; q += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(q + 16), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(q + 32), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(q + 48), v);
  }
  for (; q + 16 <= end; q += 16) _mm_store_si128(reinterpret_cast<__m128i*>(q), v);
  if (q < end) _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
}

// Non-temporal 16-byte stores of whole vectors from an aligned p, then a
// fence; returns the bytes written.
size_t StreamFill(uint8_t* p, size_t b, __m128i v) {
  size_t done = 0;
  for (; done + 16 <= b; done += 16) _mm_stream_si128(reinterpret_cast<__m128i*>(p + done), v);
  _mm_sfence();
  return done;
}

// How each element size finds its cache: the SSE builds' probe above
// 1 MiB, the AVX builds' 32-bit and the AVX2 build's 64-bit fills the
// remembered size above 2 MiB; bytes and zeros never stream.
enum class Cache { Probe, Query, Never };

template <int32_t kSize>
constexpr Cache CacheOf() {
  if constexpr (kSize == 1) return Cache::Never;
  if constexpr (kSize == 4) return kHasAvx ? Cache::Query : Cache::Probe;
  if constexpr (kSize == 8) return kHasAvx2 ? Cache::Query : Cache::Probe;
  return Cache::Probe;
}

// From p on an element boundary: single elements up to a 16-byte boundary,
// non-temporal stores while more bytes remain than the cache holds, then
// ordinary stores. vec is the 16-byte pattern at p.
template <int32_t kSize>
void FillAligned(uint8_t* p, int64_t n, __m128i vec) {
  constexpr Cache kCache = CacheOf<kSize>();
  const int64_t bytes = n * kSize;
  const int64_t threshold = kCache == Cache::Query ? 0x200000 : 0x100000;
  if (kCache != Cache::Never && bytes > threshold) {
    alignas(16) uint8_t one[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(one), vec);
    while (reinterpret_cast<uintptr_t>(p) % 16 != 0 && n > 0) {
      std::memcpy(p, one, kSize);
      p += kSize;
      --n;
    }
    const int32_t cache = kCache == Cache::Query ? RememberedCacheSize() : FillCacheProbe();
    const int64_t left = n * kSize;
    if (cache > 0 && left > cache) {
      const size_t done = StreamFill(p, static_cast<size_t>(left), vec);
      p += done;
      n -= static_cast<int64_t>(done / kSize);
    }
  }
  if (n > 0) OrdinaryFill(p, static_cast<size_t>(n) * kSize, vec);
}

template <typename E>
void* Fill(const void* pattern, void* dstVoid, int32_t n) {
  constexpr int32_t kSize = sizeof(E);
  E v;
  std::memcpy(&v, pattern, kSize);
  auto* dst = static_cast<uint8_t*>(dstVoid);
  uint8_t* p = dst;
  const auto addr = reinterpret_cast<uintptr_t>(p);
  // Elements that cannot reach a vector boundary are stored one by one.
  if (addr % 2 != 0 || (kSize == 8 && addr % 4 != 0)) {
    for (int32_t i = 0; i < n; ++i) Single(p + static_cast<ptrdiff_t>(i) * kSize, v);
    return dst;
  }
  // Half an element off the element grid: the first and last elements
  // whole, then the pattern rotated by half an element from there on.
  if (addr % kSize != 0) {
    if constexpr (kSize == 4) {
      Single(p, v);
      Single(p + static_cast<ptrdiff_t>(n - 1) * 4, v);
      if (n == 1) return dst;
      v = static_cast<E>((static_cast<uint32_t>(v) >> 16) | (static_cast<uint32_t>(v) << 16));
      p += 2;
      n -= 1;
    } else if constexpr (kSize == 8) {
      Single(p, v);
      Single(p + static_cast<ptrdiff_t>(n - 1) * 8, v);
      if (n == 1) return dst;
      v = static_cast<E>((static_cast<uint64_t>(v) >> 32) | (static_cast<uint64_t>(v) << 32));
      p += 4;
      n -= 1;
    }
  }
  __m128i vec;
  if constexpr (kSize == 2)
    vec = _mm_set1_epi16(static_cast<int16_t>(v));
  else if constexpr (kSize == 4)
    vec = _mm_set1_epi32(static_cast<int32_t>(v));
  else
    vec = _mm_set1_epi64x(static_cast<int64_t>(v));
  FillAligned<kSize>(p, n, vec);
  return dst;
}

template <typename E, typename V>
PrimStatus CheckedFill(V value, V* dst, int32_t n) {
  if (!dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  E bits;
  std::memcpy(&bits, &value, sizeof(E));
  Fill<E>(&bits, dst, n);
  return StatusOk;
}

}  // namespace

void* BlockFill32(const void* pattern, void* dst, int32_t n) { return Fill<uint32_t>(pattern, dst, n); }
void* BlockFill64(const void* pattern, void* dst, int32_t n) { return Fill<uint64_t>(pattern, dst, n); }
void* BlockFill16(const void* pattern, void* dst, int32_t n) { return Fill<uint16_t>(pattern, dst, n); }

void* BlockFill128(const void* pattern, void* dstVoid, int32_t n) {
  __m128i v = _mm_loadu_si128(static_cast<const __m128i*>(pattern));
  auto* dst = static_cast<uint8_t*>(dstVoid);
  uint8_t* p = dst;
  const auto addr = reinterpret_cast<uintptr_t>(p);
  if (addr % 16 != 0) {
    if (addr % 8 != 0) {
      for (int32_t i = 0; i < n; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + static_cast<ptrdiff_t>(i) * 16), v);
      return dst;
    }
    // Half an element off: the low half first, the pattern's halves
    // exchanged from there on, the last element's high half at the end.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + static_cast<ptrdiff_t>(n) * 16 - 8), v);
    p += 8;
    n -= 1;
    if (n == 0) return dst;
  }
  FillAligned<16>(p, n, v);
  return dst;
}

void* BlockFill8(uint8_t value, void* dst, int32_t n) {
  FillAligned<1>(static_cast<uint8_t*>(dst), n, _mm_set1_epi8(static_cast<char>(value)));
  return dst;
}

void* BlockZero(void* dst, int32_t n) {
  FillAligned<1>(static_cast<uint8_t*>(dst), n, _mm_setzero_si128());
  return dst;
}

PrimStatus CheckedFill_S32(int32_t value, int32_t* dst, int32_t n) {
  return CheckedFill<uint32_t>(value, dst, n);
}
PrimStatus CheckedFill_F32(float value, float* dst, int32_t n) {
  return CheckedFill<uint32_t>(value, dst, n);
}
PrimStatus CheckedFill_F64(double value, double* dst, int32_t n) {
  return CheckedFill<uint64_t>(value, dst, n);
}

}  // namespace TZ_BUILD_NS
