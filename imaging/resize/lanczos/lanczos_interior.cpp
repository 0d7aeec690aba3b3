// Six-tap interior kernels: a row pass filters one source row across into a
// ring row, a column pass combines six ring rows down into a destination
// row, and the ring of six keeps every filtered row while a centre still
// needs it. One scheme for every sample type and layout; the grouping of
// each pass's six products differs by pass and by build, and is part of
// the result.
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "frame/target.h"
#include "resize/lanczos/lanczos.h"
#include "resize/resize_arith.h"
#include "resize/resize_ring.h"
#include "resize/resize_vec.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
using arith::Load3;
using arith::Load4;
using arith::ToF32;

// The AVX and AVX2 builds pair their f32 products in an order of their own
// (the wide-vector bodies of those builds).
constexpr bool kWideF32 = kHasAvx;

template <class T>
constexpr bool IsF32 = sizeof(T) == 4;

// Two consecutive samples as f32 lanes 0 and 1 (lanes 2 and 3 zero); reads
// exactly those two.
inline __m128 Load2(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  const __m128i z = _mm_setzero_si128();
  const __m128i b = _mm_cvtsi32_si128(v);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, z), z));
}
inline __m128 Load2(const uint16_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_cvtsi32_si128(v), _mm_setzero_si128()));
}
inline __m128 Load2(const int16_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  const __m128i w = _mm_cvtsi32_si128(v);
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16));
}
inline __m128 Load2(const float* p) {
  double d;  // one 8-byte load, at any alignment
  std::memcpy(&d, p, 8);
  return _mm_castpd_ps(_mm_set_sd(d));
}

// ---------------------------------------------------------------------------
// Row passes, one channel.

// Two kinds of sum: A adds (p0 + p4) + p2 and (p1 + p5) + p3, B adds
// (p0 + p2) + p4 and (p1 + p3) + p5; then even sum plus odd sum. In a pair
// of columns the column whose weights start on a 16-byte boundary takes A,
// the other B; a lone last column takes A.
inline float SumA(const float* p) { return ((p[0] + p[4]) + p[2]) + ((p[1] + p[5]) + p[3]); }
inline float SumB(const float* p) { return ((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5]); }

template <class T>
inline void Products(const T* s, const float* w, float* p) {
  for (int k = 0; k < 6; ++k) p[k] = ToF32(s[k]) * w[k];
}

// A pair (x, x + 1): three vectors hold the twelve products, (p0..p3),
// (p4, p5, q0, q1) and (q2..q5); the sums are lane-wise adds of their
// halves. alignedFirst: the first column's weights start on 16 bytes.
template <class T>
inline __m128 PairSums(const T* s0, const T* s1, const float* w, bool alignedFirst) {
  const __m128 v0 = _mm_mul_ps(Load4(s0), _mm_loadu_ps(w));
  const __m128 v1 = _mm_mul_ps(_mm_movelh_ps(Load2(s0 + 4), Load2(s1)), _mm_loadu_ps(w + 4));
  const __m128 v2 = _mm_mul_ps(Load4(s1 + 2), _mm_loadu_ps(w + 8));
  __m128 e0, e1;  // lanes 0 and 1: even and odd sums of each column
  if (alignedFirst) {
    e0 = _mm_add_ps(_mm_add_ps(v0, v1), _mm_movehl_ps(v0, v0));                     // A
    e1 = _mm_add_ps(_mm_add_ps(_mm_movehl_ps(v1, v1), v2), _mm_movehl_ps(v2, v2));  // B
  } else {
    e0 = _mm_add_ps(_mm_add_ps(v0, _mm_movehl_ps(v0, v0)), v1);                     // B
    e1 = _mm_add_ps(_mm_add_ps(_mm_movehl_ps(v1, v1), _mm_movehl_ps(v2, v2)), v2);  // A
  }
  const __m128 g = _mm_movelh_ps(e0, e1);  // E0 O0 E1 O1
  const __m128 odd = _mm_shuffle_ps(g, g, _MM_SHUFFLE(3, 3, 1, 1));
  return _mm_add_ps(g, odd);  // lanes 0 and 2
}

// Four columns side by side: lane j of Sk holds tap k of column x + j.
struct Taps4 {
  __m128 s0, s1, s2, s3, s4, s5;
};

