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
#include "resize/resize_arith.h"
#include "resize/resize_ring.h"
#include "resize/resize_vec.h"

namespace TZ_BUILD_NS {
namespace {

constexpr int32_t kRowRound = 128;      // half of the >> 8 of the row pass
constexpr int32_t kColRound = 1 << 19;  // half of the >> 20 of the column pass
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

// Four bytes from p straight into a vector register.
inline __m128i Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtsi32_si128(v);
}

// Both taps of four columns, as byte pairs in the low half of a register.
// Two such chains per block of eight run side by side: each insert waits
// for the one before it. The loads bound the gather, so the column offsets
// come two to a load. (Four-byte vector loads put together by unpacks
// measure slower: the unpacks share their ports with the blend's.)
inline __m128i GatherPairs4(const uint8_t* srcRow, const int32_t* c) {
  int64_t c01, c23;
  std::memcpy(&c01, c, 8);
  std::memcpy(&c23, c + 2, 8);
  const auto lo = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
  const auto hi = [](int64_t v) { return static_cast<int32_t>(v >> 32); };
  __m128i g = _mm_cvtsi32_si128(TapPair(srcRow + lo(c01)));
  g = _mm_insert_epi16(g, TapPair(srcRow + hi(c01)), 1);
  g = _mm_insert_epi16(g, TapPair(srcRow + lo(c23)), 2);
  return _mm_insert_epi16(g, TapPair(srcRow + hi(c23)), 3);
}

// Four ring values (as int32) from four gathered pairs and their weights.
inline __m128i RowBlend4(__m128i pairs, const int16_t* w) {
  const __m128i s = _mm_madd_epi16(_mm_unpacklo_epi8(pairs, _mm_setzero_si128()),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(w)));
  return _mm_srai_epi32(_mm_add_epi32(s, _mm_set1_epi32(kRowRound)), 8);
}

// Destination samples (as int16, W bytes of them) from W / 2 ring values of
// each row; w holds the pair (16384 - wy, wy) in every 32-bit lane. The
// in-lane unpacks and the in-lane pack undo each other, so the results come
// out in order at either width.
template <int W>
inline typename vec::I<W>::V ColBlend(const int16_t* upper, const int16_t* lower,
                                      typename vec::I<W>::V w) {
  using X = vec::I<W>;
  const auto round = X::Set1I32(kColRound);
  const auto u = X::Load(upper);
  const auto l = X::Load(lower);
  auto s0 = X::Madd16(X::UnpackLo16(u, l), w);
  auto s1 = X::Madd16(X::UnpackHi16(u, l), w);
  s0 = X::Srai32(X::Add32(s0, round), 20);
  s1 = X::Srai32(X::Add32(s1, round), 20);
  return X::PacksI32(s0, s1);
}

inline int32_t WeightPair(uint32_t wy) {
  const uint32_t pair =
      (uint32_t{static_cast<uint16_t>(16384u - wy)}) | (uint32_t{static_cast<uint16_t>(wy)} << 16);
  return static_cast<int32_t>(pair);
}

