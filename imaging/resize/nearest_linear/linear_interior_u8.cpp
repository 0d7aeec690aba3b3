// 8-bit linear interior kernels in Q14 fixed point. A ring value is 64 x the
// horizontally blended sample rounded half up; the column pass rounds half
// up once more to a whole sample. With valid weights (0..16384, pairs
// summing to 16384) every ring value lies in 0 .. 255 x 64, so the
// saturations below never act and the vector and scalar blocks agree.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "resize/nearest_linear/linear_interior.h"
#include "resize/nearest_linear/linear_ring.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace {

constexpr int32_t kRowRound = 128;       // half of the >> 8 of the row pass
constexpr int32_t kColRound = 1 << 19;   // half of the >> 20 of the column pass
// How far ahead of its loads a streaming row pass asks for the source: a
// row pass is too short for the out-of-order window alone to keep enough
// lines in flight.
constexpr ptrdiff_t kPrefetchAhead = 512;

using arith::Sat;

// One ring value from two taps and a weight pair.
inline int16_t RowValue(int32_t p0, int32_t p1, int32_t a, int32_t b) {
  return Sat<int16_t>((p0 * a + p1 * b + kRowRound) >> 8);
}
// One destination sample from two ring values; wu + wl = 16384.
inline uint8_t ColValue(int32_t u, int32_t l, int32_t wu, int32_t wl) {
  return Sat<uint8_t>(Sat<int16_t>((u * wu + l * wl + kColRound) >> 20));
}

inline int TapPair(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Both taps of four columns, as byte pairs in the low half of a register.
// Two such chains per block of eight run side by side: each insert waits
// for the one before it.
inline __m128i GatherPairs4(const uint8_t* srcRow, const int32_t* c) {
  __m128i g = _mm_cvtsi32_si128(TapPair(srcRow + c[0]));
  g = _mm_insert_epi16(g, TapPair(srcRow + c[1]), 1);
  g = _mm_insert_epi16(g, TapPair(srcRow + c[2]), 2);
  return _mm_insert_epi16(g, TapPair(srcRow + c[3]), 3);
}

// Four ring values (as int32) from four gathered pairs and their weights.
inline __m128i RowBlend4(__m128i pairs, const int16_t* w) {
  const __m128i s = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, _mm_setzero_si128()),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  return _mm_srai_epi32(_mm_add_epi32(s, _mm_set1_epi32(kRowRound)), 8);
}

// Eight destination samples (low half of the result) from eight ring
// values of each row; w holds the pair (16384 - wy, wy) in every lane.
inline __m128i ColBlend8(const int16_t* upper, const int16_t* lower, __m128i w) {
  const __m128i round = _mm_set1_epi32(kColRound);
  const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
  const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
  __m128i s0 = _mm_madd_epi16(_mm_unpacklo_epi16(u, l), w);
  __m128i s1 = _mm_madd_epi16(_mm_unpackhi_epi16(u, l), w);
  s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), 20);
  s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), 20);
  return _mm_packs_epi32(s0, s1);
}

inline __m128i WeightPair(uint32_t wy) {
  const uint32_t pair = (uint32_t{static_cast<uint16_t>(16384u - wy)}) |
                        (uint32_t{static_cast<uint16_t>(wy)} << 16);
  return _mm_set1_epi32(static_cast<int32_t>(pair));
}

