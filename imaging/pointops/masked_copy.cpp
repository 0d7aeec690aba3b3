// Masked row kernels, written once over pixel size and source kind, and the
// masked copy of 4-byte pixels behind CopyMasked_U8_4ch.
#include "pointops/masked_copy.h"

#include <immintrin.h>

#include <cstddef>

#include "frame/entries.h"
#include "frame/primitives.h"

namespace TZ_BUILD_NS {
namespace {

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Bit i set when mask byte i of the block is non-zero: 0x7F added with
// unsigned saturation sets exactly those top bits.
template <size_t kPixels>
inline uint32_t SelectedBits(const uint8_t* mask) {
  __m128i m;
  if constexpr (kPixels == 16)
    m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
  else if constexpr (kPixels == 8)
    m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask));
  else {
    int32_t w;
    __builtin_memcpy(&w, mask, 4);
    m = _mm_cvtsi32_si128(w);
  }
  m = _mm_adds_epu8(m, _mm_set1_epi8(0x7F));
  return static_cast<uint32_t>(_mm_movemask_epi8(m)) & ((1u << kPixels) - 1);
}

// P-byte pixels; kCopy takes them from a source row, otherwise from the
// pattern; kStream writes full blocks non-temporally and fences at the end.
template <int P, bool kCopy, bool kStream>
void MaskedRow(const void* from, void* to, uint32_t count, const uint8_t* mask) {
  constexpr size_t kPixels = P == 6 ? 8 : P == 12 ? 4 : 16;
  constexpr size_t kBytes = kPixels * P;
  constexpr size_t kVectors = kBytes / 16;
  constexpr size_t kPatternBytes = P == 1 ? 16 : P == 2 ? 8 : P == 4 ? 4 : P == 12 ? 24 : 48;
  const uint8_t* src = static_cast<const uint8_t*>(from);
  uint8_t* dst = static_cast<uint8_t*>(to);
  const size_t n = count;
  auto one = [&](size_t i) {
    if (mask[i]) __builtin_memcpy(dst + i * P, kCopy ? src + i * P : src, P);
  };
  size_t i = 0;
  // Head: a destination that no whole number of pixels aligns stays here.
  for (; i < n && (Addr(dst + i * P) & 15); ++i) one(i);
  if (i < n) {
    __m128i blk[kVectors];
    if constexpr (!kCopy) {
      // The pattern's pixel repeated over one block.
      uint8_t bytes[kBytes];
      for (size_t k = 0; k < kBytes; ++k) bytes[k] = src[k % kPatternBytes];
      for (size_t k = 0; k < kVectors; ++k)
        blk[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    }
    for (; i + kPixels <= n; i += kPixels) {
      const uint32_t bits = SelectedBits<kPixels>(mask + i);
      if (bits == 0) continue;
      uint8_t* d = dst + i * P;
      if constexpr (kCopy) {
        for (size_t k = 0; k < kVectors; ++k)
          blk[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * P + 16 * k));
      }
      if (bits == (1u << kPixels) - 1) {
        for (size_t k = 0; k < kVectors; ++k) {
          if constexpr (kStream)
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16 * k), blk[k]);
          else
            _mm_store_si128(reinterpret_cast<__m128i*>(d + 16 * k), blk[k]);
        }
      } else if constexpr (P == 1) {
        // Unselected bytes are written back with the values just read.
        const __m128i m = _mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)),
                                        _mm_set1_epi8(0x7F));
        const __m128i sel = _mm_cmplt_epi8(m, _mm_setzero_si128());
        const __m128i old = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        _mm_store_si128(reinterpret_cast<__m128i*>(d),
                        _mm_or_si128(_mm_and_si128(sel, blk[0]), _mm_andnot_si128(sel, old)));
      } else {
        for (uint32_t b = bits; b; b &= b - 1) {
          const size_t k = static_cast<size_t>(__builtin_ctz(b));
          __builtin_memcpy(d + k * P, kCopy ? src + (i + k) * P : src, P);
        }
      }
    }
    for (; i < n; ++i) one(i);
  }
  if constexpr (kStream) _mm_sfence();
}

}  // namespace

