// The block fills of each build. The SSE builds (and the AVX build's 64-bit
// and 16-byte fills, which are theirs) find the cache size with a leaf-2
// probe of their own on every fill above 1 MiB; the AVX builds' 32-bit
// streaming fill and the AVX2 build's 64-bit fill ask the remembered
// cache-size query, and only above 2 MiB. Non-temporal stores are used only
// when more bytes remain than the cache holds, and a store fence ends them.
//
// Within a routine the order of the stores is free: every path writes each
// element's bytes, and only those, with the pattern as it continues at that
// address.
#include "frame/block_fill.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "frame/cpuid.h"
#include "frame/target.h"

// Which of the family's routines this build defines: the SSE builds'
// pattern-pointer fills, the leaf-2 probe and the fills that use it (the
// AVX build runs the 64-bit and 16-byte ones), the AVX builds' value fills.
#define TZ_FILL_SSE_BUILD (TZ_BUILD_IS(Base) || TZ_BUILD_IS(Ssse3) || TZ_BUILD_IS(Sse41))
#define TZ_FILL_PROBING_BUILD (TZ_FILL_SSE_BUILD || TZ_BUILD_IS(Avx))
#define TZ_FILL_AVX_BUILD (TZ_BUILD_IS(Avx) || TZ_BUILD_IS(Avx2))

namespace TZ_BUILD_NS {

#if TZ_FILL_PROBING_BUILD
// Asked anew on every call: nothing is remembered, so a fill never reads a
// size another thread is writing. The descriptors of caches of 512 KiB or
// more, through the library's one leaf-2 table and vendor check.
int32_t FillCacheProbe() {
  if (!IsGenuineIntel()) return -1;
  return QueryCacheSizeLeaf2From(CacheLeaf2SizeTable, kStreamingSmallestCache);
}
#endif

namespace {

template <typename E>
void Single(uint8_t* p, E v) {
  std::memcpy(p, &v, sizeof(E));
}

// n elements stored one by one, for addresses from which the elements can
// never reach a vector boundary.
template <typename E>
void Singles(uint8_t* p, E v, int64_t n) {
  for (; n > 0; --n, p += sizeof(E)) Single(p, v);
}

#if TZ_FILL_PROBING_BUILD
// Ordinary stores of b bytes from p: an unaligned 16-byte head, aligned
// 16-byte stores from the first boundary above p on, the last 16 bytes
// unaligned. p lies on an element boundary and 16 is a whole number of
// elements, so the pattern vector is the same at every element boundary.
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

// From p on an element boundary: above 1 MiB, single elements up to a
// 16-byte boundary and non-temporal stores while more bytes remain than
// the probed cache holds; then ordinary stores. vec is the 16-byte pattern
// at p.
template <int32_t kSize>
void FillAligned(uint8_t* p, int64_t n, __m128i vec) {
  if (n * kSize > 0x100000) {
    alignas(16) uint8_t one[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(one), vec);
    while (reinterpret_cast<uintptr_t>(p) % 16 != 0 && n > 0) {
      std::memcpy(p, one, kSize);
      p += kSize;
      --n;
    }
    const int32_t cache = FillCacheProbe();
    const int64_t left = n * kSize;
    if (cache > 0 && left > cache) {
      const size_t done = StreamFill(p, static_cast<size_t>(left), vec);
      p += done;
      n -= static_cast<int64_t>(done / kSize);
    }
  }
  if (n > 0) OrdinaryFill(p, static_cast<size_t>(n) * kSize, vec);
}

// The SSE builds' fill of 2-, 4- and 8-byte elements from a pattern.
template <typename E>
void* ProbedFill(const void* pattern, void* dstVoid, int32_t n) {
  constexpr int32_t kSize = sizeof(E);
  E v;
  std::memcpy(&v, pattern, kSize);
  auto* dst = static_cast<uint8_t*>(dstVoid);
  uint8_t* p = dst;
  const auto addr = reinterpret_cast<uintptr_t>(p);
  if (addr % 2 != 0 || (kSize == 8 && addr % 4 != 0)) {
    Singles(p, v, n);
    return dst;
  }
  // Half an element off the element grid: the first and last elements
  // whole, then the pattern rotated by half an element from there on.
  if (addr % kSize != 0) {
    constexpr int kHalf = 4 * kSize;  // half an element, in bits
    Single(p, v);
    Single(p + static_cast<ptrdiff_t>(n - 1) * kSize, v);
    if (n == 1) return dst;
    v = static_cast<E>((v >> kHalf) | static_cast<E>(v << kHalf));
    p += kSize / 2;
    n -= 1;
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
#endif

#if TZ_FILL_AVX_BUILD
// Below 256 bytes: the bits of b from the highest, each chunk stored at the
// next position. Every position is a whole number of elements from the
// start, so the vector's low bytes are the pattern there.
void AvxSmall(uint8_t* p, size_t b, __m256i v) {
  const __m128i h = _mm256_castsi256_si128(v);
  for (size_t chunk = 128; chunk >= 32; chunk /= 2)
    if (b & chunk) {
      for (size_t k = 0; k < chunk; k += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + k), v);
      p += chunk;
    }
  if (b & 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), h);
    p += 16;
  }
  if (b & 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), h);
    p += 8;
  }
  const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(h));
  if (b & 4) {
    Single(p, low);
    p += 4;
  }
  if (b & 2) {
    Single(p, static_cast<uint16_t>(low));
    p += 2;
  }
  if (b & 1) Single(p, static_cast<uint8_t>(low));
}