// Both taps of eight columns as byte pairs. kRun 2 (every column two bytes
// on, as an exact halving gives) and kRun 1 (one byte on) load them
// directly; kRun 3 (a table that advances 14 bytes or less per eight
// columns on average) shuffles them out of one 16-byte load when the eight
// columns lie within it and that load stays inside the taps of the row
// (tapLimit: the last byte any column reads); everything else gathers.
template <int kRun>
inline __m128i Pairs8(const uint8_t* srcRow, const int32_t* c, ptrdiff_t tapLimit) {
  const uint8_t* p = srcRow + c[0];
  if constexpr (kRun == 2) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (kRun == 1) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 1)));
  } else {
#ifdef __SSSE3__
    if (kRun == 3 && ptrdiff_t{c[0]} + 15 <= tapLimit) {
      const __m128i base = _mm_set1_epi32(c[0]);
      const __m128i d = _mm_packs_epi32(
          _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), base),
          _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 4)), base));
      const __m128i outside = _mm_or_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(14)),
                                           _mm_cmplt_epi16(d, _mm_setzero_si128()));
      if (_mm_movemask_epi8(outside) == 0) {
        const __m128i first = _mm_packus_epi16(d, d);
        const __m128i mask = _mm_unpacklo_epi8(first, _mm_add_epi8(first, _mm_set1_epi8(1)));
        return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), mask);
      }
    }
#else
    (void)tapLimit;
#endif
    return _mm_unpacklo_epi64(GatherPairs4(srcRow, c), GatherPairs4(srcRow, c + 4));
  }
}

// Eight ring values from eight pairs of taps.
inline __m128i RowBlend8(__m128i pairs, const int16_t* w) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i round = _mm_set1_epi32(kRowRound);
  __m128i s0 = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  __m128i s1 = _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 8)));
  s0 = _mm_srai_epi32(_mm_add_epi32(s0, round), 8);
  s1 = _mm_srai_epi32(_mm_add_epi32(s1, round), 8);
  return _mm_packs_epi32(s0, s1);
}

template <int kRun>
inline __m128i RowBlock8(const uint8_t* srcRow, const int32_t* c, const int16_t* w,
                         ptrdiff_t tapLimit) {
#ifndef __SSSE3__
  if constexpr (kRun == 0 || kRun == 3) {
    // Without a byte shuffle the two gather chains feed the blend directly.
    return _mm_packs_epi32(RowBlend4(GatherPairs4(srcRow, c), w),
                           RowBlend4(GatherPairs4(srcRow, c + 4), w + 8));
  }
#endif
  return RowBlend8(Pairs8<kRun>(srcRow, c, tapLimit), w);
}

#ifdef __AVX2__
// Eight ring values (as int32) of eight columns, the taps gathered.
inline __m256i RowBlend8Gathered(const uint8_t* srcRow, const int32_t* c, const int16_t* w) {
  const __m256i p = _mm256_cvtepu8_epi16(
      _mm_unpacklo_epi64(GatherPairs4(srcRow, c), GatherPairs4(srcRow, c + 4)));
  const __m256i s = _mm256_madd_epi16(p, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
  return _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(kRowRound)), 8);
}

// The same from one 16-byte load when the taps of the eight columns lie in
// it and it stays inside the taps of the row (tapLimit). Both lanes hold the
// 16 bytes, and each column's shuffle control (tap, zero, tap + 1, zero)
// makes its two taps the zero-extended words the multiply-add takes.
inline __m256i RowBlend8Shuffled(const uint8_t* srcRow, const int32_t* c, const int16_t* w,
                                 ptrdiff_t tapLimit) {
  if (ptrdiff_t{c[0]} + 15 <= tapLimit) {
    const __m256i d = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)),
                                       _mm256_set1_epi32(c[0]));
    const __m256i top = _mm256_set1_epi32(14);
    // Unsigned: a column before c[0] counts as far past it.
    const __m256i inside = _mm256_cmpeq_epi32(_mm256_max_epu32(d, top), top);
    if (_mm256_movemask_epi8(inside) == -1) {
      const __m256i control =
          _mm256_add_epi32(_mm256_add_epi32(d, _mm256_slli_epi32(d, 16)),
                           _mm256_set1_epi32(static_cast<int32_t>(0x80018000u)));
      const __m256i bytes = _mm256_broadcastsi128_si256(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + c[0])));
      const __m256i s = _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, control),
                                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
      return _mm256_srai_epi32(_mm256_add_epi32(s, _mm256_set1_epi32(kRowRound)), 8);
    }
  }
  return RowBlend8Gathered(srcRow, c, w);
}

