// The row-fill family, written once over the pixel size, and Fill_U8.
#include "pointops/fill.h"

#include <immintrin.h>

#include <cstddef>

#include "frame/entries.h"
#include "frame/primitives.h"

namespace TZ_BUILD_NS {
namespace {

inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void StoreU(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// A pixel of P bytes. Pixels that divide 16 repeat one vector over a 64-byte
// block; 3-, 6- and 12-byte pixels repeat three vectors over 48 bytes.
template <int P>
void FillRow(const uint8_t* pattern, uint8_t* dst, uint32_t count, uint32_t streaming) {
  constexpr bool kThree = 16 % P != 0;
  constexpr size_t kBlock = kThree ? 48 : 64;
  size_t n = count;
  // Only the three-vector members read past the first 16 pattern bytes.
  __m128i v[3];
  v[0] = LoadU(pattern);
  if constexpr (kThree) {
    v[1] = LoadU(pattern + 16);
    v[2] = LoadU(pattern + 32);
  }
  if (n >= kBlock) {
    if (const size_t mis = reinterpret_cast<uintptr_t>(dst) & 15) {
      StoreU(dst, v[0]);
      // The blocks continue the row's phase from the next 16-byte boundary.
      const size_t skip = 16 - mis;
      if constexpr (P > 1) v[0] = LoadU(pattern + skip);
      if constexpr (kThree) {
        v[1] = LoadU(pattern + skip + 16);
        v[2] = LoadU(pattern + skip + 32);
      }
      dst += skip;
      n -= skip;
    }
    if (n >= kBlock) {
      if (streaming) {
        for (; n >= kBlock; dst += kBlock, n -= kBlock) {
          for (size_t k = 0; k < kBlock / 16; ++k)
            _mm_stream_si128(reinterpret_cast<__m128i*>(dst + 16 * k), kThree ? v[k] : v[0]);
        }
        _mm_sfence();
      } else {
        for (; n >= kBlock; dst += kBlock, n -= kBlock) {
          for (size_t k = 0; k < kBlock / 16; ++k)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + 16 * k), kThree ? v[k] : v[0]);
        }
      }
    }
  }
  // Tail vectors continue the block vectors in order.
  if (n >= 16) {
    StoreU(dst, v[0]);
    const bool second = kThree ? n >= 32 : n > 32;
    if (second) StoreU(dst + 16, kThree ? v[1] : v[0]);
    if (!kThree && n > 48) StoreU(dst + 32, v[0]);
    const size_t done = 16 * (1 + (second ? 1 : 0) + (!kThree && n > 48 ? 1 : 0));
    dst += done;
    n -= done;
  }
  if constexpr (P == 1) {
    for (size_t i = 0; i < n; ++i) dst[i] = pattern[0];
  } else {
    // Whole pixels backward from the row end; the lowest may rewrite bytes
    // already written, with the same values. Nothing left, nothing written.
    uint8_t* end = dst + n;
    for (size_t left = n; left > 0; left -= left < P ? left : P) {
      end -= P;
      __builtin_memcpy(end, pattern, P);
    }
  }
}

}  // namespace

// Each member of the family list is one instance of FillRow.
#define TZ_DEFINE_FILL_ROW_(name, pixel) \
  void name TZ_FILL_ROW_PARAMS { FillRow<pixel>(pattern, dst, n, streaming); }
TZ_FILL_ROW_MEMBERS(TZ_DEFINE_FILL_ROW_)

PrimStatus Fill_U8(uint8_t value, uint8_t* pDst, int32_t dstStep, ImageSize roiSize) {
  if (!pDst) return StatusNullPointer;
  if (roiSize.width < 1) return StatusBadSize;
  if (roiSize.height < 1) return StatusBadSize;
  // The total is formed in 64 bits: a contiguous region of 2^31 bytes or
  // more is filled whole and is not mistaken for a small one.
  const int64_t total = int64_t{roiSize.width} * roiSize.height;
  uint32_t streaming = 0;
  if (total > 0x80000) {
    int32_t cache = 0;
    if (QueryCacheSize(&cache) == StatusOk) streaming = total >= cache ? 1 : 0;
  }
  alignas(16) uint8_t pattern[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(pattern), _mm_set1_epi8(static_cast<char>(value)));
  if (dstStep == roiSize.width) {
    // One run; pieces of 2^31 bytes (a multiple of 64) keep the run's phase
    // when it does not fit the kernel's 32-bit count.
    constexpr int64_t kPiece = int64_t{1} << 31;
    uint8_t* p = pDst;
    int64_t left = total;
    for (; left > kPiece; left -= kPiece, p += kPiece)
      FillRow8(pattern, p, uint32_t{1} << 31, streaming);
    FillRow8(pattern, p, static_cast<uint32_t>(left), streaming);
  } else {
    uint8_t* row = pDst;
    for (int32_t y = 0; y < roiSize.height; ++y, row += static_cast<ptrdiff_t>(dstStep))
      FillRow8(pattern, row, static_cast<uint32_t>(roiSize.width), streaming);
  }
  return StatusOk;
}

}  // namespace TZ_BUILD_NS
