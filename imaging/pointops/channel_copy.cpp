// Channel row kernels and row copies; every build runs the same code.
#include "pointops/channel_copy.h"

#include <immintrin.h>

#include <cstddef>

namespace TZ_BUILD_NS {
namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline __m128i LoadU(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
// The address must be a multiple of 16 here and in StoreA, or the access faults; callers test the
// address first.
inline __m128i LoadA(const void* p) { return _mm_load_si128(static_cast<const __m128i*>(p)); }
inline void StoreA(void* p, __m128i v) { _mm_store_si128(static_cast<__m128i*>(p), v); }

// Samples 0-2 of each pixel from the source, the last from the destination.
inline __m128i Merge3of4(__m128i s, __m128i d, __m128i keep) {
  // The andnot complements its first operand, so keep must come first: s survives where keep is 0
  // and d where it is 1.
  return _mm_or_si128(_mm_andnot_si128(keep, s), _mm_and_si128(keep, d));
}

// One pixel of four T samples, the fourth left as it is.
template <class T>
inline void CopyPixel3(const T* s, T* d) {
  d[0] = s[0];
  d[1] = s[1];
  d[2] = s[2];
}

// Steps single pixels until dst is 16-byte aligned, then merges 32 bytes at a time. The block loop
// reads and rewrites the fourth samples with their own values, while CopyPixel3 never writes them.
template <class T>
void CopyRow3of4(const T* src, T* dst, size_t pixels) {
  // Eight pixels for bytes (32 / 4), four for 16-bit samples (32 / 8).
  constexpr size_t kBlockPixels = 32 / (4 * sizeof(T));  // two vectors a step
  // Advances the captured src, dst and pixels, so the code after a call continues where it
  // stopped; count is a copy, which makes singles(pixels) well defined.
  auto singles = [&](size_t count) {
    for (; count; --count, src += 4, dst += 4, --pixels) CopyPixel3(src, dst);
  };
  // A destination off the sample grid of whole pixels never aligns.
  if (Addr(dst) & (sizeof(T) == 1 ? 3 : 7)) return singles(pixels);
  if constexpr (sizeof(T) == 1) {
    while (pixels && (Addr(dst) & 15)) singles(1);
  } else {
    // Pixels are 8 bytes and dst is a multiple of 8, so one pixel is enough to reach a 16-byte
    // boundary.
    if (pixels && (Addr(dst) & 15)) singles(1);
    if (Addr(src) & 15) return singles(pixels);
  }
  const __m128i keep = sizeof(T) == 1
                           ? _mm_set1_epi32(static_cast<int32_t>(0xFF000000u))
                           : _mm_set1_epi64x(static_cast<int64_t>(0xFFFF000000000000ull));
  // Tested once, because each step moves src by 32 bytes and leaves its alignment unchanged.
  const bool srcAligned = (Addr(src) & 15) == 0;
  for (; pixels >= kBlockPixels;
       pixels -= kBlockPixels, src += 4 * kBlockPixels, dst += 4 * kBlockPixels) {
    const __m128i s0 = srcAligned ? LoadA(src) : LoadU(src);
    const __m128i s1 = srcAligned ? LoadA(src + 16 / sizeof(T)) : LoadU(src + 16 / sizeof(T));
    const __m128i d0 = LoadA(dst), d1 = LoadA(dst + 16 / sizeof(T));
    StoreA(dst, Merge3of4(s0, d0, keep));
    StoreA(dst + 16 / sizeof(T), Merge3of4(s1, d1, keep));
  }
  singles(pixels);
}

template <size_t N>
inline void Piece(const uint8_t* s, uint8_t* d) {
  uint8_t t[N];
  __builtin_memcpy(t, s, N);
  __builtin_memcpy(d, t, N);
}

}  // namespace

void InsertChannelRow_U8_4ch(const uint8_t* src, uint8_t* dst, int32_t count) {
  // Must precede the cast, which would turn a negative count into a huge size_t.
  if (count < 1) return;
  size_t n = static_cast<size_t>(count);
  for (; n && (Addr(src) & 3); --n, ++src, dst += 4) dst[0] = src[0];
  for (; n >= 8; n -= 8, src += 8, dst += 32) {
    uint32_t lo, hi;
    __builtin_memcpy(&lo, src, 4);
    __builtin_memcpy(&hi, src + 4, 4);
    for (int k = 0; k < 4; ++k) {
      // Byte k of the little-endian word is sample k: source bytes 10 20 30 40 (hex) load as
      // 0x40302010, and k = 2 puts 0x30 in dst[8]. The last write of a step is dst[28], so a dst
      // pointing at any channel stays inside the row.
      dst[4 * k] = static_cast<uint8_t>(lo >> (8 * k));
      dst[16 + 4 * k] = static_cast<uint8_t>(hi >> (8 * k));
    }
  }
  for (; n; --n, ++src, dst += 4) dst[0] = src[0];
}

void ExtractChannelRow_U8_4ch(const uint8_t* src, uint8_t* dst, int32_t count) {
  if (count < 1) return;
  size_t n = static_cast<size_t>(count);
  // Here the packed side is the destination, so dst is the pointer brought to a 4-byte boundary.
  for (; n && (Addr(dst) & 3); --n, src += 4, ++dst) dst[0] = src[0];
  for (; n >= 8; n -= 8, src += 32, dst += 8) {
    uint32_t lo = 0, hi = 0;
    for (int k = 0; k < 4; ++k) {
      // Widened before the shift, since a promoted int would reach its sign bit at k = 3.
      lo |= uint32_t{src[4 * k]} << (8 * k);
      hi |= uint32_t{src[16 + 4 * k]} << (8 * k);
    }
    __builtin_memcpy(dst, &lo, 4);
    __builtin_memcpy(dst + 4, &hi, 4);
  }
  for (; n; --n, src += 4, ++dst) dst[0] = src[0];
}

void CopyRow32_3of4ch(const uint8_t* src, uint8_t* dst, uint32_t n) {
  // Bytes to whole pixels: n = 10 copies 2 pixels and ignores the last 2 bytes.
  CopyRow3of4(src, dst, n / 4);
}

void CopyRow64_3of4ch(const uint16_t* src, uint16_t* dst, uint32_t n) {
  CopyRow3of4(src, dst, n / 4);
}

void CopyRow(const uint8_t* src, uint8_t* dst, uint32_t count, uint32_t streaming) {
  size_t n = count;
  if (n >= 64 && (Addr(dst) & 15)) {
    // Part of this head is written again by the first block, same values.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), LoadU(src));
    // With dst at 5 past a boundary k is 11, so bytes 11 to 15 are written twice. Up to 15 bytes
    // go, so n may fall below 64 and is tested again.
    const size_t k = 16 - (Addr(dst) & 15);
    src += k;
    dst += k;
    n -= k;
  }
  if (n >= 64) {
    if (streaming) {
      for (; n >= 64; n -= 64, src += 64, dst += 64)
        for (int k = 0; k < 4; ++k)
          _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16 * k), LoadU(src + 16 * k));
      // Streaming stores are weakly ordered; the fence orders them before the tail's stores and
      // whatever follows.
      _mm_sfence();
    } else if (Addr(src) & 7) {
      for (; n >= 64; n -= 64, src += 64, dst += 64)
        for (int k = 0; k < 4; ++k) StoreA(dst + 16 * k, LoadU(src + 16 * k));
    } else if (Addr(src) & 15) {
      // Pairs of 8-byte loads joined into one vector.
      for (; n >= 64; n -= 64, src += 64, dst += 64)
        for (int k = 0; k < 4; ++k) {
          // src is 8 past a 16-byte boundary here, so both halves are aligned 8-byte loads.
          const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16 * k));
          const __m128i hi = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + 16 * k + 8));
          StoreA(dst + 16 * k, _mm_unpacklo_epi64(lo, hi));
        }
    } else {
      for (; n >= 64; n -= 64, src += 64, dst += 64)
        for (int k = 0; k < 4; ++k) StoreA(dst + 16 * k, LoadA(src + 16 * k));
    }
  }
  // At most 63 bytes remain, which split as seven pieces of 8, then 4, 2 and 1.
  for (; n >= 8; n -= 8, src += 8, dst += 8) Piece<8>(src, dst);
  if (n >= 4) {
    Piece<4>(src, dst);
    src += 4;
    dst += 4;
    n -= 4;
  }
  if (n >= 2) {
    Piece<2>(src, dst);
    src += 2;
    dst += 2;
    n -= 2;
  }
  if (n) *dst = *src;
}

}  // namespace TZ_BUILD_NS