template <int kRun>
inline __m256i RowBlend16(const uint8_t* srcRow, const int32_t* c, const int16_t* w,
                          ptrdiff_t tapLimit) {
  if constexpr (kRun == 3) {
    const __m256i lo = RowBlend8Shuffled(srcRow, c, w, tapLimit);
    const __m256i hi = RowBlend8Shuffled(srcRow, c + 8, w + 16, tapLimit);
    // The in-lane pack leaves columns as 0-3 8-11 4-7 12-15.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), _MM_SHUFFLE(3, 1, 2, 0));
  }
  const __m256i round = _mm256_set1_epi32(kRowRound);
  const __m256i p0 = _mm256_cvtepu8_epi16(Pairs8<kRun>(srcRow, c, tapLimit));
  const __m256i p1 = _mm256_cvtepu8_epi16(Pairs8<kRun>(srcRow, c + 8, tapLimit));
  __m256i s0 = _mm256_madd_epi16(p0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
  __m256i s1 = _mm256_madd_epi16(p1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 16)));
  s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, round), 8);
  s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, round), 8);
  // The in-lane pack leaves columns as 0-3 8-11 4-7 12-15.
  return _mm256_permute4x64_epi64(_mm256_packs_epi32(s0, s1), _MM_SHUFFLE(3, 1, 2, 0));
}

// Sixteen int16 results in order: the in-lane unpacks and the in-lane pack
// undo each other.
inline __m256i ColBlend16(const int16_t* upper, const int16_t* lower, __m256i w) {
  const __m256i round = _mm256_set1_epi32(kColRound);
  const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper));
  const __m256i l = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower));
  __m256i s0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(u, l), w);
  __m256i s1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(u, l), w);
  s0 = _mm256_srai_epi32(_mm256_add_epi32(s0, round), 20);
  s1 = _mm256_srai_epi32(_mm256_add_epi32(s1, round), 20);
  return _mm256_packs_epi32(s0, s1);
}
#endif

// Three- or four-sample row pass: C values per pixel, the right tap pixel
// `step` samples on.
template <int C>
void RowPassInterleaved(const uint8_t* srcRow, uint32_t width, int32_t step,
                        const int32_t* colOfs, const int16_t* xW, int16_t* out) {
  for (uint32_t x = 0; x < width; ++x) {
    const uint8_t* p = srcRow + colOfs[x];
    const uint8_t* q = p + step;
    const int32_t a = xW[2 * x];
    const int32_t b = xW[2 * x + 1];
    for (int c = 0; c < C; ++c) out[C * x + c] = RowValue(p[c], q[c], a, b);
  }
}

// Picks the passes of an interleaved image: the row pass by channels, the
// column pass by whether pixels are contiguous.
struct InterleavedU8 {
  int32_t pixelStride, channels;
  void Row(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs, const int16_t* xW,
           int16_t* out) const {
    if (channels == 3)
      ResizeLinearRowPass_U8_3ch(srcRow, width, pixelStride, colOfs, xW, out);
    else
      ResizeLinearRowPass_U8_4ch(srcRow, width, colOfs, xW, out);
  }
  bool Pair(const uint8_t* lowerRow, int16_t* lower, const uint8_t* upperRow, int16_t* upper,
            uint32_t width, const int32_t* colOfs, const int16_t* xW, uint8_t*, uint32_t,
            bool) const {
    Row(lowerRow, width, colOfs, xW, lower);
    Row(upperRow, width, colOfs, xW, upper);
    return false;
  }
  void Col(uint8_t* dst, uint32_t width, uint32_t wy, const int16_t* upper,
           const int16_t* lower) const {
    if (pixelStride == channels)
      ResizeLinearColumnPass_U8(dst, width * static_cast<uint32_t>(channels), wy, upper, lower);
    else
      ResizeLinearColumnPass_U8_3of4ch(dst, width, wy, upper, lower);
  }
};

template <int kRun>
void RowPassU8(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs, const int16_t* xW,
               int16_t* out, ptrdiff_t tapLimit) {
  uint32_t x = 0;
#ifdef __AVX2__
  for (; x + 16 <= width; x += 16)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        RowBlend16<kRun>(srcRow, colOfs + x, xW + 2 * x, tapLimit));