// Both taps of eight columns as byte pairs. kRun 2 (every column two bytes
// on, as an exact halving gives) and kRun 1 (one byte on) load them
// directly; kRun 4 (one byte on every second column, as an exact doubling
// gives, c[1] = c[0]) loads four pairs and repeats each; kRun 3 (a table that advances 14 bytes or less per eight
// columns on average) shuffles them out of one 16-byte load when the eight
// columns lie within it and that load stays inside the taps of the row
// (tapLimit: the last byte any column reads); everything else gathers.
template <int kRun>
inline __m128i Pairs8(const uint8_t* srcRow, const int32_t* c,
                      [[maybe_unused]] ptrdiff_t tapLimit) {
  const uint8_t* p = srcRow + c[0];
  if constexpr (kRun == 4) {
    // Bytes c[0] .. c[0] + 4: the taps of the eight columns exactly.
    const __m128i pairs = _mm_unpacklo_epi8(Load4(p), Load4(p + 1));
    return _mm_unpacklo_epi16(pairs, pairs);
  } else if constexpr (kRun == 2) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (kRun == 1) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 1)));
  } else {
    if constexpr (kRun == 3 && kHasPshufb) {
      if (ptrdiff_t{c[0]} + 15 <= tapLimit) {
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
    }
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
  if constexpr (!kHasPshufb && (kRun == 0 || kRun == 3)) {
    // Without a byte shuffle the two gather chains feed the blend directly.
    return _mm_packs_epi32(RowBlend4(GatherPairs4(srcRow, c), w),
                           RowBlend4(GatherPairs4(srcRow, c + 4), w + 8));
  }
  return RowBlend8(Pairs8<kRun>(srcRow, c, tapLimit), w);
}

// The 32-byte row blocks (sixteen columns per step). They are templates over
// the width so that only a build with 32-byte integer vectors instantiates
// them.

// Eight ring values (as int32) of eight columns, the taps gathered.
template <int W>
inline typename vec::I<W>::V RowBlend8Gathered(const uint8_t* srcRow, const int32_t* c,
                                               const int16_t* w) {
  static_assert(W == 32);
  using X = vec::I<W>;
  const auto p = X::WidenU8(
      _mm_unpacklo_epi64(GatherPairs4(srcRow, c), GatherPairs4(srcRow, c + 4)));
  const auto s = X::Madd16(p, X::Load(w));
  return X::Srai32(X::Add32(s, X::Set1I32(kRowRound)), 8);
}

// The same from one 16-byte load when the taps of the eight columns lie in
// it and it stays inside the taps of the row (tapLimit). Both lanes hold the
// 16 bytes, and each column's shuffle control (tap, zero, tap + 1, zero)
// makes its two taps the zero-extended words the multiply-add takes.
template <int W>
inline typename vec::I<W>::V RowBlend8Shuffled(const uint8_t* srcRow, const int32_t* c,
                                               const int16_t* w, ptrdiff_t tapLimit) {
  static_assert(W == 32);
  using X = vec::I<W>;
  if (ptrdiff_t{c[0]} + 15 <= tapLimit) {
    const auto d = X::Sub32(X::Load(c), X::Set1I32(c[0]));
    const auto top = X::Set1I32(14);
    // Unsigned: a column before c[0] counts as far past it.
    const auto inside = X::CmpEq32(X::MaxU32(d, top), top);
    if (X::MoveMask8(inside) == -1) {
      const auto control =
          X::Add32(X::Add32(d, X::Slli32(d, 16)), X::Set1I32(static_cast<int32_t>(0x80018000u)));
      const auto bytes =
          X::Broadcast128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + c[0])));
      const auto s = X::Madd16(X::Shuffle8(bytes, control), X::Load(w));
      return X::Srai32(X::Add32(s, X::Set1I32(kRowRound)), 8);
    }
  }
  return RowBlend8Gathered<W>(srcRow, c, w);
}

template <int kRun, int W>
inline typename vec::I<W>::V RowBlend16(const uint8_t* srcRow, const int32_t* c, const int16_t* w,
                                        ptrdiff_t tapLimit) {
  static_assert(W == 32);
  using X = vec::I<W>;
  if constexpr (kRun == 3) {
    const auto lo = RowBlend8Shuffled<W>(srcRow, c, w, tapLimit);
    const auto hi = RowBlend8Shuffled<W>(srcRow, c + 8, w + 16, tapLimit);
    return X::PacksI32Ordered(lo, hi);
  }
  const auto round = X::Set1I32(kRowRound);
  const auto p0 = X::WidenU8(Pairs8<kRun>(srcRow, c, tapLimit));
  const auto p1 = X::WidenU8(Pairs8<kRun>(srcRow, c + 8, tapLimit));
  auto s0 = X::Madd16(p0, X::Load(w));
  auto s1 = X::Madd16(p1, X::Load(w + 16));
  s0 = X::Srai32(X::Add32(s0, round), 8);
  s1 = X::Srai32(X::Add32(s1, round), 8);
  return X::PacksI32Ordered(s0, s1);
}