// The AVX builds' ordinary fill of b bytes from p on an element boundary,
// v the pattern broadcast from p (period 4 bytes or less, so the same at
// every element boundary). From 256 bytes: one unaligned head store, then
// aligned stores from the next 32-byte boundary, backward in 16-byte
// stores once 32 KiB or more remain there.
void AvxFill(uint8_t* p, size_t b, __m256i v) {
  if (b < 256) {
    AvxSmall(p, b, v);
    return;
  }
  uint8_t* const end = p + b;
  if (const size_t mis = reinterpret_cast<uintptr_t>(p) % 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    p += 32 - mis;
  }
  size_t rest = static_cast<size_t>(end - p);
  if (rest >= 0x8000) {
    if (rest % 64 != 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 64), v);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), v);
      rest -= rest % 64;
    }
    const __m128i h = _mm256_castsi256_si128(v);
    for (uint8_t* q = p + rest; q > p; q -= 64) {
      _mm_store_si128(reinterpret_cast<__m128i*>(q - 16), h);
      _mm_store_si128(reinterpret_cast<__m128i*>(q - 32), h);
      _mm_store_si128(reinterpret_cast<__m128i*>(q - 48), h);
      _mm_store_si128(reinterpret_cast<__m128i*>(q - 64), h);
    }
    return;
  }
  for (; rest >= 256; rest -= 256, p += 256)
    for (int k = 0; k < 256; k += 32) _mm256_store_si256(reinterpret_cast<__m256i*>(p + k), v);
  AvxSmall(p, rest, v);
}

template <typename E>
__m256i Broadcast(E v) {
  if constexpr (sizeof(E) == 1)
    return _mm256_set1_epi8(static_cast<char>(v));
  else if constexpr (sizeof(E) == 2)
    return _mm256_set1_epi16(static_cast<int16_t>(v));
  else if constexpr (sizeof(E) == 4)
    return _mm256_set1_epi32(static_cast<int32_t>(v));
  else
    return _mm256_set1_epi64x(static_cast<int64_t>(v));
}

// Elements off their own grid are stored one by one; the others filled as
// bytes of the broadcast pattern.
template <typename E>
void* AvxElements(E value, void* dstVoid, int32_t n) {
  auto* p = static_cast<uint8_t*>(dstVoid);
  if (reinterpret_cast<uintptr_t>(p) % sizeof(E) != 0)
    Singles(p, value, n);
  else
    AvxFill(p, static_cast<size_t>(n) * sizeof(E), Broadcast(value));
  return dstVoid;
}

// The remembered cache size, or -1 when the query fails.
int32_t RememberedCacheSize() {
  int32_t size = 0;
  return QueryCacheSize(&size) == StatusOk && size > 0 ? size : -1;
}
#endif

}  // namespace

#if TZ_FILL_SSE_BUILD
void* BlockFill32(const void* pattern, void* dst, int32_t n) {
  return ProbedFill<uint32_t>(pattern, dst, n);
}
void* BlockFill16(const void* pattern, void* dst, int32_t n) {
  return ProbedFill<uint16_t>(pattern, dst, n);
}
void* BlockFill32ByValue(uint32_t value, void* dst, int32_t n) {
  const uint32_t local = value;
  return BlockFill32(&local, dst, n);
}
#endif