#endif
  for (; x + 8 <= width; x += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     RowBlock8<kRun>(srcRow, colOfs + x, xW + 2 * x, tapLimit));
  if (x + 4 <= width) {
    const __m128i a = RowBlend4(GatherPairs4(srcRow, colOfs + x), xW + 2 * x);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packs_epi32(a, a));
    x += 4;
  }
  for (; x < width; ++x) {
    const uint8_t* p = srcRow + colOfs[x];
    out[x] = RowValue(p[0], p[1], xW[2 * x], xW[2 * x + 1]);
  }
}

// The last byte of a row that any column reads.
inline ptrdiff_t TapLimit(const int32_t* colOfs, uint32_t width) {
  int32_t m = width ? colOfs[0] : 0;
  for (uint32_t x = 1; x < width; ++x) m = colOfs[x] > m ? colOfs[x] : m;
  return ptrdiff_t{m} + 1;
}

// 1 or 2 when every column lies exactly that many bytes after the one
// before (the same size, an exact halving); 3 where the byte shuffle
// mostly succeeds (an enlargement or a mild reduction; its test costs more
// than it saves when most blocks fail it); else 0. Found once per call.
inline int RunOf(const int32_t* colOfs, uint32_t width) {
  if (width < 2) return 0;
  const int64_t step = int64_t{colOfs[1]} - colOfs[0];
  bool uniform = step == 1 || step == 2;
  for (uint32_t x = 2; uniform && x < width; ++x)
    uniform = int64_t{colOfs[x]} - colOfs[x - 1] == step;
  if (uniform) return static_cast<int>(step);
#ifdef __SSSE3__
  if ((int64_t{colOfs[width - 1]} - colOfs[0]) * 8 <= 12 * int64_t{width}) return 3;
#endif
  return 0;
}

// Every weight pair non-negative and summing to 16384: each ring value is
// then a blend of two samples, 0 .. 255 x 64.
inline bool WeightsInRange(const int16_t* xW, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x)
    if (xW[2 * x] < 0 || xW[2 * x + 1] < 0 || xW[2 * x] + xW[2 * x + 1] != 16384) return false;
  return true;
}

// Every pair (8192, 8192): an exact halving's weights.
inline bool WeightsHalve(const int16_t* xW, uint32_t width) {
  for (uint32_t x = 0; x < 2 * width; ++x)
    if (xW[x] != 8192) return false;
  return true;
}

// Row pass of an exact halving: with both weights 8192 the Q14 blend
// (p0 x 8192 + p1 x 8192 + 128) >> 8 is exactly (p0 + p1) x 32, and the
// taps of eight columns are sixteen contiguous bytes.
inline __m128i HalvedRing8(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i sum = _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8));
  return _mm_slli_epi16(sum, 5);
}
inline int16_t HalvedRing1(const uint8_t* p) { return static_cast<int16_t>((p[0] + p[1]) * 32); }

// (u x (16384 - w) + l x w + 2^19) >> 20 in 16 bits for ring values in
// 0 .. 255 x 64 and w below 16384: with d = l - u it equals
// (u + floor(d x w / 16384) + 32) >> 6 (nested floors of one division), and
// floor(d x w / 16384) is the high half of 2d x 2w, both factors below 2^15.
inline __m128i ColBlend8InRange(__m128i u, __m128i l, __m128i w2) {
  const __m128i d = _mm_sub_epi16(l, u);
  const __m128i q = _mm_mulhi_epi16(_mm_add_epi16(d, d), w2);
  return _mm_srai_epi16(_mm_add_epi16(_mm_add_epi16(u, q), _mm_set1_epi16(32)), 6);
}