inline __m128i Lanes(int32_t a, int32_t b, int32_t c, int32_t d) {
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)),
                            _mm_unpacklo_epi32(_mm_cvtsi32_si128(c), _mm_cvtsi32_si128(d)));
}
template <class U>
inline int32_t Bytes4(const U* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Each column's taps are read with loads that cover exactly taps 0 to 5.
inline Taps4 Gather4(const uint8_t* row, const int32_t* c) {
  // Taps 0-3 and taps 2-5 of each column, one column a 32-bit lane.
  const __m128i lo = Lanes(Bytes4(row + c[0] - 2), Bytes4(row + c[1] - 2), Bytes4(row + c[2] - 2),
                           Bytes4(row + c[3] - 2));
  const __m128i hi =
      Lanes(Bytes4(row + c[0]), Bytes4(row + c[1]), Bytes4(row + c[2]), Bytes4(row + c[3]));
  const __m128i m = _mm_set1_epi32(0xFF);
  return {_mm_cvtepi32_ps(_mm_and_si128(lo, m)),
          _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(lo, 8), m)),
          _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(lo, 16), m)),
          _mm_cvtepi32_ps(_mm_srli_epi32(lo, 24)),
          _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(hi, 16), m)),
          _mm_cvtepi32_ps(_mm_srli_epi32(hi, 24))};
}
template <class U>  // uint16_t or int16_t
inline Taps4 Gather4Words(const U* row, const int32_t* c) {
  // Taps 0-3 of two columns a register, then words interleaved into
  // (tap k of the four columns, tap k + 1 of them).
  const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c[0] - 2));
  const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c[1] - 2));
  const __m128i cc = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c[2] - 2));
  const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + c[3] - 2));
  const __m128i ac = _mm_unpacklo_epi16(a, cc), bd = _mm_unpacklo_epi16(b, d);
  const __m128i t01 = _mm_unpacklo_epi16(ac, bd), t23 = _mm_unpackhi_epi16(ac, bd);
  // Taps 4 and 5: the low and high word of each column's 32-bit lane.
  const __m128i hi = Lanes(Bytes4(row + c[0] + 2), Bytes4(row + c[1] + 2), Bytes4(row + c[2] + 2),
                           Bytes4(row + c[3] + 2));
  if constexpr (std::is_signed_v<U>) {
    return {_mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(t01, t01), 16)),
            _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(t01, t01), 16)),
            _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(t23, t23), 16)),
            _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(t23, t23), 16)),
            _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(hi, 16), 16)),
            _mm_cvtepi32_ps(_mm_srai_epi32(hi, 16))};
  } else {
    const __m128i z = _mm_setzero_si128();
    return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(t01, z)),
            _mm_cvtepi32_ps(_mm_unpackhi_epi16(t01, z)),
            _mm_cvtepi32_ps(_mm_unpacklo_epi16(t23, z)),
            _mm_cvtepi32_ps(_mm_unpackhi_epi16(t23, z)),
            _mm_cvtepi32_ps(_mm_srli_epi32(_mm_slli_epi32(hi, 16), 16)),
            _mm_cvtepi32_ps(_mm_srli_epi32(hi, 16))};
  }
}
inline Taps4 Gather4(const uint16_t* row, const int32_t* c) { return Gather4Words(row, c); }
inline Taps4 Gather4(const int16_t* row, const int32_t* c) { return Gather4Words(row, c); }
inline Taps4 Gather4(const float* row, const int32_t* c) {
  __m128 t0 = _mm_loadu_ps(row + c[0] - 2), t1 = _mm_loadu_ps(row + c[1] - 2);
  __m128 t2 = _mm_loadu_ps(row + c[2] - 2), t3 = _mm_loadu_ps(row + c[3] - 2);
  _MM_TRANSPOSE4_PS(t0, t1, t2, t3);
  const __m128 h01 = _mm_movelh_ps(Load2(row + c[0] + 2), Load2(row + c[1] + 2));  // a4 a5 b4 b5
  const __m128 h23 = _mm_movelh_ps(Load2(row + c[2] + 2), Load2(row + c[3] + 2));
  return {t0,
          t1,
          t2,
          t3,
          _mm_shuffle_ps(h01, h23, _MM_SHUFFLE(2, 0, 2, 0)),
          _mm_shuffle_ps(h01, h23, _MM_SHUFFLE(3, 1, 3, 1))};
}