// Three- or four-sample row pass: C values per pixel, the right tap pixel
// `step` samples on.
template <int C>
void RowPassInterleaved(const uint8_t* srcRow, uint32_t width, int32_t step, const int32_t* colOfs,
                        const int16_t* xW, int16_t* out) {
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
  if constexpr (kRun == 4) {
    // A table one byte ahead at its second column starts the doubling
    // pattern one column later.
    if (width > 1 && colOfs[1] != colOfs[0]) {
      const uint8_t* p = srcRow + colOfs[0];
      out[0] = RowValue(p[0], p[1], xW[0], xW[1]);
      x = 1;
    }
  }
  // Sixteen columns per 32-byte step, eight per 16-byte step.
  x = vec::Ladder<kIntVectorBytes, 8>(x, width, [&](auto wd, uint32_t i) {
    constexpr int W = decltype(wd)::value;
    if constexpr (W == 32)
      vec::I<W>::Store(out + i, RowBlend16<kRun, W>(srcRow, colOfs + i, xW + 2 * i, tapLimit));
    else
      vec::I<W>::Store(out + i, RowBlock8<kRun>(srcRow, colOfs + i, xW + 2 * i, tapLimit));
  });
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
// before (the same size, an exact halving); 4 when the table moves one
// byte every second column (an exact doubling); 3 where the byte shuffle
// mostly succeeds (an enlargement or a mild reduction; its test costs more
// than it saves when most blocks fail it); else 0. Found once per call.
inline int RunOf(const int32_t* colOfs, uint32_t width) {
  if (width < 2) return 0;
  const int64_t step = int64_t{colOfs[1]} - colOfs[0];
  bool uniform = step == 1 || step == 2;
  for (uint32_t x = 2; uniform && x < width; ++x)
    uniform = int64_t{colOfs[x]} - colOfs[x - 1] == step;
  if (uniform) return static_cast<int>(step);
  if (step == 0 || step == 1) {
    const int64_t phase = step;
    bool doubling = true;
    for (uint32_t x = 2; doubling && x < width; ++x)
      doubling = int64_t{colOfs[x]} - colOfs[0] == (int64_t{x} + phase) / 2;
    if (doubling) return 4;
  }
  // Without a byte shuffle there is nothing to gain.
  if constexpr (kHasPshufb)
    if ((int64_t{colOfs[width - 1]} - colOfs[0]) * 8 <= 12 * int64_t{width}) return 3;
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
// taps of W / 2 columns are W contiguous bytes.
template <int W>
inline typename vec::I<W>::V HalvedRing(const uint8_t* p) {
  using X = vec::I<W>;
  const auto v = X::Load(p);
  const auto sum = X::Add16(X::And(v, X::Set1I16(0x00FF)), X::Srli16(v, 8));
  return X::Slli16(sum, 5);
}
inline int16_t HalvedRing1(const uint8_t* p) { return static_cast<int16_t>((p[0] + p[1]) * 32); }

// (u x (16384 - w) + l x w + 2^19) >> 20 in 16 bits for ring values in
// 0 .. 255 x 64 and w below 16384: with d = l - u it equals
// (u + floor(d x w / 16384) + 32) >> 6 (nested floors of one division), and
// floor(d x w / 16384) is the high half of 2d x 2w, both factors below 2^15.
template <int W>
inline typename vec::I<W>::V ColBlendInRange(typename vec::I<W>::V u, typename vec::I<W>::V l,
                                             typename vec::I<W>::V w2) {
  using X = vec::I<W>;
  const auto d = X::Sub16(l, u);
  const auto q = X::MulHi16(X::Add16(d, d), w2);
  return X::Srai16(X::Add16(X::Add16(u, q), X::Set1I16(32)), 6);
}
// The same with the weight's factor 4 taken whole, w4 = 4w for w below
// 8192: floor(d x 4w / 65536) is the same quotient. A weight above 8192
// takes the rows the other way round with 16384 - w: u + floor(d x w /
// 16384) = l + floor((u - l) x (16384 - w) / 16384) exactly.
template <int W>
inline typename vec::I<W>::V ColBlendInRange4(typename vec::I<W>::V a, typename vec::I<W>::V b,
                                              typename vec::I<W>::V w4) {
  using X = vec::I<W>;
  const auto q = X::MulHi16(X::Sub16(b, a), w4);
  return X::Srai16(X::Add16(X::Add16(a, q), X::Set1I16(32)), 6);
}

void RowPassHalving(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs, int16_t* out) {
  const uint8_t* p = srcRow + colOfs[0];
  uint32_t x = vec::Ladder<kIntVectorBytes, 8>(uint32_t{0}, width, [&](auto wd, uint32_t i) {
    constexpr int W = decltype(wd)::value;
    vec::Prefetch(p + 2 * i + kPrefetchAhead);
    vec::I<W>::Store(out + i, HalvedRing<W>(p + 2 * i));
  });
  for (; x < width; ++x) out[x] = HalvedRing1(p + 2 * x);
}

// Both ring rows of an exact halving and the destination row between them
// in one loop, the two source rows streaming side by side; wy below 16384.
// kKeep fills the ring rows too, for a following destination row that
// reuses them.
template <bool kKeep>
void HalvingPair(const uint8_t* upperRow, int16_t* upper, const uint8_t* lowerRow, int16_t* lower,
                 uint32_t width, const int32_t* colOfs, uint8_t* dst, uint32_t wy) {
  const uint8_t* pu = upperRow + colOfs[0];
  const uint8_t* pl = lowerRow + colOfs[0];
  const int16_t w2 = static_cast<int16_t>(2 * wy);
  uint32_t x = vec::Ladder<kIntVectorBytes, 8>(uint32_t{0}, width, [&](auto wd, uint32_t i) {
    constexpr int W = decltype(wd)::value;
    using X = vec::I<W>;
    vec::Prefetch(pu + 2 * i + kPrefetchAhead);
    vec::Prefetch(pl + 2 * i + kPrefetchAhead);
    const auto u = HalvedRing<W>(pu + 2 * i);
    const auto l = HalvedRing<W>(pl + 2 * i);
    if constexpr (kKeep) {
      X::Store(upper + i, u);
      X::Store(lower + i, l);
    }
    const auto r = ColBlendInRange<W>(u, l, X::Set1I16(w2));
    X::StoreLow(dst + i, X::PackUs16Ordered(r, r));
  });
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
template <int W>
inline typename vec::I<W>::V PairSums(typename vec::I<W>::V v) {
  using X = vec::I<W>;
  if constexpr (kHasMaddubs) return X::MaddUbs(v, X::Set1I8(1));
  return X::Add16(X::And(v, X::Set1I16(0x00FF)), X::Srli16(v, 8));
}
// W / 2 averages from W bytes of each row.
template <int W>
inline typename vec::I<W>::V QuarterSums(const uint8_t* pu, const uint8_t* pl) {
  using X = vec::I<W>;
  const auto s = X::Add16(PairSums<W>(X::Load(pu)), PairSums<W>(X::Load(pl)));
  return X::Srli16(X::Add16(s, X::Set1I16(2)), 2);
}
// W averages from 2W bytes of each row.
template <int W>
inline void QuarterBlock(uint8_t* dst, const uint8_t* pu, const uint8_t* pl) {
  using X = vec::I<W>;
  X::Store(dst, X::PackUs16Ordered(QuarterSums<W>(pu, pl), QuarterSums<W>(pu + W, pl + W)));
}

// pu and pl: the first tap of the upper and lower source rows. The loop
// asks for the next destination row's pair of source rows (two rows on)
// while it reads this one: the two streams alone leave the loads waiting.
void HalvingQuarter(const uint8_t* pu, const uint8_t* pl, uint32_t width, uint8_t* dst) {
  const uint8_t* const end = dst + width;
  const ptrdiff_t ahead = 2 * (pl - pu);
  // One prefetch of each row per 64-byte line.
  for (; end - dst >= 32; dst += 32, pu += 64, pl += 64) {
    vec::Prefetch(pu + ahead);
    vec::Prefetch(pl + ahead);
    // 32 averages: one 32-byte block, or two 16-byte ones.
    QuarterBlock<kIntVectorBytes>(dst, pu, pl);
    if constexpr (kIntVectorBytes == 16) QuarterBlock<16>(dst + 16, pu + 32, pl + 32);
  }
  if (end - dst >= 16) {
    QuarterBlock<16>(dst, pu, pl);
    dst += 16;
    pu += 32;
    pl += 32;
  }
  for (; dst < end; ++dst, pu += 2, pl += 2)
    *dst = static_cast<uint8_t>((pu[0] + pu[1] + pl[0] + pl[1] + 2) >> 2);
}

// Column pass for ring values in 0 .. 255 x 64 (see ColBlendInRange); the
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
  if (wy != 8192) {
    const bool swap = wy > 8192;
    const int16_t* const a = swap ? lower : upper;
    const int16_t* const b = swap ? upper : lower;
    const int16_t w4 = static_cast<int16_t>(4 * (swap ? 16384 - wy : wy));
    // W bytes of destination from W / 2 ring values of each row, twice.
    i = vec::Ladder<kIntVectorBytes, 16>(uint32_t{0}, count, [&](auto wd, uint32_t j) {
      constexpr int W = decltype(wd)::value;
      using X = vec::I<W>;
      const auto w = X::Set1I16(w4);
      const auto r0 = ColBlendInRange4<W>(X::Load(a + j), X::Load(b + j), w);
      const auto r1 = ColBlendInRange4<W>(X::Load(a + j + W / 2), X::Load(b + j + W / 2), w);
      X::Store(dst + j, X::PackUs16Ordered(r0, r1));
    });
  }
  i = vec::Ladder<kIntVectorBytes, 16>(i, count, [&](auto wd, uint32_t j) {
    constexpr int W = decltype(wd)::value;
    using X = vec::I<W>;
    const auto w = X::Set1I16(w2);
    const auto a = ColBlendInRange<W>(X::Load(upper + j), X::Load(lower + j), w);
    const auto b = ColBlendInRange<W>(X::Load(upper + j + W / 2), X::Load(lower + j + W / 2), w);
    X::Store(dst + j, X::PackUs16Ordered(a, b));
  });
  if (i + 8 <= count) {
    using X = vec::I<16>;
    const auto a = ColBlendInRange<16>(X::Load(upper + i), X::Load(lower + i), X::Set1I16(w2));
    X::StoreLow(dst + i, X::PackUs16(a, a));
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
    else if (run == 4)
      RowPassU8<4>(srcRow, width, colOfs, xW, out, tapLimit);
    else if (run == 3)
      RowPassU8<3>(srcRow, width, colOfs, xW, out, tapLimit);
    else
      RowPassU8<0>(srcRow, width, colOfs, xW, out, tapLimit);
  }
  bool Pair(const uint8_t* lowerRow, int16_t* lower, const uint8_t* upperRow, int16_t* upper,
            uint32_t width, const int32_t* colOfs, const int16_t* xW, uint8_t* dst, uint32_t wy,
            bool keep) const {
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
  if (width < 1 || height < 1) return;  // nothing is read, not even rowOfs[0]
  const uint32_t w = static_cast<uint32_t>(width);
  int16_t* const rows[2] = {static_cast<int16_t*>(ring0), static_cast<int16_t*>(ring1)};
  ring::Run<2, ring::Advance::PastStep>(
      srcStep, height, rowOfs, rows,
      [&](int64_t ofs, int16_t* out) { layout.Row(src + ofs, w, colOfs, xW, out); },
      // Both rows at once: the lower one (filled first) and the upper one.
      [&](int32_t y, const int64_t* ofs, int16_t* const* into, bool keep) {
        return layout.Pair(src + ofs[0], into[0], src + ofs[1], into[1], w, colOfs, xW,
                           dst + static_cast<ptrdiff_t>(y) * dstStep, yW[y], keep);
      },
      [&](int32_t y, int16_t* const* order) {
        layout.Col(dst + static_cast<ptrdiff_t>(y) * dstStep, w, yW[y], order[0], order[1]);
      });
}

}  // namespace

void ResizeLinearRowPass_U8_1ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                const int16_t* xW, int16_t* out) {
  RowPassU8<0>(srcRow, width, colOfs, xW, out, TapLimit(colOfs, width));
}

void ResizeLinearColumnPass_U8(uint8_t* dst, uint32_t count, uint32_t wy, const int16_t* upper,
                               const int16_t* lower) {
  const int32_t pair = WeightPair(wy);
  uint32_t i = vec::Ladder<kIntVectorBytes, 16>(uint32_t{0}, count, [&](auto wd, uint32_t j) {
    constexpr int W = decltype(wd)::value;
    using X = vec::I<W>;
    const auto w = X::Set1I32(pair);
    const auto a = ColBlend<W>(upper + j, lower + j, w);
    const auto b = ColBlend<W>(upper + j + W / 2, lower + j + W / 2, w);
    X::Store(dst + j, X::PackUs16Ordered(a, b));
  });
  if (i + 8 <= count) {
    using X = vec::I<16>;
    const auto a = ColBlend<16>(upper + i, lower + i, X::Set1I32(pair));
    X::StoreLow(dst + i, X::PackUs16(a, a));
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
                                 const int32_t* colOfs, const void* yW, const void* xW, void* ring0,
                                 void* ring1, int32_t, int32_t) {
  if (width < 1 || height < 1) return;
  const uint32_t w = static_cast<uint32_t>(width);
  const int run = RunOf(colOfs, w);
  const int16_t* xQ = static_cast<const int16_t*>(xW);
  const bool inRange = WeightsInRange(xQ, w);
  const ptrdiff_t tapLimit = TapLimit(colOfs, w);
  InteriorU8(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, ring0, ring1,
             OneChannelU8{run, tapLimit, inRange, run == 2 && WeightsHalve(xQ, w)});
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