#ifdef __AVX2__
inline __m256i HalvedRing16(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i sum =
      _mm256_add_epi16(_mm256_and_si256(v, _mm256_set1_epi16(0x00FF)), _mm256_srli_epi16(v, 8));
  return _mm256_slli_epi16(sum, 5);
}
inline __m256i ColBlend16InRange(__m256i u, __m256i l, __m256i w2) {
  const __m256i d = _mm256_sub_epi16(l, u);
  const __m256i q = _mm256_mulhi_epi16(_mm256_add_epi16(d, d), w2);
  return _mm256_srai_epi16(_mm256_add_epi16(_mm256_add_epi16(u, q), _mm256_set1_epi16(32)), 6);
}
#endif

void RowPassHalving(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                    int16_t* out) {
  const uint8_t* p = srcRow + colOfs[0];
  uint32_t x = 0;
#ifdef __AVX2__
  for (; x + 16 <= width; x += 16) {
    _mm_prefetch(reinterpret_cast<const char*>(p + 2 * x + kPrefetchAhead), _MM_HINT_T0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), HalvedRing16(p + 2 * x));
  }
#endif
  for (; x + 8 <= width; x += 8) {
    _mm_prefetch(reinterpret_cast<const char*>(p + 2 * x + kPrefetchAhead), _MM_HINT_T0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), HalvedRing8(p + 2 * x));
  }
  for (; x < width; ++x) out[x] = HalvedRing1(p + 2 * x);
}

// Both ring rows of an exact halving and the destination row between them
// in one loop, the two source rows streaming side by side; wy below 16384.
// kKeep fills the ring rows too, for a following destination row that
// reuses them.
template <bool kKeep>
void HalvingPair(const uint8_t* upperRow, int16_t* upper, const uint8_t* lowerRow,
                 int16_t* lower, uint32_t width, const int32_t* colOfs, uint8_t* dst,
                 uint32_t wy) {
  const uint8_t* pu = upperRow + colOfs[0];
  const uint8_t* pl = lowerRow + colOfs[0];
  const int16_t w2 = static_cast<int16_t>(2 * wy);
  uint32_t x = 0;
#ifdef __AVX2__
  {
    const __m256i w = _mm256_set1_epi16(w2);
    for (; x + 16 <= width; x += 16) {
      _mm_prefetch(reinterpret_cast<const char*>(pu + 2 * x + kPrefetchAhead), _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(pl + 2 * x + kPrefetchAhead), _MM_HINT_T0);
      const __m256i u = HalvedRing16(pu + 2 * x);
      const __m256i l = HalvedRing16(pl + 2 * x);
      if constexpr (kKeep) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(upper + x), u);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lower + x), l);
      }
      const __m256i r = ColBlend16InRange(u, l, w);
      // The in-lane pack leaves samples 0-7 in the low lane, 8-15 in the high.
      const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), _MM_SHUFFLE(3, 1, 2, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm256_castsi256_si128(v));
    }
  }
#endif
  const __m128i w = _mm_set1_epi16(w2);
  for (; x + 8 <= width; x += 8) {
    _mm_prefetch(reinterpret_cast<const char*>(pu + 2 * x + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(pl + 2 * x + kPrefetchAhead), _MM_HINT_T0);
    const __m128i u = HalvedRing8(pu + 2 * x);
    const __m128i l = HalvedRing8(pl + 2 * x);
    if constexpr (kKeep) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(upper + x), u);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(lower + x), l);
    }
    const __m128i r = ColBlend8InRange(u, l, w);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + x), _mm_packus_epi16(r, r));
  }
  const int32_t wl = static_cast<int32_t>(wy);
  for (; x < width; ++x) {
    const int16_t u = HalvedRing1(pu + 2 * x);
    const int16_t l = HalvedRing1(pl + 2 * x);
    if constexpr (kKeep) {
      upper[x] = u;
      lower[x] = l;
    }
    dst[x] = ColValue(u, l, 16384 - wl, wl);
  }
}