// Taps of W / 4 columns from x: one group of four, or two joined where
// the build has wide float vectors.
template <int W>
struct Lanes6 {
  typename vec::F32<W>::V s0, s1, s2, s3, s4, s5;
};
template <int W, class Load>
inline Lanes6<W> Columns(Load load) {
  if constexpr (W == 16) {
    const Taps4 a = load(0);
    return {a.s0, a.s1, a.s2, a.s3, a.s4, a.s5};
  } else {
    using X = vec::F32<32>;
    const Taps4 a = load(0), b = load(4);
    return {X::Join(a.s0, b.s0), X::Join(a.s1, b.s1), X::Join(a.s2, b.s2),
            X::Join(a.s3, b.s3), X::Join(a.s4, b.s4), X::Join(a.s5, b.s5)};
  }
}

// The 6 * W / 4 weights of W / 4 columns from w as six vectors, lane j the
// weight of column x + j: each 16-byte half one group of four columns, whose
// 24 weights (a0..a5, b0..b5, ...) are transposed by shuffles.
template <int W>
inline Lanes6<W> WeightsOf(const float* w) {
  using X = vec::F32<W>;
  const auto row = [&](int i) {
    if constexpr (W == 16)
      return X::Load(w + 4 * i);
    else
      return X::Join(_mm_loadu_ps(w + 4 * i), _mm_loadu_ps(w + 24 + 4 * i));
  };
  const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3), r4 = row(4), r5 = row(5);
  constexpr int kKeep = _MM_SHUFFLE(3, 2, 1, 0), kSwap = _MM_SHUFFLE(1, 0, 3, 2);
  constexpr int kEven = _MM_SHUFFLE(2, 0, 2, 0), kOdd = _MM_SHUFFLE(3, 1, 3, 1);
  const auto x01 = X::template Shuffle<kKeep>(r0, r1), y01 = X::template Shuffle<kKeep>(r3, r4);
  const auto x23 = X::template Shuffle<kSwap>(r0, r2), y23 = X::template Shuffle<kSwap>(r3, r5);
  const auto x45 = X::template Shuffle<kKeep>(r1, r2), y45 = X::template Shuffle<kKeep>(r4, r5);
  return {X::template Shuffle<kEven>(x01, y01), X::template Shuffle<kOdd>(x01, y01),
          X::template Shuffle<kEven>(x23, y23), X::template Shuffle<kOdd>(x23, y23),
          X::template Shuffle<kEven>(x45, y45), X::template Shuffle<kOdd>(x45, y45)};
}

// The taps of W / 4 columns. The AVX2 build widens eight 8-bit columns in
// one set of 32-byte integer operations.
template <int W, class T>
inline Lanes6<W> Taps(const T* row, const int32_t* c) {
  if constexpr (W == 32 && kHasAvx2 && sizeof(T) == 1) {
    const __m256i lo =
        _mm256_setr_epi32(Bytes4(row + c[0] - 2), Bytes4(row + c[1] - 2), Bytes4(row + c[2] - 2),
                          Bytes4(row + c[3] - 2), Bytes4(row + c[4] - 2), Bytes4(row + c[5] - 2),
                          Bytes4(row + c[6] - 2), Bytes4(row + c[7] - 2));
    const __m256i hi = _mm256_setr_epi32(Bytes4(row + c[0]), Bytes4(row + c[1]), Bytes4(row + c[2]),
                                         Bytes4(row + c[3]), Bytes4(row + c[4]), Bytes4(row + c[5]),
                                         Bytes4(row + c[6]), Bytes4(row + c[7]));
    const __m256i m = _mm256_set1_epi32(0xFF);
    return {_mm256_cvtepi32_ps(_mm256_and_si256(lo, m)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(lo, 8), m)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(lo, 16), m)),
            _mm256_cvtepi32_ps(_mm256_srli_epi32(lo, 24)),
            _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(hi, 16), m)),
            _mm256_cvtepi32_ps(_mm256_srli_epi32(hi, 24))};
  } else {
    return Columns<W>([&](int j) { return Gather4(row, c + j); });
  }
}