// Each member of the family list is one instance of MaskedRow, and exists
// only in the builds the list gives it.
#define TZ_MASKED_ROW_IN_All(...) __VA_ARGS__
#if TZ_BUILD_IS(Base)
#define TZ_MASKED_ROW_IN_Base(...) __VA_ARGS__
#else
#define TZ_MASKED_ROW_IN_Base(...)
#endif
#define TZ_MASKED_ROW_FROM_Set pattern
#define TZ_MASKED_ROW_FROM_Copy src
#define TZ_MASKED_ROW_COPIES_Set false
#define TZ_MASKED_ROW_COPIES_Copy true
#define TZ_MASKED_ROW_STREAMS_Cached false
#define TZ_MASKED_ROW_STREAMS_Streamed true
#define TZ_DEFINE_MASKED_ROW_(name, kind, pixel, blocks, builds)                   \
  TZ_MASKED_ROW_IN_##builds(void name TZ_MASKED_ROW_PARAMS_##kind {                \
    MaskedRow<pixel, TZ_MASKED_ROW_COPIES_##kind, TZ_MASKED_ROW_STREAMS_##blocks>( \
        TZ_MASKED_ROW_FROM_##kind, dst, n, mask);                                  \
  })
TZ_MASKED_ROW_MEMBERS(TZ_DEFINE_MASKED_ROW_)

// Builds that share another build's entry define none (frame/entries.h).
#if TZ_BUILD_IS(Base) || TZ_BUILD_IS(Ssse3) || TZ_BUILD_IS(Avx)
// Pixel by pixel, left to right, writing only selected pixels. Runs of
// unselected pixels are passed over 16 mask bytes at a time, so a sparse
// mask (the boundary of a selection) costs little more than reading it.
PrimStatus CopyMasked_U8_4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             ImageSize roiSize, const uint8_t* pMask, int32_t maskStep) {
  if (!pSrc) return StatusNullPointer;
  if (!pDst) return StatusNullPointer;
  if (!pMask) return StatusNullPointer;
  if (roiSize.width < 1) return StatusBadSize;
  if (roiSize.height < 1) return StatusBadSize;
  const int32_t width = roiSize.width;
  const uint8_t* mrow = pMask;
  for (int32_t y = 0; y < roiSize.height; ++y, mrow += static_cast<ptrdiff_t>(maskStep)) {
    const uint8_t* srow = pSrc + static_cast<ptrdiff_t>(y) * srcStep;
    uint8_t* drow = pDst + static_cast<ptrdiff_t>(y) * dstStep;
    // The pixels left (width - x) are compared with each step, so no
    // position past the width is ever formed, whatever the width.
    int32_t x = 0;
    for (; width - x >= 16; x += 16) {
      // Whole empty stretches of 64 mask bytes cost four loads and one test.
      while (width - x >= 64) {
        const __m128i* m4 = reinterpret_cast<const __m128i*>(mrow + x);
        const __m128i any =
            _mm_or_si128(_mm_or_si128(_mm_loadu_si128(m4), _mm_loadu_si128(m4 + 1)),
                         _mm_or_si128(_mm_loadu_si128(m4 + 2), _mm_loadu_si128(m4 + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xFFFF) break;
        x += 64;
      }
      if (width - x < 16) break;
      const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mrow + x));
      uint32_t bits =
          ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_setzero_si128()))) &
          0xFFFFu;
      for (; bits; bits &= bits - 1) {
        const ptrdiff_t px = x + __builtin_ctz(bits);
        __builtin_memcpy(drow + 4 * px, srow + 4 * px, 4);
      }
    }
    for (; x < width; ++x)
      if (mrow[x])
        __builtin_memcpy(drow + 4 * static_cast<ptrdiff_t>(x), srow + 4 * static_cast<ptrdiff_t>(x),
                         4);
  }
  return StatusOk;
}
#endif

}  // namespace TZ_BUILD_NS