// An exact halving of both axes with ring rows nobody reads: ring values
// (a + b) x 32 and (c + d) x 32 of one 2 x 2 block, blended with 8192 each,
// give ((a + b + c + d) x 32 x 8192 + 2^19) >> 20 = (a + b + c + d + 2) >> 2.
// The sums of neighbouring byte pairs as words: one multiply-add by ones
// where the byte form exists.
inline __m128i PairSums8(__m128i v) {
#ifdef __SSSE3__
  return _mm_maddubs_epi16(v, _mm_set1_epi8(1));
#else
  return _mm_add_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8));
#endif
}
inline __m128i QuarterSums8(const uint8_t* pu, const uint8_t* pl) {
  const __m128i s =
      _mm_add_epi16(PairSums8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pu))),
                    PairSums8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pl))));
  return _mm_srli_epi16(_mm_add_epi16(s, _mm_set1_epi16(2)), 2);
}
#ifdef __AVX2__
inline __m256i QuarterSums16(const uint8_t* pu, const uint8_t* pl) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i s = _mm256_add_epi16(
      _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pu)), ones),
      _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(pl)), ones));
  return _mm256_srli_epi16(_mm256_add_epi16(s, _mm256_set1_epi16(2)), 2);
}
#endif

// pu and pl: the first tap of the upper and lower source rows.
void HalvingQuarter(const uint8_t* pu, const uint8_t* pl, uint32_t width, uint8_t* dst) {
  const uint8_t* const end = dst + width;
#ifdef __AVX2__
  for (; end - dst >= 32; dst += 32, pu += 64, pl += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(pu + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(pl + kPrefetchAhead), _MM_HINT_T0);
    const __m256i a = QuarterSums16(pu, pl);
    const __m256i b = QuarterSums16(pu + 32, pl + 32);
    // The in-lane pack leaves samples as 0-7 16-23 8-15 24-31.
    const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
  }
#endif
  // One prefetch of each row per 64-byte line.
  for (; end - dst >= 32; dst += 32, pu += 64, pl += 64) {
    _mm_prefetch(reinterpret_cast<const char*>(pu + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(pl + kPrefetchAhead), _MM_HINT_T0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_packus_epi16(QuarterSums8(pu, pl), QuarterSums8(pu + 16, pl + 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16),
                     _mm_packus_epi16(QuarterSums8(pu + 32, pl + 32), QuarterSums8(pu + 48, pl + 48)));
  }
  if (end - dst >= 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_packus_epi16(QuarterSums8(pu, pl), QuarterSums8(pu + 16, pl + 16)));
    dst += 16;
    pu += 32;
    pl += 32;
  }
  for (; dst < end; ++dst, pu += 2, pl += 2)
    *dst = static_cast<uint8_t>((pu[0] + pu[1] + pl[0] + pl[1] + 2) >> 2);
}

// Column pass for ring values in 0 .. 255 x 64 (see ColBlend8InRange); the
// weight 16384 takes the lower row with weight 0.
void ColumnPassInRange(uint8_t* dst, uint32_t count, uint32_t wy, const int16_t* upper,
                       const int16_t* lower) {
  if (wy > 16384) {
    ResizeLinearColumnPass_U8(dst, count, wy, upper, lower);
    return;
  }
  if (wy == 16384) {
    upper = lower;
    wy = 0;
  }
  const int16_t w2 = static_cast<int16_t>(2 * wy);
  uint32_t i = 0;
#ifdef __AVX2__
  {
    const __m256i w = _mm256_set1_epi16(w2);
    for (; i + 32 <= count; i += 32) {
      __m256i r[2];
      for (int k = 0; k < 2; ++k)
        r[k] = ColBlend16InRange(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i + 16 * k)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i + 16 * k)), w);
      // The in-lane pack leaves samples as 0-7 16-23 8-15 24-31.
      const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(r[0], r[1]), _MM_SHUFFLE(3, 1, 2, 0));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
  }