// W / 4 columns (pairs of columns) at once: both sums in every lane, then
// each lane keeps the one its place in its pair gives it.
template <int W, class T>
inline void Columns1(const T* srcRow, const int32_t* colOfs, const float* w, float* out,
                     typename vec::F32<W>::V takeA) {
  using X = vec::F32<W>;
  const Lanes6<W> s = Taps<W>(srcRow, colOfs);
  const Lanes6<W> a = WeightsOf<W>(w);
  const auto p0 = X::Mul(s.s0, a.s0), p1 = X::Mul(s.s1, a.s1), p2 = X::Mul(s.s2, a.s2);
  const auto p3 = X::Mul(s.s3, a.s3), p4 = X::Mul(s.s4, a.s4), p5 = X::Mul(s.s5, a.s5);
  const auto sumA = X::Add(X::Add(X::Add(p0, p4), p2), X::Add(X::Add(p1, p5), p3));
  const auto sumB = X::Add(X::Add(X::Add(p0, p2), p4), X::Add(X::Add(p1, p3), p5));
  X::Store(out, X::Select(takeA, sumA, sumB));
}

template <class T>
void RowPass1Pairs(const T* srcRow, const int32_t* colOfs, const float* xW, float* ringRow,
                   int32_t width) {
  const bool alignedFirst = reinterpret_cast<uintptr_t>(xW) % 16 == 0;
  // Even lanes are first columns of their pairs.
  const __m128i even = _mm_setr_epi32(-1, 0, -1, 0), odd = _mm_setr_epi32(0, -1, 0, -1);
  const __m128 takeA = _mm_castsi128_ps(alignedFirst ? even : odd);
  int32_t x = 0;
  if constexpr (kFloatVectorBytes == 32) {
    const __m256 takeA8 = vec::F32<32>::Join(takeA, takeA);
    for (; x + 8 <= width; x += 8)
      Columns1<32>(srcRow, colOfs + x, xW + 6 * x, ringRow + x, takeA8);
  }
  for (; x + 4 <= width; x += 4) Columns1<16>(srcRow, colOfs + x, xW + 6 * x, ringRow + x, takeA);
  for (; x + 2 <= width; x += 2) {
    const __m128 v =
        PairSums(srcRow + colOfs[x] - 2, srcRow + colOfs[x + 1] - 2, xW + 6 * x, alignedFirst);
    ringRow[x] = _mm_cvtss_f32(v);
    ringRow[x + 1] = _mm_cvtss_f32(_mm_movehl_ps(v, v));
  }
  if (x < width) {
    float p[6];
    Products(srcRow + colOfs[x] - 2, xW + 6 * x, p);
    ringRow[x] = SumA(p);
  }
}

// The f32 pass of the AVX and AVX2 builds: steps of eight, then one of
// four, form a = p0 + p1, b = p2 + p3, c = p4 + p5 and give an even column
// (a + b) + c, an odd one a + (b + c); the width mod 4 columns after them
// take B, fused in the AVX2 build.
inline void RowPass1WideF32(const float* srcRow, const int32_t* colOfs, const float* xW,
                            float* ringRow, int32_t width) {
  const int32_t stepped = width / 8 * 8 + (width % 8 >= 4 ? 4 : 0);
  for (int32_t x = 0; x < width; ++x) {
    const float* s = srcRow + colOfs[x] - 2;
    const float* w = xW + 6 * x;
    float p[6];
    Products(s, w, p);
    if (x < stepped) {
      const float a = p[0] + p[1], b = p[2] + p[3], c = p[4] + p[5];
      ringRow[x] = x % 2 == 0 ? (a + b) + c : a + (b + c);
    } else if constexpr (kHasFma) {
      ringRow[x] = Fma(s[4], w[4], p[0] + p[2]) + Fma(s[5], w[5], p[1] + p[3]);
    } else {
      ringRow[x] = SumB(p);
    }
  }
}

template <class T>
void RowPass1(const T* srcRow, const int32_t* colOfs, const float* xW, float* ringRow,
              int32_t width) {
  if constexpr (IsF32<T> && kWideF32)
    RowPass1WideF32(srcRow, colOfs, xW, ringRow, width);
  else
    RowPass1Pairs(srcRow, colOfs, xW, ringRow, width);
}