#if TZ_FILL_PROBING_BUILD
void* BlockFill64(const void* pattern, void* dst, int32_t n) {
  return ProbedFill<uint64_t>(pattern, dst, n);
}
void* BlockFill64ByValue(uint64_t value, void* dst, int32_t n) {
  const uint64_t local = value;
  return BlockFill64(&local, dst, n);
}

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
#endif

#if TZ_FILL_AVX_BUILD
void* BlockFill32(uint32_t value, void* dst, int32_t n) { return AvxElements(value, dst, n); }
void* BlockFill16(uint16_t value, void* dst, int32_t n) { return AvxElements(value, dst, n); }
void* BlockFill8(uint8_t value, void* dst, int32_t n) { return AvxElements(value, dst, n); }
void* BlockZero(void* dst, int32_t n) { return AvxElements(uint8_t{0}, dst, n); }

void* BlockFill32Streaming(uint32_t value, void* dstVoid, int32_t n) {
  auto* p = static_cast<uint8_t*>(dstVoid);
  const int64_t bytes = static_cast<int64_t>(n) * 4;
  if (bytes <= 0x200000 || reinterpret_cast<uintptr_t>(p) % 4 != 0)
    return BlockFill32(value, dstVoid, n);
  const int32_t cache = RememberedCacheSize();
  if (cache <= 0 || cache >= bytes) return BlockFill32(value, dstVoid, n);
  const __m256i v = Broadcast(value);
  // A head of 64 ordinary bytes covers the way to the 64-byte boundary.
  if (const size_t head = (64 - reinterpret_cast<uintptr_t>(p) % 64) % 64) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), v);
    p += head;
    n -= static_cast<int32_t>(head / 4);
  }
  for (; n >= 16; n -= 16, p += 64) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32), v);
  }
  if (n & 8) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
    p += 32;
  }
  if (n & 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    p += 16;
  }
  if (n & 2) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
    p += 8;
  }
  if (n & 1) Single(p, value);
  _mm_sfence();
  return dstVoid;
}
#endif

#if TZ_BUILD_IS(Avx2)
void* BlockFill64(uint64_t value, void* dstVoid, int32_t n) {
  auto* p = static_cast<uint8_t*>(dstVoid);
  int64_t left = n;
  if (reinterpret_cast<uintptr_t>(p) % 8 != 0) {
    Singles(p, value, left);
    return dstVoid;
  }
  const __m256i v = Broadcast(value);
  const int32_t cache = left > 0x40000 ? RememberedCacheSize() : -1;
  if (cache > 0 && left > (cache >> 3)) {
    for (; left > 0 && reinterpret_cast<uintptr_t>(p) % 64 != 0; --left, p += 8) Single(p, value);
    for (; left >= 8; left -= 8, p += 64) {
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p), v);
      _mm256_stream_si256(reinterpret_cast<__m256i*>(p + 32), v);
    }
    _mm_sfence();
  } else {
    for (; left >= 4; left -= 4, p += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  Singles(p, value, left);
  return dstVoid;
}
#endif

namespace {

template <typename V, typename E>
E BitsOf(V value) {
  static_assert(sizeof(V) == sizeof(E));
  E bits;
  std::memcpy(&bits, &value, sizeof(E));
  return bits;
}

// What each build's checked fills run: the SSE builds the by-value
// wrappers; the AVX builds stream 32-bit fills above 2 MiB through their
// own routine; the AVX build's 64-bit fill is the SSE builds' one.
void FillBits(uint32_t bits, void* dst, int32_t n) {
#if TZ_FILL_SSE_BUILD
  BlockFill32ByValue(bits, dst, n);
#else
  if (static_cast<int64_t>(n) * 4 > 0x200000)
    BlockFill32Streaming(bits, dst, n);
  else
    BlockFill32(bits, dst, n);
#endif
}

void FillBits(uint64_t bits, void* dst, int32_t n) {
#if TZ_BUILD_IS(Avx2)
  BlockFill64(bits, dst, n);
#else
  BlockFill64ByValue(bits, dst, n);
#endif
}

template <typename E, typename V>
PrimStatus CheckedFill(V value, V* dst, int32_t n) {
  if (!dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  FillBits(BitsOf<V, E>(value), dst, n);
  return StatusOk;
}

}  // namespace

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