#endif
  const __m128i w = _mm_set1_epi16(w2);
  const auto at = [](const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  for (; i + 16 <= count; i += 16) {
    const __m128i a = ColBlend8InRange(at(upper + i), at(lower + i), w);
    const __m128i b = ColBlend8InRange(at(upper + i + 8), at(lower + i + 8), w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
  }
  if (i + 8 <= count) {
    const __m128i a = ColBlend8InRange(at(upper + i), at(lower + i), w);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, a));
    i += 8;
  }
  const int32_t wl = static_cast<int32_t>(wy);
  const int32_t wu = 16384 - wl;
  for (; i < count; ++i) dst[i] = ColValue(upper[i], lower[i], wu, wl);
}

struct OneChannelU8 {
  int run;
  ptrdiff_t tapLimit;
  bool inRange;  // every ring value 0 .. 255 x 64
  bool halves;   // an exact halving: taps 2x and 2x + 1, weights 8192
  void Row(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs, const int16_t* xW,
           int16_t* out) const {
    if (halves)
      RowPassHalving(srcRow, width, colOfs, out);
    else if (run == 2)
      RowPassU8<2>(srcRow, width, colOfs, xW, out, tapLimit);
    else if (run == 1)
      RowPassU8<1>(srcRow, width, colOfs, xW, out, tapLimit);
    else if (run == 3)
      RowPassU8<3>(srcRow, width, colOfs, xW, out, tapLimit);
    else
      RowPassU8<0>(srcRow, width, colOfs, xW, out, tapLimit);
  }
  bool Pair(const uint8_t* lowerRow, int16_t* lower, const uint8_t* upperRow, int16_t* upper,
            uint32_t width, const int32_t* colOfs, const int16_t* xW, uint8_t* dst,
            uint32_t wy, bool keep) const {
    if (!keep && (wy == 0 || wy == 16384)) {
      // A weight of 0 or 16384 takes one tap row alone (the formula does
      // not look at the other), and no later row reads the ring: the other
      // row is never filtered.
      int16_t* ring = wy == 0 ? upper : lower;
      Row(wy == 0 ? upperRow : lowerRow, width, colOfs, xW, ring);
      Col(dst, width, 0, ring, ring);
      return true;
    }
    if (halves && wy < 16384) {
      if (keep)
        HalvingPair<true>(upperRow, upper, lowerRow, lower, width, colOfs, dst, wy);
      else if (wy == 8192)
        HalvingQuarter(upperRow + colOfs[0], lowerRow + colOfs[0], width, dst);
      else
        HalvingPair<false>(upperRow, upper, lowerRow, lower, width, colOfs, dst, wy);
      return true;
    }
    Row(lowerRow, width, colOfs, xW, lower);
    Row(upperRow, width, colOfs, xW, upper);
    return false;
  }
  void Col(uint8_t* dst, uint32_t width, uint32_t wy, const int16_t* upper,
           const int16_t* lower) const {
    if (inRange)
      ColumnPassInRange(dst, width, wy, upper, lower);
    else
      ResizeLinearColumnPass_U8(dst, width, wy, upper, lower);
  }
};

template <class Layout>
void InteriorU8(const void* srcV, void* dstV, int32_t srcStep, int32_t dstStep, int32_t width,
                int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yWV,
                const void* xWV, void* ring0, void* ring1, Layout layout) {
  const uint8_t* src = static_cast<const uint8_t*>(srcV);
  uint8_t* dst = static_cast<uint8_t*>(dstV);
  const uint16_t* yW = static_cast<const uint16_t*>(yWV);
  const int16_t* xW = static_cast<const int16_t*>(xWV);
  const uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 0;
  RunLinearRing(
      srcStep, width, height, rowOfs, static_cast<int16_t*>(ring0), static_cast<int16_t*>(ring1),
      [&](int64_t ofs, int16_t* out) { layout.Row(src + ofs, w, colOfs, xW, out); },
      [&](int32_t y, int64_t lowerOfs, int16_t* lower, int64_t upperOfs, int16_t* upper,
          bool keep) {
        return layout.Pair(src + lowerOfs, lower, src + upperOfs, upper, w, colOfs, xW,
                           dst + static_cast<ptrdiff_t>(y) * dstStep, yW[y], keep);
      },
      [&](int32_t y, const int16_t* upper, const int16_t* lower) {
        layout.Col(dst + static_cast<ptrdiff_t>(y) * dstStep, w, yW[y], upper, lower);
      });
}

}  // namespace