// ---------------------------------------------------------------------------
// Row passes, three or four samples: one lane per sample of a tap pixel,
// each weight broadcast over the lanes.

// ((p0 + p1) + (p2 + p3)) + (p4 + p5); the AVX and AVX2 builds' f32
// four-sample pass pairs even and odd taps instead, the AVX2 one fused.
template <bool kWide>
inline __m128 PixelSum(__m128 t0, __m128 t1, __m128 t2, __m128 t3, __m128 t4, __m128 t5,
                       const float* w) {
  const __m128 w0 = _mm_set1_ps(w[0]), w1 = _mm_set1_ps(w[1]), w2 = _mm_set1_ps(w[2]);
  const __m128 w3 = _mm_set1_ps(w[3]), w4 = _mm_set1_ps(w[4]), w5 = _mm_set1_ps(w[5]);
  const __m128 p2 = _mm_mul_ps(t2, w2), p3 = _mm_mul_ps(t3, w3);
  if constexpr (kWide && kHasFma) {
    const __m128 e = Fma(t4, w4, Fma(t0, w0, p2));
    const __m128 o = Fma(t5, w5, Fma(t1, w1, p3));
    return _mm_add_ps(e, o);
  }
  const __m128 p0 = _mm_mul_ps(t0, w0), p1 = _mm_mul_ps(t1, w1);
  const __m128 p4 = _mm_mul_ps(t4, w4), p5 = _mm_mul_ps(t5, w5);
  if constexpr (kWide)
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(p0, p2), p4), _mm_add_ps(_mm_add_ps(p1, p3), p5));
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(p0, p1), _mm_add_ps(p2, p3)), _mm_add_ps(p4, p5));
}

template <class T>
void RowPass4(const T* srcRow, const int32_t* colOfs, const float* xW, float* ringRow,
              int32_t width) {
  constexpr bool kWide = IsF32<T> && kWideF32;
  for (int32_t x = 0; x < width; ++x) {
    const T* b = srcRow + colOfs[x] - 8;
    _mm_store_ps(ringRow + 4 * x,
                 PixelSum<kWide>(Load4(b), Load4(b + 4), Load4(b + 8), Load4(b + 12), Load4(b + 16),
                                 Load4(b + 20), xW + 6 * x));
  }
}

// At a pixel distance of 3 the sixth tap is read as its three samples, so
// nothing past the third sample of pixel +3 is touched; at 4 the fourth
// sample of each tap rides along in lane 3 and is dropped.
template <class T>
void RowPass3(const T* srcRow, int32_t pixelStride, const int32_t* colOfs, const float* xW,
              float* ringRow, int32_t width) {
  const int32_t d = pixelStride == 3 ? 3 : 4;
  for (int32_t x = 0; x < width; ++x) {
    const T* b = srcRow + colOfs[x] - 2 * d;
    const __m128 v =
        PixelSum<false>(Load4(b), Load4(b + d), Load4(b + 2 * d), Load4(b + 3 * d),
                        Load4(b + 4 * d), d == 3 ? Load3(b + 5 * d) : Load4(b + 5 * d), xW + 6 * x);
    float* o = ringRow + 3 * x;
    _mm_storel_pi(reinterpret_cast<__m64*>(o), v);
    _mm_store_ss(o + 2, _mm_movehl_ps(v, v));
  }
}

// ---------------------------------------------------------------------------
// Column passes: p0 .. p5 added one at a time to +0.0, rounded to nearest
// (ties to even) and saturated for integer samples. The AVX and AVX2
// builds' contiguous f32 pass pairs them instead, the AVX2 one fused in its
// vector steps.

// The row's six weights, broadcast once per destination row, at the
// vector width W. The sums are written out term by term: a loop over an
// array of vectors would leave them in memory.
template <int W>
struct RowWeights {
  using X = vec::F32<W>;
  typename X::V w0, w1, w2, w3, w4, w5;
  explicit RowWeights(const float* y)
      : w0(X::Set1(y[0])),
        w1(X::Set1(y[1])),
        w2(X::Set1(y[2])),
        w3(X::Set1(y[3])),
        w4(X::Set1(y[4])),
        w5(X::Set1(y[5])) {}
};