void ResizeLinearRowPass_U8_1ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                const int16_t* xW, int16_t* out) {
  RowPassU8<0>(srcRow, width, colOfs, xW, out, TapLimit(colOfs, width));
}

void ResizeLinearColumnPass_U8(uint8_t* dst, uint32_t count, uint32_t wy, const int16_t* upper,
                               const int16_t* lower) {
  uint32_t i = 0;
#ifdef __AVX2__
  {
    const __m256i w = _mm256_set1_epi32(_mm_cvtsi128_si32(WeightPair(wy)));
    for (; i + 32 <= count; i += 32) {
      const __m256i a = ColBlend16(upper + i, lower + i, w);
      const __m256i b = ColBlend16(upper + i + 16, lower + i + 16, w);
      // The in-lane pack leaves samples as 0-7 16-23 8-15 24-31.
      const __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), _MM_SHUFFLE(3, 1, 2, 0));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    }
  }
#endif
  const __m128i w = WeightPair(wy);
  for (; i + 16 <= count; i += 16) {
    const __m128i a = ColBlend8(upper + i, lower + i, w);
    const __m128i b = ColBlend8(upper + i + 8, lower + i + 8, w);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, b));
  }
  if (i + 8 <= count) {
    const __m128i a = ColBlend8(upper + i, lower + i, w);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(a, a));
    i += 8;
  }
  const int32_t wl = static_cast<int32_t>(wy);
  const int32_t wu = 16384 - wl;
  for (; i < count; ++i) dst[i] = ColValue(upper[i], lower[i], wu, wl);
}

void ResizeLinearRowPass_U8_3ch(const uint8_t* srcRow, uint32_t width, int32_t pixelStride,
                                const int32_t* colOfs, const int16_t* xW, int16_t* out) {
  RowPassInterleaved<3>(srcRow, width, pixelStride == 4 ? 4 : 3, colOfs, xW, out);
}

void ResizeLinearRowPass_U8_4ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                const int16_t* xW, int16_t* out) {
  RowPassInterleaved<4>(srcRow, width, 4, colOfs, xW, out);
}

// Three values per pixel from each ring row, never one past its end; the
// fourth destination byte is not touched.
void ResizeLinearColumnPass_U8_3of4ch(uint8_t* dst, uint32_t width, uint32_t wy,
                                      const int16_t* upper, const int16_t* lower) {
  const int32_t wl = static_cast<int32_t>(wy);
  const int32_t wu = 16384 - wl;
  for (uint32_t x = 0; x < width; ++x)
    for (uint32_t c = 0; c < 3; ++c)
      dst[4 * x + c] = ColValue(upper[3 * x + c], lower[3 * x + c], wu, wl);
}

void ResizeLinearInterior_U8_1ch(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                 int32_t width, int32_t height, const int32_t* rowOfs,
                                 const int32_t* colOfs, const void* yW, const void* xW,
                                 void* ring0, void* ring1, int32_t, int32_t) {
  if (width < 1 || height < 1) return;
  const uint32_t w = static_cast<uint32_t>(width);
  const int run = RunOf(colOfs, w);
  const int16_t* xQ = static_cast<const int16_t*>(xW);
  const bool inRange = WeightsInRange(xQ, w);
  InteriorU8(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0, ring1,
             OneChannelU8{run, TapLimit(colOfs, w), inRange, run == 2 && WeightsHalve(xQ, w)});
}

void ResizeLinearInterior_U8_3or4ch(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                    int32_t width, int32_t height, const int32_t* rowOfs,
                                    const int32_t* colOfs, const void* yW, const void* xW,
                                    void* ring0, void* ring1, int32_t pixelStride,
                                    int32_t channels) {
  InteriorU8(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0, ring1,
             InterleavedU8{pixelStride, channels});
}

}  // namespace TZ_BUILD_NS