struct Rings {
  const float *r0, *r1, *r2, *r3, *r4, *r5;
};

enum class Sum { Chain, Pairs, Fused };

// W / 4 samples from i; every lane by the same rule at either width.
template <int W, Sum kSum>
inline typename vec::F32<W>::V ColumnSum(const Rings& r, ptrdiff_t i, const RowWeights<W>& w) {
  using X = vec::F32<W>;
  const auto v0 = X::Load(r.r0 + i), v1 = X::Load(r.r1 + i), v2 = X::Load(r.r2 + i);
  const auto v3 = X::Load(r.r3 + i), v4 = X::Load(r.r4 + i), v5 = X::Load(r.r5 + i);
  if constexpr (kSum == Sum::Fused) {
    const auto e = X::Fma(v0, w.w0, X::Fma(v2, w.w2, X::Mul(v4, w.w4)));
    const auto o = X::Fma(v1, w.w1, X::Fma(v3, w.w3, X::Mul(v5, w.w5)));
    return X::Add(e, o);
  }
  const auto p0 = X::Mul(v0, w.w0), p1 = X::Mul(v1, w.w1), p2 = X::Mul(v2, w.w2);
  const auto p3 = X::Mul(v3, w.w3), p4 = X::Mul(v4, w.w4), p5 = X::Mul(v5, w.w5);
  if constexpr (kSum == Sum::Pairs)
    return X::Add(X::Add(X::Add(p0, p1), X::Add(p2, p3)), X::Add(p4, p5));
  auto acc = X::Add(X::Zero(), p0);
  acc = X::Add(acc, p1);
  acc = X::Add(acc, p2);
  acc = X::Add(acc, p3);
  acc = X::Add(acc, p4);
  return X::Add(acc, p5);
}
template <Sum kSum>
inline __m128 ColumnSum4(const Rings& r, ptrdiff_t i, const RowWeights<16>& w) {
  return ColumnSum<16, kSum>(r, i, w);
}

template <Sum kSum>
inline float ColumnSum1(const Rings& r, ptrdiff_t i, const float* y) {
  const float p0 = r.r0[i] * y[0], p1 = r.r1[i] * y[1], p2 = r.r2[i] * y[2];
  const float p3 = r.r3[i] * y[3], p4 = r.r4[i] * y[4], p5 = r.r5[i] * y[5];
  if constexpr (kSum == Sum::Chain) return (((((0.0f + p0) + p1) + p2) + p3) + p4) + p5;
  return ((p0 + p1) + (p2 + p3)) + (p4 + p5);  // the fused pass's tail too
}

template <class T>
inline void Store4(T* p, __m128 v) {
  if constexpr (IsF32<T>)
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
  else
    arith::StoreSat4(p, arith::SatRoundI32(v));
}
template <class T>
inline void Store1(T* p, float v) {
  if constexpr (IsF32<T>)
    *p = v;
  else
    *p = arith::SatRound<T>(v);
}

// A count from a width below 1: 0, or one past 2^31 - 1 from a negative
// width taken as unsigned. Nothing is read for it, not even the weights.
inline bool Empty(uint32_t count) { return count == 0 || count > uint32_t{INT32_MAX}; }

template <class T>
void ColumnPass(T* dst, uint32_t count, const float* y, const float* ring0, const float* ring1,
                const float* ring2, const float* ring3, const float* ring4, const float* ring5) {
  if (Empty(count)) return;
  constexpr Sum kVec = IsF32<T> && kWideF32 ? (kHasFma ? Sum::Fused : Sum::Pairs) : Sum::Chain;
  constexpr Sum kOne = IsF32<T> && kWideF32 ? Sum::Pairs : Sum::Chain;
  const Rings r{ring0, ring1, ring2, ring3, ring4, ring5};
  const RowWeights<16> w(y);
  const ptrdiff_t n = count;
  const ptrdiff_t blocks = n & ~ptrdiff_t{3};
  ptrdiff_t i = 0;
  // Sixteen samples a step, independent sums in flight (eight lanes a sum
  // where the build has wide float vectors); the values are those of the
  // four-sample steps.
  auto store16 = [&](ptrdiff_t at, __m128 a, __m128 b, __m128 c, __m128 d) {
    if constexpr (sizeof(T) == 1) {
      const __m128i ab = _mm_packs_epi32(arith::SatRoundI32(a), arith::SatRoundI32(b));
      const __m128i cd = _mm_packs_epi32(arith::SatRoundI32(c), arith::SatRoundI32(d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_packus_epi16(ab, cd));
    } else {
      Store4(dst + at, a), Store4(dst + at + 4, b), Store4(dst + at + 8, c),
          Store4(dst + at + 12, d);
    }
  };
  if constexpr (kFloatVectorBytes == 32) {
    const RowWeights<32> w8(y);
    for (; i + 16 <= blocks; i += 16) {
      const __m256 a = ColumnSum<32, kVec>(r, i, w8), b = ColumnSum<32, kVec>(r, i + 8, w8);
      store16(i, _mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1), _mm256_castps256_ps128(b),
              _mm256_extractf128_ps(b, 1));
    }
  } else {
    for (; i + 16 <= blocks; i += 16)
      store16(i, ColumnSum4<kVec>(r, i, w), ColumnSum4<kVec>(r, i + 4, w),
              ColumnSum4<kVec>(r, i + 8, w), ColumnSum4<kVec>(r, i + 12, w));
  }
  for (; i < blocks; i += 4) Store4(dst + i, ColumnSum4<kVec>(r, i, w));
  for (; i < n; ++i) Store1(dst + i, ColumnSum1<kOne>(r, i, y));
}

// Ring value j goes to sample j mod 3 of pixel j div 3; the fourth sample
// of every pixel is neither read nor written. The same sum in every build.
template <class T>
void ColumnPass3of4(T* dst, uint32_t count, const float* y, const float* ring0, const float* ring1,
                    const float* ring2, const float* ring3, const float* ring4,
                    const float* ring5) {
  if (Empty(count)) return;
  const Rings r{ring0, ring1, ring2, ring3, ring4, ring5};
  const RowWeights<16> w(y);
  const ptrdiff_t n = 3 * static_cast<ptrdiff_t>(count);
  const ptrdiff_t blocks = n & ~ptrdiff_t{3};
  ptrdiff_t j = 0;
  for (; j < blocks; j += 4) {
    alignas(16) T v[4];
    Store4(v, ColumnSum4<Sum::Chain>(r, j, w));
    for (ptrdiff_t k = 0; k < 4; ++k) dst[4 * ((j + k) / 3) + (j + k) % 3] = v[k];
  }
  for (; j < n; ++j) Store1(dst + 4 * (j / 3) + j % 3, ColumnSum1<Sum::Chain>(r, j, y));
}

// ---------------------------------------------------------------------------
// The interior kernels: the shared ring of six (resize_ring.h), whose
// position k holds source row o + (k - 2) * srcStep whenever a column pass
// runs for a centre row at offset o.
template <class T, class RowFn, class ColFn>
void LanczosRing(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t width,
                 int32_t height, const int32_t* rowOfs, const float* yW, float* const (&rows)[6],
                 RowFn rowPass, ColFn columnPass) {
  // Nothing to write: not even the first rows are filtered (a negative
  // width would otherwise reach the passes as a huge count).
  if (width < 1 || height < 1) return;
  ring::Run<6, ring::Advance::AtLeastSteps>(
      srcStep, height, rowOfs, rows,
      [&](int64_t ofs, float* out) { rowPass(src + static_cast<ptrdiff_t>(ofs), out); },
      [&](int32_t y, float* const* order) {
        float* const pos[6] = {order[0], order[1], order[2], order[3], order[4], order[5]};
        columnPass(dst + static_cast<ptrdiff_t>(y) * dstStep, yW + 6 * static_cast<ptrdiff_t>(y),
                   pos);
      });
}

template <class T>
void Interior1(TZ_LANCZOS_INTERIOR_ARGS) {
  (void)pixelStride;
  (void)channels;
  const auto* x = static_cast<const float*>(xW);
  float* const rows[6] = {static_cast<float*>(row0), static_cast<float*>(row1),
                          static_cast<float*>(row2), static_cast<float*>(row3),
                          static_cast<float*>(row4), static_cast<float*>(row5)};
  LanczosRing(
      static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const float*>(yW), rows,
      [=](const T* s, float* out) { RowPass1<T>(s, colOfs, x, out, width); },
      [=](T* d, const float* w, float* const(&r)[6]) {
        ColumnPass<T>(d, static_cast<uint32_t>(width), w, r[0], r[1], r[2], r[3], r[4], r[5]);
      });
}

template <class T>
void Interior3or4(TZ_LANCZOS_INTERIOR_ARGS) {
  const auto* x = static_cast<const float*>(xW);
  float* const rows[6] = {static_cast<float*>(row0), static_cast<float*>(row1),
                          static_cast<float*>(row2), static_cast<float*>(row3),
                          static_cast<float*>(row4), static_cast<float*>(row5)};
  const bool three = channels == 3;
  const bool contiguous = pixelStride == channels;
  const uint32_t count = static_cast<uint32_t>(width) * static_cast<uint32_t>(channels);
  LanczosRing(
      static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, width, height, rowOfs,
      static_cast<const float*>(yW), rows,
      [=](const T* s, float* out) {
        if (three)
          RowPass3<T>(s, pixelStride, colOfs, x, out, width);
        else
          RowPass4<T>(s, colOfs, x, out, width);
      },
      [=](T* d, const float* w, float* const(&r)[6]) {
        if (contiguous)
          ColumnPass<T>(d, count, w, r[0], r[1], r[2], r[3], r[4], r[5]);
        else
          ColumnPass3of4<T>(d, static_cast<uint32_t>(width), w, r[0], r[1], r[2], r[3], r[4], r[5]);
      });
}

}  // namespace

// ---------------------------------------------------------------------------
// Named members. The passes test their count before anything else: a width
// or count below 1 reads nothing, not even colOfs[0] or the row's weights.

#define TZ_LANCZOS_INTERIOR_MEMBERS(Tn, T)                                                         \
  void ResizeLanczosRowPass_##Tn##_1ch(const T* s, const int32_t* c, const float* x, float* o,     \
                                       int32_t w) {                                                \
    if (w < 1) return;                                                                             \
    RowPass1<T>(s, c, x, o, w);                                                                    \
  }                                                                                                \
  void ResizeLanczosRowPass_##Tn##_3ch(const T* s, int32_t ps, const int32_t* c, const float* x,   \
                                       float* o, int32_t w) {                                      \
    if (w < 1) return;                                                                             \
    RowPass3<T>(s, ps, c, x, o, w);                                                                \
  }                                                                                                \
  void ResizeLanczosRowPass_##Tn##_4ch(const T* s, const int32_t* c, const float* x, float* o,     \
                                       int32_t w) {                                                \
    if (w < 1) return;                                                                             \
    RowPass4<T>(s, c, x, o, w);                                                                    \
  }                                                                                                \
  void ResizeLanczosColumnPass_##Tn(T* d, uint32_t n, const float* y, const float* r0,             \
                                    const float* r1, const float* r2, const float* r3,             \
                                    const float* r4, const float* r5) {                            \
    ColumnPass<T>(d, n, y, r0, r1, r2, r3, r4, r5);                                                \
  }                                                                                                \
  void ResizeLanczosColumnPass_##Tn##_3of4ch(T* d, uint32_t n, const float* y, const float* r0,    \
                                             const float* r1, const float* r2, const float* r3,    \
                                             const float* r4, const float* r5) {                   \
    ColumnPass3of4<T>(d, n, y, r0, r1, r2, r3, r4, r5);                                            \
  }                                                                                                \
  void ResizeLanczosInterior_##Tn##_1ch(TZ_LANCZOS_INTERIOR_ARGS) {                                \
    Interior1<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, row0, row1,    \
                 row2, row3, row4, row5, pixelStride, channels);                                   \
  }                                                                                                \
  void ResizeLanczosInterior_##Tn##_3or4ch(TZ_LANCZOS_INTERIOR_ARGS) {                             \
    Interior3or4<T>(src, dst, srcStep, dstStep, width, height, rowOfs, colOfs, yW, xW, row0, row1, \
                    row2, row3, row4, row5, pixelStride, channels);                                \
  }

TZ_LANCZOS_SAMPLE_TYPES(TZ_LANCZOS_INTERIOR_MEMBERS)
#undef TZ_LANCZOS_INTERIOR_MEMBERS

}  // namespace TZ_BUILD_NS
