// The separable path's kernels, one template over sample type and layout.
//
// Every kernel filters all srcHeight source rows across into `inter`, then
// builds each destination row from tapsY rows of it. The baseline runs every
// column and row through the tables: horizontal sums in double, rounded once
// to the weight type; vertical taps accumulated in rowAcc and converted by a
// row store (bias and truncation for integers). The vector builds send the
// interior, whose taps are consecutive pixels and rows inside the source,
// through row and column passes that read the taps from each column's first
// index and compute in the weight type with fixed summation trees; the
// clamped edge columns and rows keep the tables, in double. The vector
// builds' stores round half to even.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/target.h"
#include "resize/resize_arith.h"
#include "resize/resize_vec.h"
#include "resize/separable/separable.h"

namespace TZ_BUILD_NS {
namespace {

inline constexpr bool kBaseline = kBuild == tz::Build::Base;
inline constexpr bool kFused = kHasFma;

template <typename T>
using WeightOf = std::conditional_t<std::is_same_v<T, double>, double, float>;
template <typename T>
inline constexpr bool kIntegerSample = std::is_integral_v<T>;

// ---------------------------------------------------------------------------
// Row stores. The baseline adds 0.5000001 in double and truncates (16-bit
// signed values not above 0: subtracts 1e-7, then 0.5), so it rounds halves
// away from zero; the vector builds round to nearest with ties to even.
// Both saturate to the sample range. Every converted accumulator is cleared.

template <typename T>
T ToSample(float a) {
  if constexpr (kBaseline)
    return arith::RoundBiased<T>(a);
  else
    return arith::SatRound<T>(a);
}

// Four accumulators converted by the build's rule into int32 lanes. The
// baseline works in double as the scalar rule does: the bias added (16-bit
// signed values not above 0: 1e-7 then 0.5 taken off), then truncated, each
// double clamped to the int32 range first so that only NaN falls to the
// lower end.
template <typename T>
__m128i ConvertLanes(__m128 a) {
  if constexpr (kBaseline) {
    auto half = [](__m128d d) {
      const __m128d bias = _mm_set1_pd(arith::kRoundBias);
      __m128d r = _mm_add_pd(d, bias);
      if constexpr (std::is_signed_v<T>) {
        const __m128d down =
            _mm_sub_pd(_mm_sub_pd(d, _mm_set1_pd(arith::kRoundTiny)), _mm_set1_pd(0.5));
        const __m128d up = _mm_cmpgt_pd(d, _mm_setzero_pd());
        r = _mm_or_pd(_mm_and_pd(up, r), _mm_andnot_pd(up, down));
      }
      r = _mm_max_pd(_mm_set1_pd(-2147483648.0), _mm_min_pd(_mm_set1_pd(2147483647.0), r));
      return _mm_cvttpd_epi32(r);
    };
    const __m128i lo = half(_mm_cvtps_pd(a));
    const __m128i hi = half(_mm_cvtps_pd(_mm_movehl_ps(a, a)));
    return _mm_unpacklo_epi64(lo, hi);
  } else {
    return arith::SatRoundI32(a);
  }
}

// C samples per pixel at a spacing of S.
template <typename T, typename W>
void StoreRow(W* rowAcc, T* dstRow, int32_t width, int32_t S, int32_t C) {
  if (width <= 0) return;
  if (C == S) {
    // Contiguous: every accumulator belongs to a sample.
    const ptrdiff_t n = static_cast<ptrdiff_t>(width) * S;
    if constexpr (kIntegerSample<T>) {
      ptrdiff_t i = 0;
      for (; i + 4 <= n; i += 4) {
        arith::StoreSat4(dstRow + i, ConvertLanes<T>(_mm_loadu_ps(rowAcc + i)));
        _mm_storeu_ps(rowAcc + i, _mm_setzero_ps());
      }
      for (; i < n; ++i) {
        dstRow[i] = ToSample<T>(rowAcc[i]);
        rowAcc[i] = W(0);
      }
    } else {
      // Bit for bit: NaN payloads and signed zeros pass.
      std::memcpy(dstRow, rowAcc, static_cast<size_t>(n) * sizeof(W));
      std::memset(rowAcc, 0, static_cast<size_t>(n) * sizeof(W));
    }
    return;
  }
  for (int32_t x = 0; x < width; ++x) {
    W* acc = rowAcc + static_cast<ptrdiff_t>(x) * S;
    T* out = dstRow + static_cast<ptrdiff_t>(x) * S;
    for (int32_t c = 0; c < C; ++c) {
      if constexpr (kIntegerSample<T>)
        out[c] = ToSample<T>(acc[c]);
      else
        out[c] = acc[c];
      acc[c] = W(0);
    }
  }
}

// ---------------------------------------------------------------------------
// Edge columns: every tap through the tables, products exact in double.

// The double sum of p(0) .. p(n - 1) in the order this build's one-channel
// edge loop adds them. U8 and the float types take even and odd partial
// sums in every build; the 16-bit one-channel loops follow their build's
// vector lanes.
template <typename T, typename W>
double EdgeSum1ch(const T* row, const int32_t* idx, const W* wt, int32_t n) {
  auto p = [&](int32_t k) { return static_cast<double>(row[idx[k]]) * static_cast<double>(wt[k]); };
  // The even taps' sum in lane 0 and the odd taps' in lane 1, each taking
  // its exact products in tap order.
  auto evenOdd = [&]() {
    __m128d eo = _mm_setzero_pd();
    for (int32_t j = 0; j < n / 2; ++j) {
      const __m128d s = _mm_setr_pd(static_cast<double>(row[idx[2 * j]]),
                                    static_cast<double>(row[idx[2 * j + 1]]));
      __m128d ww;
      if constexpr (std::is_same_v<W, double>)
        ww = _mm_loadu_pd(wt + 2 * j);
      else
        ww = _mm_cvtps_pd(
            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(wt + 2 * j))));
      eo = _mm_add_pd(eo, _mm_mul_pd(s, ww));
    }
    double t = _mm_cvtsd_f64(eo) + _mm_cvtsd_f64(_mm_unpackhi_pd(eo, eo));
    if (n & 1) t = t + p(n - 1);
    return t;
  };
  constexpr bool kWide16 = std::is_same_v<T, uint16_t> || std::is_same_v<T, int16_t>;
  if constexpr (!kWide16 || std::is_same_v<W, double> || kBuild == tz::Build::Base ||
                kBuild == tz::Build::Ssse3) {
    return evenOdd();
  } else if constexpr (kBuild == tz::Build::Sse41) {
    if (n < 8) {
      double t = 0.0;
      for (int32_t k = 0; k < n; ++k) t = t + p(k);
      return t;
    }
    double P[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const int32_t blocks = n / 8 * 8;
    for (int32_t k = 0; k < blocks; ++k) P[k % 8] = P[k % 8] + p(k);
    double t = ((P[0] + P[2]) + (P[4] + P[6])) + ((P[1] + P[3]) + (P[5] + P[7]));
    for (int32_t k = blocks; k < n; ++k) t = t + p(k);
    return t;
  } else {
    // Lanes start at the column's first weight on a 32-byte boundary.
    const auto addr = reinterpret_cast<uintptr_t>(wt);
    const int32_t a = static_cast<int32_t>(((32 - addr % 32) % 32) / 4);
    if (n < a + 16) {
      double t = 0.0;
      for (int32_t k = 0; k < n; ++k) t = t + p(k);
      return t;
    }
    const int32_t E = n - (n - a) % 16;
    double h = 0.0;
    for (int32_t k = 0; k < a; ++k) h = h + p(k);
    double P[8] = {h, 0, 0, 0, 0, 0, 0, 0};
    if constexpr (kBuild == tz::Build::Avx) {
      for (int32_t k = a; k < E; ++k) P[(k - a) % 8] = P[(k - a) % 8] + p(k);
    } else {
      for (int32_t b = a; b < E; b += 16) {
        for (int32_t j = 0; j < 4; ++j) {
          P[j] = p(b + j) + (p(b + 8 + j) + P[j]);
          P[4 + j] = p(b + 4 + j) + (p(b + 12 + j) + P[4 + j]);
        }
      }
    }
    double t = ((P[0] + P[4]) + (P[2] + P[6])) + ((P[1] + P[5]) + (P[3] + P[7]));
    int32_t k = E;
    if constexpr (kBuild == tz::Build::Avx2) {
      const int32_t R = n - E;
      if (R >= 4) {
        double Q[4] = {t, 0, 0, 0};
        const int32_t end = E + R / 4 * 4;
        for (; k < end; ++k) Q[(k - E) % 4] = Q[(k - E) % 4] + p(k);
        t = (Q[0] + Q[2]) + (Q[1] + Q[3]);
      }
    }
    for (; k < n; ++k) t = t + p(k);
    return t;
  }
}

// One edge column x of one source row: C sums, each in tap order (the one
// channel loop as above). The vector builds clear the unused fourth slot of
// a three-channel pixel at stride 4, so every slot they pass on is finite.
template <typename T, int L, typename W>
void EdgeColumn(const T* row, W* out, int32_t taps, const int32_t* idx, const W* wt, int32_t S) {
  if constexpr (L == 1) {
    out[0] = static_cast<W>(EdgeSum1ch<T, W>(row, idx, wt, taps));
  } else {
    constexpr int32_t C = L == 3 ? 3 : 4;
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t k = 0; k < taps; ++k) {
      const double w = static_cast<double>(wt[k]);
      const T* px = row + idx[k];
      for (int32_t c = 0; c < C; ++c) a[c] = a[c] + static_cast<double>(px[c]) * w;
    }
    for (int32_t c = 0; c < C; ++c) out[c] = static_cast<W>(a[c]);
    if constexpr (L == 3 && !kBaseline) {
      if (S == 4) out[3] = W(0);
    }
  }
}

// ---------------------------------------------------------------------------
// Row passes of the vector builds: interior columns, taps read as
// consecutive pixels from each column's first index, all arithmetic in the
// weight type.

// A column's taps: sample k widened exactly, its weight, their product
// rounded to the weight type.
template <typename T, typename W>
struct Taps {
  const T* px;
  const W* w;
  W s(int32_t k) const { return static_cast<W>(px[k]); }
  W wt(int32_t k) const { return w[k]; }
  W operator[](int32_t k) const { return s(k) * w[k]; }
};

// The in-order sum, correct for any count of 1 or more: the fall-back of
// every tap-count switch.
template <typename P>
auto InOrder(const P& p, int32_t n) {
  auto acc = p[0];
  for (int32_t k = 1; k < n; ++k) acc = acc + p[k];
  return acc;
}

// a * b + c rounded once, for one value or for lanes of values.
template <typename V>
[[gnu::always_inline]] inline V FusedOf(V a, V b, V c) {
  if constexpr (sizeof(V) == 32)
    return vec::F32<32>::Fma(a, b, c);
  else
    return arith::Fma(a, b, c);
}

// Integer samples, one channel: the trees of four f32 lanes that collect
// taps k, k + 4, ... and fold in a fixed pattern; the tree depends on the
// tap count and, for 5, 9 and 11 taps, on whether the column was computed
// in a block. F(k, x) fuses tap k's product into x in the AVX2 build.
// Written once over a column's taps: P = Taps for one value, LaneTaps for
// a column of several source rows, one a lane. The one-row lane form below
// (IntLanes1ch) gives the same values but for the sign of a zero sum, which
// no integer store can see.
template <typename P>
[[gnu::always_inline]] inline auto IntTree1ch(const P& p, int32_t n, bool block) {
  using V = decltype(p[0]);
  auto F = [&](int32_t k, V x) __attribute__((always_inline)) {
    if constexpr (kFused) return FusedOf(p.s(k), p.wt(k), x);
    return p[k] + x;
  };
  switch (n) {
    case 3:
      return (p[0] + p[1]) + p[2];
    case 5:
      if (block) return F(4, (p[0] + p[1]) + (p[2] + p[3]));
      return (F(0, p[4]) + p[2]) + (p[1] + p[3]);
    case 7:
      return (F(0, p[4]) + F(2, p[6])) + (F(1, p[5]) + p[3]);
    case 9:
      if (block) return F(8, F(0, p[4]) + F(1, p[5])) + (F(2, p[6]) + F(3, p[7]));
      return (F(0, F(4, p[8])) + F(2, p[6])) + (F(1, p[5]) + F(3, p[7]));
    case 11:
      if (block) return (F(8, F(0, p[4])) + F(9, F(1, p[5]))) + (F(10, F(2, p[6])) + F(3, p[7]));
      return (F(0, F(4, p[8])) + F(2, F(6, p[10]))) + (F(1, F(5, p[9])) + F(3, p[7]));
    case 13:
      return ((F(0, p[4]) + F(8, p[12])) + (F(2, p[6]) + p[10])) +
             ((F(1, p[5]) + p[9]) + (F(3, p[7]) + p[11]));
    case 15:
      return ((F(0, p[4]) + F(8, p[12])) + (F(2, p[6]) + F(10, p[14]))) +
             ((F(1, p[5]) + F(9, p[13])) + (F(3, p[7]) + p[11]));
    default:
      break;
  }
  if (n >= 17 && (n & 1)) {
    V l0 = F(0, p[8]);
    V l1 = F(1, p[9]);
    for (int32_t k = 17; k + 1 < n; k += 2) {
      l0 = l0 + p[k];
      l1 = l1 + p[k + 1];
    }
    l0 = l0 + F(4, p[12]);
    l1 = l1 + F(5, p[13]);
    const V l2 = F(2, p[10]) + F(6, p[14]);
    const V l3 = F(3, p[11]) + F(7, p[15]);
    return ((l0 + l2) + (l1 + l3)) + p[16];
  }
  return InOrder(p, n);
}

// The same trees for 7 taps and more, in the four lanes they describe:
// lane i collects taps i, i + 4, ... Partial vectors read exactly the taps
// that exist and carry zeros beyond (a zero lane adds nothing to a value
// whose sign of zero no integer store can see).
template <typename T>
[[gnu::always_inline]] inline __m128 LoadPart(const T* p, int32_t m) {
  if (m >= 4) return arith::Load4(p);
  if (m == 3) return arith::Load3(p);
  if (m == 2) return _mm_setr_ps(arith::ToF32(p[0]), arith::ToF32(p[1]), 0.0f, 0.0f);
  return _mm_set_ss(arith::ToF32(p[0]));
}
[[gnu::always_inline]] inline __m128 LoadWeights(const float* w, int32_t m) {
  if (m >= 4) return _mm_loadu_ps(w);
  if (m == 3) return arith::Load3(w);
  if (m == 2) return _mm_setr_ps(w[0], w[1], 0.0f, 0.0f);
  return _mm_set_ss(w[0]);
}
// x + v * w in the lanes, fused where the AVX2 build fuses.
inline __m128 Fused(__m128 v, __m128 w, __m128 x) {
  if constexpr (kFused) return arith::Fma(v, w, x);
  return _mm_add_ps(_mm_mul_ps(v, w), x);
}
inline float Lane(__m128 v, int32_t i) {
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  return f[i];
}
// (L0 + L2) + (L1 + L3).
inline float JoinJ(__m128 l) {
  const __m128 h = _mm_add_ps(l, _mm_movehl_ps(l, l));
  return _mm_cvtss_f32(_mm_add_ss(h, _mm_shuffle_ps(h, h, 1)));
}

// Whether the lanes serve this count; the others keep the scalar trees.
inline bool LaneTree1ch(int32_t n) { return n >= 7 && (n & 1); }

template <typename T>
[[gnu::always_inline]] inline float IntLanes1ch(const T* px, const float* w, int32_t n, bool block,
                                                bool wide = false) {
  // wide: the column's last vector may be loaded whole (the samples and
  // weights past its taps lie inside the row and the table); its weights
  // past the taps are then masked to zero, so those lanes add nothing.
  auto V = [&](int32_t j) __attribute__((always_inline)) {
    return wide ? arith::Load4(px + 4 * j) : LoadPart(px + 4 * j, n - 4 * j);
  };
  auto Wt = [&](int32_t j) __attribute__((always_inline)) {
    const int32_t m = n - 4 * j;
    if (!wide || m >= 4) return LoadWeights(w + 4 * j, m);
    const __m128i lane = _mm_setr_epi32(0, 1, 2, 3);
    const __m128 keep = _mm_castsi128_ps(_mm_cmplt_epi32(lane, _mm_set1_epi32(m)));
    return _mm_and_ps(_mm_loadu_ps(w + 4 * j), keep);
  };
  auto F = [&](int32_t k, float x) __attribute__((always_inline)) {
    if constexpr (kFused) return arith::Fma(arith::ToF32(px[k]), w[k], x);
    return arith::ToF32(px[k]) * w[k] + x;
  };
  switch (n) {
    case 7:
      return JoinJ(Fused(V(0), Wt(0), _mm_mul_ps(V(1), Wt(1))));
    case 9: {
      if (block) {
        const __m128 l = Fused(V(0), Wt(0), _mm_mul_ps(V(1), Wt(1)));
        const __m128 h = _mm_add_ps(l, _mm_shuffle_ps(l, l, _MM_SHUFFLE(2, 3, 0, 1)));
        return F(8, _mm_cvtss_f32(h)) + Lane(h, 2);
      }
      __m128 inner = _mm_mul_ps(V(1), Wt(1));
      const float p4p8 = F(4, arith::ToF32(px[8]) * w[8]);
      inner = _mm_move_ss(inner, _mm_set_ss(p4p8));
      return JoinJ(Fused(V(0), Wt(0), inner));
    }
    case 11: {
      if (block) {
        const __m128 l = Fused(V(2), Wt(2), Fused(V(0), Wt(0), _mm_mul_ps(V(1), Wt(1))));
        const float a = _mm_cvtss_f32(l) + Lane(l, 1);
        return a + (Lane(l, 2) + Lane(l, 3));
      }
      return JoinJ(Fused(V(0), Wt(0), Fused(V(1), Wt(1), _mm_mul_ps(V(2), Wt(2)))));
    }
    case 13: {
      const __m128 a = Fused(V(0), Wt(0), _mm_mul_ps(V(1), Wt(1)));
      __m128 b = _mm_mul_ps(V(2), Wt(2));
      b = _mm_move_ss(b, _mm_set_ss(F(8, arith::ToF32(px[12]) * w[12])));
      return JoinJ(_mm_add_ps(a, b));
    }
    case 15: {
      const __m128 a = Fused(V(0), Wt(0), _mm_mul_ps(V(1), Wt(1)));
      const __m128 b = Fused(V(2), Wt(2), _mm_mul_ps(V(3), Wt(3)));
      return JoinJ(_mm_add_ps(a, b));
    }
    default:
      break;
  }
  // 17 and more, odd: lanes 0 and 1 take the taps from 17 on in pairs.
  __m128 x = Fused(V(0), Wt(0), _mm_mul_ps(V(2), Wt(2)));
  const __m128 y = Fused(V(1), Wt(1), _mm_mul_ps(V(3), Wt(3)));
  // Four products a load, added two by two into lanes 0 and 1 in order.
  int32_t k = 17;
  for (; k + 3 < n; k += 4) {
    const __m128 q = _mm_mul_ps(arith::Load4(px + k), _mm_loadu_ps(w + k));
    x = _mm_add_ps(x, _mm_movelh_ps(q, _mm_setzero_ps()));
    x = _mm_add_ps(x, _mm_movehl_ps(_mm_setzero_ps(), q));
  }
  for (; k + 1 < n; k += 2) {
    if (wide) {
      // Four loaded, the pair's two kept.
      const __m128 q = _mm_mul_ps(arith::Load4(px + k), _mm_loadu_ps(w + k));
      x = _mm_add_ps(x, _mm_movelh_ps(q, _mm_setzero_ps()));
    } else {
      x = _mm_add_ps(x, _mm_mul_ps(LoadPart(px + k, 2), LoadWeights(w + k, 2)));
    }
  }
  return JoinJ(_mm_add_ps(x, y)) + arith::ToF32(px[16]) * w[16];
}

inline int32_t IntBlock1ch(int32_t n) {
  if (n == 3 || n == 5) return 4;
  if (n >= 7 && n <= 13 && (n & 1)) return 2;
  return 1;
}

// 32-bit floats, one channel.
inline float F32Tree1ch(const Taps<float, float>& p, int32_t n, bool block) {
  auto J = [](float l0, float l1, float l2, float l3) { return (l0 + l2) + (l1 + l3); };
  switch (n) {
    case 3:
      return (p[0] + p[1]) + p[2];
    case 5:
      if (block) return ((p[0] + p[1]) + (p[2] + p[3])) + p[4];
      return ((p[0] + p[4]) + p[2]) + (p[1] + p[3]);
    case 7:
      return J(p[0] + p[4], p[1] + p[5], p[2] + p[6], p[3]);
    case 9: {
      const float l1 = p[1] + p[5], l2 = p[2] + p[6], l3 = p[3] + p[7];
      if (block) return (((p[0] + p[4]) + l1) + p[8]) + (l2 + l3);
      return ((p[0] + (p[4] + p[8])) + l2) + (l1 + l3);
    }
    case 11:
      if (block) {
        const float l0 = (p[0] + p[4]) + p[8], l1 = (p[1] + p[5]) + p[9];
        const float l2 = (p[2] + p[6]) + p[10], l3 = p[3] + p[7];
        return (l0 + l1) + (l2 + l3);
      }
      return J(p[0] + (p[4] + p[8]), p[1] + (p[5] + p[9]), p[2] + (p[6] + p[10]), p[3] + p[7]);
    case 13:
      return J((p[0] + p[4]) + (p[8] + p[12]), (p[1] + p[5]) + p[9], (p[2] + p[6]) + p[10],
               (p[3] + p[7]) + p[11]);
    case 15:
      return J((p[0] + p[4]) + (p[8] + p[12]), (p[1] + p[5]) + (p[9] + p[13]),
               (p[2] + p[6]) + (p[10] + p[14]), (p[3] + p[7]) + p[11]);
    case 17:
      return J((p[0] + p[4]) + ((p[8] + p[12]) + p[16]), (p[1] + p[5]) + (p[9] + p[13]),
               (p[2] + p[6]) + (p[10] + p[14]), (p[3] + p[7]) + (p[11] + p[15]));
    default:
      break;
  }
  if (n >= 19 && (n & 1)) {
    float a0 = p[0] + p[8], a1 = p[1] + p[9];
    for (int32_t k = 17; k + 1 < n; k += 2) {
      a0 = a0 + p[k];
      a1 = a1 + p[k + 1];
    }
    const float l0 = a0 + (p[4] + p[12]), l1 = a1 + (p[5] + p[13]);
    const float l2 = (p[2] + p[10]) + (p[6] + p[14]), l3 = (p[3] + p[11]) + (p[7] + p[15]);
    return J(l0, l1, l2, l3) + p[16];
  }
  return InOrder(p, n);
}

inline int32_t F32Block1ch(int32_t n) {
  if (n == 3 || n == 5) return 4;
  if (n >= 7 && n <= 13 && (n & 1)) return 2;
  return 1;
}

// 64-bit floats, one channel: two double lanes. pos is the column's place
// in its block (0 .. block - 1), or -1 for a column outside the blocks.
inline double F64Tree1ch(const Taps<double, double>& p, int32_t n, int32_t pos) {
  switch (n) {
    case 3:
      if (pos < 0) return (p[0] + p[2]) + p[1];
      if (pos & 1) return (p[1] + p[2]) + p[0];
      return (p[0] + p[1]) + p[2];
    case 5:
      if (pos < 0) return ((p[0] + p[2]) + p[4]) + (p[1] + p[3]);
      if (pos & 1) return ((p[1] + p[3]) + (p[2] + p[4])) + p[0];
      return ((p[0] + p[2]) + (p[1] + p[3])) + p[4];
    case 7:
      if (pos < 0) return ((p[0] + p[2]) + (p[4] + p[6])) + ((p[1] + p[3]) + p[5]);
      if (pos & 1) return (((p[1] + p[3]) + p[5]) + ((p[2] + p[4]) + p[6])) + p[0];
      return (((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5])) + p[6];
    case 9:
      return (((p[0] + p[2]) + p[8]) + (p[4] + p[6])) + ((p[1] + p[3]) + (p[5] + p[7]));
    default:
      break;
  }
  if (n >= 11 && (n & 1)) {
    double a0 = p[0] + p[4], a1 = p[1] + p[5];
    for (int32_t k = 9; k + 1 < n; k += 2) {
      a0 = a0 + p[k];
      a1 = a1 + p[k + 1];
    }
    const double m0 = a0 + (p[2] + p[6]), m1 = a1 + (p[3] + p[7]);
    return (m0 + m1) + p[8];
  }
  return InOrder(p, n);
}

inline int32_t F64Block1ch(int32_t n) {
  if (n == 3) return 4;
  if (n == 5 || n == 7) return 2;
  return 1;
}

// Blocks of four columns of 3 or 5 taps, a column a lane: tap k of the
// four columns in one vector, then (p0 + p1) + p2, or
// F(4, (p0 + p1) + (p2 + p3)). Returns the columns done.
template <typename T>
[[gnu::always_inline]] inline int32_t IntBlocks3or5(const T* srcRow, float* interRow, int32_t taps,
                                                    int32_t blocked, const int32_t* xIndex,
                                                    const float* xWeight) {
  int32_t c = 0;
  if (taps == 3) {
    // Tap k of the four columns in one vector: the samples gathered as
    // integers and converted together, the weights (twelve consecutive
    // floats) shuffled into place.
    for (; c + 4 <= blocked; c += 4) {
      const T* p0 = srcRow + xIndex[static_cast<ptrdiff_t>(c) * 3];
      const T* p1 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 1) * 3];
      const T* p2 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 2) * 3];
      const T* p3 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 3) * 3];
      const float* w = xWeight + static_cast<ptrdiff_t>(c) * 3;
      const __m128 a = _mm_loadu_ps(w), b = _mm_loadu_ps(w + 4), d = _mm_loadu_ps(w + 8);
      const __m128 w0 =
          _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 3, 0)),
                         _mm_shuffle_ps(b, d, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 1, 0));
      const __m128 w1 =
          _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                         _mm_shuffle_ps(b, d, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
      const __m128 w2 =
          _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                         _mm_shuffle_ps(d, d, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
      auto tap = [&](int32_t k) __attribute__((always_inline)) {
        return _mm_cvtepi32_ps(_mm_setr_epi32(p0[k], p1[k], p2[k], p3[k]));
      };
      const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(tap(0), w0), _mm_mul_ps(tap(1), w1)),
                                  _mm_mul_ps(tap(2), w2));
      _mm_storeu_ps(interRow + c, r);
    }
    return c;
  }
  // Five taps: the same per tap, the weights five floats apart.
  for (; c + 4 <= blocked; c += 4) {
    const T* p0 = srcRow + xIndex[static_cast<ptrdiff_t>(c) * 5];
    const T* p1 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 1) * 5];
    const T* p2 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 2) * 5];
    const T* p3 = srcRow + xIndex[static_cast<ptrdiff_t>(c + 3) * 5];
    const float* w = xWeight + static_cast<ptrdiff_t>(c) * 5;
    auto tap = [&](int32_t k) __attribute__((always_inline)) {
      return _mm_cvtepi32_ps(_mm_setr_epi32(p0[k], p1[k], p2[k], p3[k]));
    };
    auto weight = [&](int32_t k) __attribute__((always_inline)) {
      return _mm_setr_ps(w[k], w[5 + k], w[10 + k], w[15 + k]);
    };
    const __m128 q =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(tap(0), weight(0)), _mm_mul_ps(tap(1), weight(1))),
                   _mm_add_ps(_mm_mul_ps(tap(2), weight(2)), _mm_mul_ps(tap(3), weight(3))));
    _mm_storeu_ps(interRow + c, Fused(tap(4), weight(4), q));
  }
  return c;
}

// The integer pass for one tap count known at compile time: the trees'
// branches and the partial loads' lengths fold away.
template <typename T, int32_t kN>
void RowPassInt1chOf(const T* srcRow, float* interRow, int32_t cols, const int32_t* xIndex,
                     const float* xWeight) {
  const int32_t block = IntBlock1ch(kN);
  const int32_t blocked = cols / block * block;
  int32_t c = 0;
  if constexpr (kN == 3 || kN == 5)
    c = IntBlocks3or5(srcRow, interRow, kN, blocked, xIndex, xWeight);
  // A column may load its last vector whole when another column follows
  // (its weights come next in the table) and the last column's taps reach
  // at least as far in the row.
  constexpr int32_t kWhole = (kN + 3) / 4 * 4;
  const int32_t lastFirst = xIndex[static_cast<ptrdiff_t>(cols - 1) * kN];
  for (; c < cols; ++c) {
    const Taps<T, float> p{srcRow + xIndex[static_cast<ptrdiff_t>(c) * kN],
                           xWeight + static_cast<ptrdiff_t>(c) * kN};
    const bool inBlock = block > 1 && c < blocked;
    if constexpr (kN >= 7) {
      const bool wide =
          c < cols - 1 && xIndex[static_cast<ptrdiff_t>(c) * kN] + kWhole <= lastFirst + kN;
      interRow[c] = wide ? IntLanes1ch(p.px, p.w, kN, inBlock, true)
                         : IntLanes1ch(p.px, p.w, kN, inBlock, false);
    } else {
      interRow[c] = IntTree1ch(p, kN, inBlock);
    }
  }
}

template <typename T, typename W>
void RowPass1ch(const T* srcRow, W* interRow, int32_t taps, int32_t cols, const int32_t* xIndex,
                const W* xWeight) {
  if (cols <= 0) return;
  if constexpr (kIntegerSample<T>) {
    switch (taps) {
      case 3:
        return RowPassInt1chOf<T, 3>(srcRow, interRow, cols, xIndex, xWeight);
      case 5:
        return RowPassInt1chOf<T, 5>(srcRow, interRow, cols, xIndex, xWeight);
      case 7:
        return RowPassInt1chOf<T, 7>(srcRow, interRow, cols, xIndex, xWeight);
      case 9:
        return RowPassInt1chOf<T, 9>(srcRow, interRow, cols, xIndex, xWeight);
      case 11:
        return RowPassInt1chOf<T, 11>(srcRow, interRow, cols, xIndex, xWeight);
      case 13:
        return RowPassInt1chOf<T, 13>(srcRow, interRow, cols, xIndex, xWeight);
      case 15:
        return RowPassInt1chOf<T, 15>(srcRow, interRow, cols, xIndex, xWeight);
      default:
        break;  // the generic code and the in-order fall-back below
    }
  }
  int32_t block;
  if constexpr (kIntegerSample<T>)
    block = IntBlock1ch(taps);
  else if constexpr (std::is_same_v<T, float>)
    block = F32Block1ch(taps);
  else
    block = F64Block1ch(taps);
  const int32_t blocked = cols / block * block;
  int32_t c = 0;
  for (; c < cols; ++c) {
    const Taps<T, W> p{srcRow + xIndex[static_cast<ptrdiff_t>(c) * taps],
                       xWeight + static_cast<ptrdiff_t>(c) * taps};
    const bool inBlock = c < blocked;
    if constexpr (kIntegerSample<T>) {
      if (LaneTree1ch(taps)) {
        // As in the fixed counts: the last pair may load four where the
        // row and the table continue.
        const bool wide = c < cols - 1 && xIndex[static_cast<ptrdiff_t>(c) * taps] + 2 <=
                                              xIndex[static_cast<ptrdiff_t>(cols - 1) * taps];
        interRow[c] = wide ? IntLanes1ch(p.px, p.w, taps, inBlock && block > 1, true)
                           : IntLanes1ch(p.px, p.w, taps, inBlock && block > 1, false);
      } else
        interRow[c] = IntTree1ch(p, taps, inBlock && block > 1);
    } else if constexpr (std::is_same_v<T, float>)
      interRow[c] = F32Tree1ch(p, taps, inBlock && block > 1);
    else
      interRow[c] = F64Tree1ch(p, taps, inBlock && block > 1 ? c % block : -1);
  }
}

// Three and four channels: one pixel per step, every channel summed in tap
// order. The AVX2 build fuses taps 0 and 2 and the second tap of each later
// pair (integer samples; the float passes fuse nothing).
template <typename T, typename W>
void RowPassPixels(const T* srcRow, W* interRow, int32_t taps, int32_t cols, const int32_t* xIndex,
                   const W* xWeight, int32_t S, int32_t channels) {
  for (int32_t c = 0; c < cols; ++c) {
    const T* px = srcRow + xIndex[static_cast<ptrdiff_t>(c) * taps];
    const W* w = xWeight + static_cast<ptrdiff_t>(c) * taps;
    W* out = interRow + static_cast<ptrdiff_t>(c) * S;
    for (int32_t j = 0; j < channels; ++j) {
      auto s = [&](int32_t k) { return static_cast<W>(px[static_cast<ptrdiff_t>(k) * S + j]); };
      auto p = [&](int32_t k) { return s(k) * w[k]; };
      W a = p(0);
      if constexpr (kFused && kIntegerSample<T>) {
        if (taps >= 3 && (taps & 1)) {
          a = arith::Fma(s(0), w[0], p(1));
          a = arith::Fma(s(2), w[2], a);
          for (int32_t k = 3; k + 1 < taps; k += 2) a = arith::Fma(s(k + 1), w[k + 1], a + p(k));
          out[j] = a;
          continue;
        }
      }
      for (int32_t k = 1; k < taps; ++k) a = a + p(k);
      out[j] = a;
    }
  }
}

// ---------------------------------------------------------------------------
// Column passes of the vector builds: an interior destination row from
// tapsY consecutive rows of `inter`, written straight to the destination.

// How a vector build sums one value over the taps (integer samples): Plain
// adds the rounded products in tap order; the AVX2 build's A fuses taps 0
// and 2, then each pair's second tap; B fuses taps 3 and 4 as well.
enum class Fold { Plain, A, B };

// kVecs consecutive vectors of values (kLanes of the last one read, for a
// row's remainder), summed over the taps with one fold; every value takes
// the same operations at either width kW. Each weight is spread once for
// all of them.
template <Fold kFold, int32_t kVecs, int32_t kLanes = 4, int kW = 16>
void ColumnSum(const float* first, ptrdiff_t n, int32_t taps, const float* w,
               typename vec::F32<kW>::V* out) {
  using X = vec::F32<kW>;
  using V = typename X::V;
  auto ld = [&](int32_t t, int32_t v) {
    const float* q = first + static_cast<ptrdiff_t>(t) * n + X::kLanes * v;
    if constexpr (kLanes == 4)
      return X::Load(q);
    else if constexpr (kLanes == 3)
      return arith::Load3(q);
    else
      return _mm_set_ss(q[0]);
  };
  auto prod = [&](int32_t t, int32_t v, V wt) { return X::Mul(ld(t, v), wt); };
  auto fma = [&](int32_t t, int32_t v, V wt, V x) {
    if constexpr (kFused) return X::Fma(wt, ld(t, v), x);
    return X::Add(prod(t, v, wt), x);
  };
  if (kFold == Fold::Plain || !kFused || taps < 3 || !(taps & 1)) {
    const V w0 = X::Set1(w[0]);
    for (int32_t v = 0; v < kVecs; ++v) out[v] = prod(0, v, w0);
    for (int32_t t = 1; t < taps; ++t) {
      const V wt = X::Set1(w[t]);
      for (int32_t v = 0; v < kVecs; ++v) out[v] = X::Add(out[v], prod(t, v, wt));
    }
    return;
  }
  const V w0 = X::Set1(w[0]), w1 = X::Set1(w[1]), w2 = X::Set1(w[2]);
  for (int32_t v = 0; v < kVecs; ++v) out[v] = fma(2, v, w2, fma(0, v, w0, prod(1, v, w1)));
  int32_t t = 3;
  if (kFold == Fold::B && taps > 3) {
    const V w3 = X::Set1(w[3]), w4 = X::Set1(w[4]);
    for (int32_t v = 0; v < kVecs; ++v) out[v] = fma(4, v, w4, fma(3, v, w3, out[v]));
    t = 5;
  }
  for (; t + 1 < taps; t += 2) {
    const V wa = X::Set1(w[t]), wb = X::Set1(w[t + 1]);
    for (int32_t v = 0; v < kVecs; ++v) out[v] = fma(t + 1, v, wb, X::Add(out[v], prod(t, v, wa)));
  }
}

// Round to nearest even and saturate `lanes` values into the destination.
template <typename T>
void StoreLanes(T* out, __m128 v, int32_t lanes) {
  if (lanes == 4) {
    arith::StoreSat4(out, arith::SatRoundI32(v));
    return;
  }
  alignas(16) float f[4];
  _mm_store_ps(f, v);
  for (int32_t i = 0; i < lanes; ++i) out[i] = arith::SatRound<T>(f[i]);
}

template <typename T>
void ColumnPassInt(const float* inter, T* dstRow, int32_t taps, int32_t width,
                   const int32_t* yIndexRow, const float* w, int32_t S, int32_t channels) {
  if (width <= 0) return;
  const ptrdiff_t n = static_cast<ptrdiff_t>(width) * S;
  const float* row0 = inter + static_cast<ptrdiff_t>(yIndexRow[0]) * width;
  __m128 v[4];
  if (S == 1) {
    // Vector steps of four samples (four at a time here), the remainder
    // one sample at a time, unfused.
    int32_t i = 0;
    if constexpr (kFloatVectorBytes == 32) {
      // The same sixteen values a step in two registers of eight.
      for (; i + 16 <= width; i += 16) {
        __m256 u[2];
        ColumnSum<Fold::B, 2, 4, 32>(row0 + i, n, taps, w, u);
        for (int32_t k = 0; k < 2; ++k) {
          StoreLanes(dstRow + i + 8 * k, _mm256_castps256_ps128(u[k]), 4);
          StoreLanes(dstRow + i + 8 * k + 4, _mm256_extractf128_ps(u[k], 1), 4);
        }
      }
    }
    for (; i + 16 <= width; i += 16) {
      ColumnSum<Fold::B, 4>(row0 + i, n, taps, w, v);
      for (int32_t k = 0; k < 4; ++k) StoreLanes(dstRow + i + 4 * k, v[k], 4);
    }
    for (; i + 4 <= width; i += 4) {
      ColumnSum<Fold::B, 1>(row0 + i, n, taps, w, v);
      StoreLanes(dstRow + i, v[0], 4);
    }
    for (; i < width; ++i) {
      ColumnSum<Fold::Plain, 1, 1>(row0 + i, n, taps, w, v);
      StoreLanes(dstRow + i, v[0], 1);
    }
  } else if (S == 3) {
    // Four pixels (twelve values) a step, then one pixel of three lanes.
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      ColumnSum<Fold::A, 3>(row0 + 3 * x, n, taps, w, v);
      for (int32_t k = 0; k < 3; ++k) StoreLanes(dstRow + 3 * x + 4 * k, v[k], 4);
    }
    for (; x < width; ++x) {
      ColumnSum<Fold::A, 1, 3>(row0 + 3 * x, n, taps, w, v);
      StoreLanes(dstRow + 3 * x, v[0], 3);
    }
  } else {
    // One pixel a vector, four a step; the remainder pixels fuse taps 3
    // and 4 as well. Three-channel pixels keep their fourth sample.
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      ColumnSum<Fold::A, 4>(row0 + 4 * x, n, taps, w, v);
      for (int32_t k = 0; k < 4; ++k) StoreLanes(dstRow + 4 * (x + k), v[k], channels);
    }
    for (; x < width; ++x) {
      ColumnSum<Fold::B, 1>(row0 + 4 * x, n, taps, w, v);
      StoreLanes(dstRow + 4 * x, v[0], channels);
    }
  }
}

// Floats: acc = r0 w0, then + r_t w_t in tap order, in the weight type; no
// build fuses here.
template <typename W>
void ColumnPassFloat(const W* inter, W* dstRow, int32_t taps, int32_t width,
                     const int32_t* yIndexRow, const W* w, int32_t S, int32_t channels) {
  if (width <= 0) return;
  const ptrdiff_t n = static_cast<ptrdiff_t>(width) * S;
  const W* row0 = inter + static_cast<ptrdiff_t>(yIndexRow[0]) * width;
  auto value = [&](ptrdiff_t i) {
    W acc = row0[i] * w[0];
    for (int32_t t = 1; t < taps; ++t) acc = acc + row0[i + static_cast<ptrdiff_t>(t) * n] * w[t];
    return acc;
  };
  if constexpr (std::is_same_v<W, float>) {
    if (S == 1 || channels == S) {
      ptrdiff_t i = 0;
      for (; i + 4 <= n; i += 4) {
        __m128 acc = _mm_mul_ps(_mm_loadu_ps(row0 + i), _mm_set1_ps(w[0]));
        for (int32_t t = 1; t < taps; ++t)
          acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(row0 + i + t * n), _mm_set1_ps(w[t])));
        _mm_storeu_ps(dstRow + i, acc);
      }
      for (; i < n; ++i) dstRow[i] = value(i);
      return;
    }
  } else {
    if (S == 1 || channels == S) {
      ptrdiff_t i = 0;
      for (; i + 2 <= n; i += 2) {
        __m128d acc = _mm_mul_pd(_mm_loadu_pd(row0 + i), _mm_set1_pd(w[0]));
        for (int32_t t = 1; t < taps; ++t)
          acc = _mm_add_pd(acc, _mm_mul_pd(_mm_loadu_pd(row0 + i + t * n), _mm_set1_pd(w[t])));
        _mm_storeu_pd(dstRow + i, acc);
      }
      for (; i < n; ++i) dstRow[i] = value(i);
      return;
    }
  }
  for (int32_t x = 0; x < width; ++x)
    for (int32_t c = 0; c < channels; ++c) {
      const ptrdiff_t i = static_cast<ptrdiff_t>(x) * S + c;
      dstRow[i] = value(i);
    }
}

// ---------------------------------------------------------------------------
// Whole kernels.

template <typename T, int L>
struct Pass {
  using W = WeightOf<T>;
  static void Row(const T* srcRow, W* interRow, int32_t taps, int32_t cols, const int32_t* xIndex,
                  const W* xWeight, int32_t S) {
    if (cols < 1) return;
    if (taps < 1) {
      // No products: every value the pass writes is +0.0, and nothing is read.
      const ptrdiff_t n = static_cast<ptrdiff_t>(cols) * (L == 1 ? 1 : S);
      for (ptrdiff_t i = 0; i < n; ++i) interRow[i] = W(0);
      return;
    }
    if constexpr (L == 1)
      RowPass1ch<T, W>(srcRow, interRow, taps, cols, xIndex, xWeight);
    else
      RowPassPixels<T, W>(srcRow, interRow, taps, cols, xIndex, xWeight, S, S == 3 ? 3 : 4);
  }
  static void Column(const W* inter, T* dstRow, int32_t taps, int32_t width,
                     const int32_t* yIndexRow, const W* yWeightRow, int32_t S) {
    const int32_t C = L == 3 ? 3 : L;
    if (width < 1) return;
    if (taps < 1) {
      // No rows to combine: every written sample is 0 (+0.0), and neither
      // `inter` nor the tables are read.
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < C; ++c) dstRow[static_cast<ptrdiff_t>(x) * S + c] = T(0);
      return;
    }
    if constexpr (kIntegerSample<T>)
      ColumnPassInt<T>(inter, dstRow, taps, width, yIndexRow, yWeightRow, S, C);
    else
      ColumnPassFloat<W>(inter, dstRow, taps, width, yIndexRow, yWeightRow, S, C);
  }
};

// One destination row through rowAcc. The baseline rounds each product to
// the weight type and adds in it; the vector builds add the exact double
// product and round once per tap (the AVX2 build fuses, which changes
// nothing where the product is exact, and rounds the double sum once).
template <typename W>
void AccumulateRow(W* rowAcc, const W* inter, int32_t width, int32_t S, int32_t C, int32_t taps,
                   const int32_t* idx, const W* wt) {
  for (int32_t t = 0; t < taps; ++t) {
    const W w = wt[t];
    const W* row = inter + static_cast<ptrdiff_t>(idx[t]) * width;
    auto update = [&](ptrdiff_t i) {
      W& a = rowAcc[i];
      if constexpr (std::is_same_v<W, double>) {
        if constexpr (kFused)
          a = arith::Fma(row[i], w, a);
        else
          a = a + row[i] * w;
      } else if constexpr (kBaseline) {
        a = a + row[i] * w;
      } else {
        a = static_cast<float>(static_cast<double>(a) +
                               static_cast<double>(row[i]) * static_cast<double>(w));
      }
    };
    if (C != S) {
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < C; ++c) update(static_cast<ptrdiff_t>(x) * S + c);
      continue;
    }
    // Contiguous: four accumulators a step, each with the scalar update.
    const ptrdiff_t n = static_cast<ptrdiff_t>(width) * S;
    ptrdiff_t i = 0;
    if constexpr (std::is_same_v<W, float>) {
      if constexpr (kBaseline) {
        const __m128 wv = _mm_set1_ps(w);
        for (; i + 4 <= n; i += 4)
          _mm_storeu_ps(rowAcc + i, _mm_add_ps(_mm_loadu_ps(rowAcc + i),
                                               _mm_mul_ps(_mm_loadu_ps(row + i), wv)));
      } else {
        const __m128d wv = _mm_set1_pd(static_cast<double>(w));
        for (; i + 4 <= n; i += 4) {
          const __m128 a = _mm_loadu_ps(rowAcc + i), r = _mm_loadu_ps(row + i);
          const __m128d lo = _mm_add_pd(_mm_cvtps_pd(a), _mm_mul_pd(_mm_cvtps_pd(r), wv));
          const __m128d hi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(a, a)),
                                        _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(r, r)), wv));
          _mm_storeu_ps(rowAcc + i, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
        }
      }
    }
    for (; i < n; ++i) update(i);
  }
}

// The baseline's even and odd partial sums of a column whose taps are the
// consecutive samples from px: four taps a load, the even taps' sum in lane
// 0 and the odd taps' in lane 1, each product exact, as the table walk
// gives them (the walk's zero-weight entries past a column's real taps name
// sample 0 where this reads the next sample: either adds a zero).
template <typename T>
double ContiguousSum1ch(const T* px, const float* wt, int32_t n) {
  __m128d eo = _mm_setzero_pd();
  const int32_t pairs = n / 2 * 2;
  int32_t k = 0;
  for (; k + 4 <= pairs; k += 4) {
    const __m128 s = arith::Load4(px + k), w = _mm_loadu_ps(wt + k);
    eo = _mm_add_pd(eo, _mm_mul_pd(_mm_cvtps_pd(s), _mm_cvtps_pd(w)));
    eo = _mm_add_pd(
        eo, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), _mm_cvtps_pd(_mm_movehl_ps(w, w))));
  }
  for (; k < pairs; k += 2) {
    const __m128d s = _mm_setr_pd(static_cast<double>(px[k]), static_cast<double>(px[k + 1]));
    const __m128d w = _mm_setr_pd(static_cast<double>(wt[k]), static_cast<double>(wt[k + 1]));
    eo = _mm_add_pd(eo, _mm_mul_pd(s, w));
  }
  double t = _mm_cvtsd_f64(eo) + _mm_cvtsd_f64(_mm_unpackhi_pd(eo, eo));
  if (n & 1) t = t + static_cast<double>(px[n - 1]) * static_cast<double>(wt[n - 1]);
  return t;
}

// The same sums for one column of two source rows at once, the weights
// widened once for both.
template <typename T>
void ContiguousSum1chTwoRows(const T* pa, const T* pb, const float* wt, int32_t n, float* outA,
                             float* outB) {
  __m128d ea = _mm_setzero_pd(), eb = _mm_setzero_pd();
  const int32_t pairs = n / 2 * 2;
  int32_t k = 0;
  for (; k + 4 <= pairs; k += 4) {
    const __m128 w = _mm_loadu_ps(wt + k);
    const __m128d wl = _mm_cvtps_pd(w), wh = _mm_cvtps_pd(_mm_movehl_ps(w, w));
    const __m128 sa = arith::Load4(pa + k), sb = arith::Load4(pb + k);
    ea = _mm_add_pd(ea, _mm_mul_pd(_mm_cvtps_pd(sa), wl));
    eb = _mm_add_pd(eb, _mm_mul_pd(_mm_cvtps_pd(sb), wl));
    ea = _mm_add_pd(ea, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(sa, sa)), wh));
    eb = _mm_add_pd(eb, _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(sb, sb)), wh));
  }
  for (; k < pairs; k += 2) {
    const __m128d w = _mm_setr_pd(static_cast<double>(wt[k]), static_cast<double>(wt[k + 1]));
    ea = _mm_add_pd(
        ea, _mm_mul_pd(_mm_setr_pd(static_cast<double>(pa[k]), static_cast<double>(pa[k + 1])), w));
    eb = _mm_add_pd(
        eb, _mm_mul_pd(_mm_setr_pd(static_cast<double>(pb[k]), static_cast<double>(pb[k + 1])), w));
  }
  double ta = _mm_cvtsd_f64(ea) + _mm_cvtsd_f64(_mm_unpackhi_pd(ea, ea));
  double tb = _mm_cvtsd_f64(eb) + _mm_cvtsd_f64(_mm_unpackhi_pd(eb, eb));
  if (n & 1) {
    const double w = static_cast<double>(wt[n - 1]);
    ta = ta + static_cast<double>(pa[n - 1]) * w;
    tb = tb + static_cast<double>(pb[n - 1]) * w;
  }
  *outA = static_cast<float>(ta);
  *outB = static_cast<float>(tb);
}

// The longest run of columns [*from, *to) whose sums the baseline may take
// as ContiguousSum1ch does. A column qualifies when each entry k names the
// sample k places after its first, or carries weight 0 and that sample lies
// no further than the largest index of the table (so inside the row): the
// products then match the table walk's, a zero weight adding a zero either
// way, and the sums are the walk's bit for bit. Empty without taps.
inline void ConsecutiveRun(const int32_t* xIndex, const float* xWeight, int32_t width, int32_t taps,
                           int32_t* from, int32_t* to) {
  *from = *to = 0;
  if (taps < 1) return;
  const ptrdiff_t entries = static_cast<ptrdiff_t>(width) * taps;
  int64_t last = xIndex[0];
  for (ptrdiff_t e = 1; e < entries; ++e)
    if (xIndex[e] > last) last = xIndex[e];
  int32_t start = 0;
  for (int32_t x = 0; x < width; ++x) {
    const int32_t* idx = xIndex + static_cast<ptrdiff_t>(x) * taps;
    const float* wt = xWeight + static_cast<ptrdiff_t>(x) * taps;
    bool fits = true;
    for (int32_t k = 1; k < taps && fits; ++k) {
      const int64_t want = static_cast<int64_t>(idx[0]) + k;
      fits = idx[k] == want || (wt[k] == 0.0f && want <= last);
    }
    if (!fits) {
      start = x + 1;
      continue;
    }
    if (x + 1 - start > *to - *from) *from = start, *to = x + 1;
  }
}

// A baseline destination row of contiguous values straight from its tap
// rows: each value starts at +0.0 as rowAcc does and takes its rounded
// products in tap order, then the baseline's conversion; rowAcc stays zero.
template <typename T, typename W>
void BaselineDirectRow(const W* inter, T* dstRow, ptrdiff_t n, int32_t width, int32_t taps,
                       const int32_t* idx, const W* wt) {
  ptrdiff_t i = 0;
  if constexpr (std::is_same_v<W, float>) {
    // The tap rows and spread weights once per row when they fit.
    constexpr int32_t kHeld = 16;
    const float* rows[kHeld];
    __m128 spread[kHeld];
    const bool held = taps <= kHeld;
    if (held)
      for (int32_t t = 0; t < taps; ++t) {
        rows[t] = inter + static_cast<ptrdiff_t>(idx[t]) * width;
        spread[t] = _mm_set1_ps(wt[t]);
      }
    if (held) {
      // Sixteen values a step: four chains of additions side by side.
      for (; i + 16 <= n; i += 16) {
        __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0;
        for (int32_t t = 0; t < taps; ++t) {
          const float* q = rows[t] + i;
          a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_loadu_ps(q), spread[t]));
          a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_loadu_ps(q + 4), spread[t]));
          a2 = _mm_add_ps(a2, _mm_mul_ps(_mm_loadu_ps(q + 8), spread[t]));
          a3 = _mm_add_ps(a3, _mm_mul_ps(_mm_loadu_ps(q + 12), spread[t]));
        }
        const __m128 acc[4] = {a0, a1, a2, a3};
        for (int32_t q = 0; q < 4; ++q) {
          if constexpr (kIntegerSample<T>)
            arith::StoreSat4(dstRow + i + 4 * q, ConvertLanes<T>(acc[q]));
          else
            _mm_storeu_ps(dstRow + i + 4 * q, acc[q]);
        }
      }
    }
    for (; i + 4 <= n; i += 4) {
      __m128 acc = _mm_setzero_ps();
      if (held) {
        for (int32_t t = 0; t < taps; ++t)
          acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(rows[t] + i), spread[t]));
      } else {
        for (int32_t t = 0; t < taps; ++t) {
          const float* row = inter + static_cast<ptrdiff_t>(idx[t]) * width;
          acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(row + i), _mm_set1_ps(wt[t])));
        }
      }
      if constexpr (kIntegerSample<T>)
        arith::StoreSat4(dstRow + i, ConvertLanes<T>(acc));
      else
        _mm_storeu_ps(dstRow + i, acc);
    }
  }
  for (; i < n; ++i) {
    W acc = W(0);
    for (int32_t t = 0; t < taps; ++t)
      acc = acc + inter[static_cast<ptrdiff_t>(idx[t]) * width + i] * wt[t];
    if constexpr (kIntegerSample<T>)
      dstRow[i] = ToSample<T>(acc);
    else
      dstRow[i] = acc;
  }
}

// ---------------------------------------------------------------------------
// One-channel 8-bit row passes over several source rows at once. A vector
// lane holds one source row: the samples of kRows rows are interleaved
// sample by sample into a small buffer in the arithmetic type, and every
// lane then takes exactly the operations of the one-row sum, so each value
// is bit for bit the row walk's. A weight is spread once for all the rows,
// and no value needs a reduction across lanes.

// The vector builds: f32 lanes at the build's float width.
struct RowLanesF32 {
  using X = vec::F32<kFloatVectorBytes>;
  using V = X::V;
  using E = float;
  static constexpr int32_t kRows = X::kLanes;
  static V Load(const E* p) { return X::Load(p); }
  static V Spread(float w) { return X::Set1(w); }
  // kRows results of one column, as floats, at out.
  static void Put(float* out, V v) { X::Store(out, v); }
};

// The baseline: its sums are double, eight rows in four registers (enough
// independent additions to cover each sum's chain of them).
struct RowsF64 {
  __m128d v[4];
};
inline RowsF64 operator+(RowsF64 a, RowsF64 b) {
  return {{_mm_add_pd(a.v[0], b.v[0]), _mm_add_pd(a.v[1], b.v[1]), _mm_add_pd(a.v[2], b.v[2]),
           _mm_add_pd(a.v[3], b.v[3])}};
}
inline RowsF64 operator*(RowsF64 a, RowsF64 b) {
  return {{_mm_mul_pd(a.v[0], b.v[0]), _mm_mul_pd(a.v[1], b.v[1]), _mm_mul_pd(a.v[2], b.v[2]),
           _mm_mul_pd(a.v[3], b.v[3])}};
}
struct RowLanesF64 {
  using V = RowsF64;
  using E = double;
  static constexpr int32_t kRows = 8;
  // Every tap of the buffer starts on a 32-byte boundary.
  static V Load(const E* p) {
    return {{_mm_load_pd(p), _mm_load_pd(p + 2), _mm_load_pd(p + 4), _mm_load_pd(p + 6)}};
  }
  static V Spread(float w) {
    const __m128d d = _mm_set1_pd(static_cast<double>(w));
    return {{d, d, d, d}};
  }
  static void Put(float* out, V v) {
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(v.v[0]), _mm_cvtpd_ps(v.v[1])));
    _mm_storeu_ps(out + 4, _mm_movelh_ps(_mm_cvtpd_ps(v.v[2]), _mm_cvtpd_ps(v.v[3])));
  }
};

// A column's taps in the interleaved buffer: tap k of every row at b + k * kRows.
template <class Lanes>
struct LaneTaps {
  using V = typename Lanes::V;
  const typename Lanes::E* b;
  const float* w;
  V s(int32_t k) const { return Lanes::Load(b + static_cast<ptrdiff_t>(k) * Lanes::kRows); }
  V wt(int32_t k) const { return Lanes::Spread(w[k]); }
  V operator[](int32_t k) const { return s(k) * wt(k); }
};

// The even and odd partial sums, from zero, then the odd last tap.
template <class P>
[[gnu::always_inline]] inline auto EvenOddSum(const P& p, int32_t n) {
  using V = decltype(p[0]);
  V e = V{}, o = V{};
  for (int32_t j = 0; j < n / 2; ++j) {
    e = e + p[2 * j];
    o = o + p[2 * j + 1];
  }
  V t = e + o;
  if (n & 1) t = t + p[n - 1];
  return t;
}

// buf[j * kRows + i] = sample lo + j of row i, for j < n.
template <class Lanes>
void Interleave(const uint8_t* const* rows, int32_t lo, int32_t n, typename Lanes::E* buf) {
  constexpr int32_t R = Lanes::kRows;
  int32_t j = 0;
  if constexpr (std::is_same_v<typename Lanes::E, double>) {
    // Bytes of four rows interleaved, then each column's four widened; the
    // second four rows the same, beside them.
    const __m128i z = _mm_setzero_si128();
    for (; j + 8 <= n; j += 8)
#pragma GCC unroll 2
      for (int32_t f = 0; f < 2; ++f) {
        auto ld = [&](int32_t i) {
          return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[4 * f + i] + lo + j));
        };
        const __m128i a = _mm_unpacklo_epi8(ld(0), ld(1)), b = _mm_unpacklo_epi8(ld(2), ld(3));
        const __m128i q[2] = {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)};
#pragma GCC unroll 2
        for (int32_t h = 0; h < 2; ++h) {
          const __m128i w[2] = {_mm_unpacklo_epi8(q[h], z), _mm_unpackhi_epi8(q[h], z)};
#pragma GCC unroll 2
          for (int32_t m = 0; m < 2; ++m) {
            const __m128i d[2] = {_mm_unpacklo_epi16(w[m], z), _mm_unpackhi_epi16(w[m], z)};
#pragma GCC unroll 2
            for (int32_t u = 0; u < 2; ++u) {
              double* o = buf + static_cast<ptrdiff_t>(j + 4 * h + 2 * m + u) * R + 4 * f;
              _mm_store_pd(o, _mm_cvtepi32_pd(d[u]));
              _mm_store_pd(o + 2,
                           _mm_cvtepi32_pd(_mm_shuffle_epi32(d[u], _MM_SHUFFLE(3, 2, 3, 2))));
            }
          }
        }
      }
  } else {
    using X = typename Lanes::X;
    for (; j + R <= n; j += R) {
      typename X::V v[R];
#pragma GCC unroll 8
      for (int32_t i = 0; i < R; ++i) {
        const uint8_t* p = rows[i] + lo + j;
        if constexpr (R == 4) {
          v[i] = arith::Load4(p);
        } else if constexpr (kHasAvx2) {
          v[i] = _mm256_cvtepi32_ps(
              _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
        } else {
          v[i] = X::Join(arith::Load4(p), arith::Load4(p + 4));
        }
      }
      X::Transpose(v);
#pragma GCC unroll 8
      for (int32_t q = 0; q < R; ++q) X::Store(buf + static_cast<ptrdiff_t>(j + q) * R, v[q]);
    }
  }
  for (; j < n; ++j)
    for (int32_t i = 0; i < R; ++i)
      buf[static_cast<ptrdiff_t>(j) * R + i] = static_cast<typename Lanes::E>(rows[i][lo + j]);
}

// The reverse for the results: column c of row i is vals[c * kRows + i];
// rows from `valid` on are not written.
template <class Lanes>
void Deinterleave(const float* vals, int32_t cols, float* const* out, int32_t valid) {
  constexpr int32_t R = Lanes::kRows;
  // Blocks of kRows columns in registers of kRows lanes where the build
  // has them, else (eight rows in 4-lane registers) two 4 x 4 blocks.
  constexpr bool kWhole = R == 4 || kFloatVectorBytes == 32;
  using X = vec::F32<R == 4 ? 16 : (kWhole ? 32 : 16)>;
  constexpr int32_t B = X::kLanes;
  int32_t c = 0;
  for (; c + B <= cols; c += B)
    for (int32_t f = 0; f < R / B; ++f) {
      typename X::V v[B];
#pragma GCC unroll 8
      for (int32_t q = 0; q < B; ++q)
        v[q] = X::Load(vals + static_cast<ptrdiff_t>(c + q) * R + B * f);
      X::Transpose(v);
#pragma GCC unroll 8
      for (int32_t i = 0; i < B; ++i)
        if (B * f + i < valid) X::Store(out[B * f + i] + c, v[i]);
    }
  for (; c < cols; ++c)
    for (int32_t i = 0; i < valid; ++i) out[i][c] = vals[static_cast<ptrdiff_t>(c) * R + i];
}

// The interleaving buffer's size and the most columns one piece computes.
inline constexpr int32_t kLaneBufBytes = 32768;
inline constexpr int32_t kLanePieceCols = 256;

template <class Lanes>
constexpr int32_t LaneSpan() {
  return kLaneBufBytes / static_cast<int32_t>(sizeof(typename Lanes::E)) / Lanes::kRows;
}

// Columns [c0, c1) of every source row, each column's taps the consecutive
// samples from its first index. kTree: the vector builds' trees, the
// columns before blockEnd counted as computed in a block; otherwise the
// even and odd sums. kN: the tap count when fixed at compile time, else 0.
template <class Lanes, bool kTree, int32_t kN>
void LaneColumns(const uint8_t* src, int32_t srcStep, int32_t srcHeight, float* inter,
                 int32_t pitch, int32_t c0, int32_t c1, int32_t taps, int32_t blockEnd,
                 const int32_t* xIndex, const float* xWeight) {
  constexpr int32_t R = Lanes::kRows;
  const int32_t n = kN > 0 ? kN : taps;
  alignas(32) typename Lanes::E buf[kLaneBufBytes / sizeof(typename Lanes::E)];
  alignas(32) float vals[kLanePieceCols * R];
  const int32_t span = LaneSpan<Lanes>();
  // Rows outer, so that every source row and every row of `inter` is walked
  // from left to right.
  for (int32_t g = 0; g < srcHeight; g += R) {
    const uint8_t* rows[R];
    float* out[R];
    const int32_t valid = srcHeight - g < R ? srcHeight - g : R;
    for (int32_t i = 0; i < R; ++i) {
      const int32_t r = g + (i < valid ? i : valid - 1);
      rows[i] = src + static_cast<ptrdiff_t>(r) * srcStep;
      out[i] = inter + static_cast<ptrdiff_t>(r) * pitch;
    }
    for (int32_t cs = c0; cs < c1;) {
      // One piece: as many columns as the buffer holds the samples of.
      int32_t lo = xIndex[static_cast<ptrdiff_t>(cs) * n], hi = lo + n - 1;
      int32_t ce = cs + 1;
      for (; ce < c1 && ce - cs < kLanePieceCols; ++ce) {
        const int32_t f = xIndex[static_cast<ptrdiff_t>(ce) * n];
        const int32_t nlo = f < lo ? f : lo, nhi = f + n - 1 > hi ? f + n - 1 : hi;
        if (nhi - nlo + 1 > span) break;
        lo = nlo;
        hi = nhi;
      }
      Interleave<Lanes>(rows, lo, hi - lo + 1, buf);
      for (int32_t c = cs; c < ce; ++c) {
        const ptrdiff_t e = static_cast<ptrdiff_t>(c) * n;
        const LaneTaps<Lanes> p{buf + static_cast<ptrdiff_t>(xIndex[e] - lo) * R, xWeight + e};
        float* v = vals + static_cast<ptrdiff_t>(c - cs) * R;
        if constexpr (kTree)
          Lanes::Put(v, IntTree1ch(p, n, c < blockEnd));
        else
          Lanes::Put(v, EvenOddSum(p, n));
      }
      float* at[R];
      for (int32_t i = 0; i < R; ++i) at[i] = out[i] + cs;
      Deinterleave<Lanes>(vals, ce - cs, at, valid);
      cs = ce;
    }
  }
}

// The same with the common tap counts fixed, so that their sums unroll.
template <class Lanes, bool kTree>
void LaneColumnsOf(const uint8_t* src, int32_t srcStep, int32_t srcHeight, float* inter,
                   int32_t pitch, int32_t c0, int32_t c1, int32_t taps, int32_t blockEnd,
                   const int32_t* xIndex, const float* xWeight) {
#define TZ_SEP_LANE_CASE(k)                                                                  \
  case k:                                                                                    \
    return LaneColumns<Lanes, kTree, k>(src, srcStep, srcHeight, inter, pitch, c0, c1, taps, \
                                        blockEnd, xIndex, xWeight);
  switch (taps) {
    TZ_SEP_LANE_CASE(2)
    TZ_SEP_LANE_CASE(3)
    TZ_SEP_LANE_CASE(5)
    TZ_SEP_LANE_CASE(7)
    TZ_SEP_LANE_CASE(9)
    TZ_SEP_LANE_CASE(11)
    TZ_SEP_LANE_CASE(13)
    TZ_SEP_LANE_CASE(15)
    TZ_SEP_LANE_CASE(17)
    TZ_SEP_LANE_CASE(19)
    TZ_SEP_LANE_CASE(21)
    TZ_SEP_LANE_CASE(23)
    TZ_SEP_LANE_CASE(25)
    default:
      return LaneColumns<Lanes, kTree, 0>(src, srcStep, srcHeight, inter, pitch, c0, c1, taps,
                                          blockEnd, xIndex, xWeight);
  }
#undef TZ_SEP_LANE_CASE
}

// The row window of a one-channel destination row: the rows of every tap of
// non-zero weight, and for an interior row of the vector builds the
// consecutive rows its column pass reads. Row y's window is [*first,
// returned]; one without such rows is [prevFirst, prevFirst].
inline constexpr int32_t kRingGroup = 8;
inline constexpr int32_t kRingTaps = 512;

template <typename W>
int32_t RowWindow(int32_t y, int32_t height, int32_t taps, bool splitRows, int32_t topRows,
                  int32_t bottomRows, const int32_t* yIndex, const W* yWeight, int32_t prevFirst,
                  int32_t* first) {
  const int32_t* idx = yIndex + static_cast<ptrdiff_t>(y) * taps;
  const W* w = yWeight + static_cast<ptrdiff_t>(y) * taps;
  if (splitRows && y >= topRows && y < height - bottomRows) {
    *first = idx[0];
    return idx[0] + (taps - 1);
  }
  int32_t a = INT32_MAX, b = -1;
  for (int32_t t = 0; t < taps; ++t) {
    if (w[t] == W(0)) continue;
    if (idx[t] < a) a = idx[t];
    if (idx[t] > b) b = idx[t];
  }
  if (b < 0) a = b = prevFirst;
  *first = a;
  return b;
}

// The widest window when every window lies in the source and none moves up
// from the one before, and the groups saved are worth it; else 0.
template <typename W>
int32_t RingWidth(int32_t height, int32_t srcHeight, int32_t taps, bool splitRows, int32_t topRows,
                  int32_t bottomRows, const int32_t* yIndex, const W* yWeight) {
  if (height < 1 || taps < 1 || taps > kRingTaps) return 0;
  int32_t widest = 0, lastA = 0, lastB = 0;
  for (int32_t y = 0; y < height; ++y) {
    int32_t a = 0;
    const int32_t b =
        RowWindow(y, height, taps, splitRows, topRows, bottomRows, yIndex, yWeight, lastA, &a);
    if (a < 0 || b >= srcHeight || a > b || a < lastA || b < lastB) return 0;
    if (b - a + 1 > widest) widest = b - a + 1;
    lastA = a;
    lastB = b;
  }
  return widest + 2 * kRingGroup < srcHeight / 2 ? widest : 0;
}

template <typename T, int L>
void Filter(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height,
            int32_t srcHeight, int32_t pixelStride, int32_t tapsX, int32_t tapsY,
            const int32_t* xIndex, const int32_t* yIndex, const WeightOf<T>* xWeight,
            const WeightOf<T>* yWeight, WeightOf<T>* inter, WeightOf<T>* rowAcc, int32_t leftCols,
            int32_t rightCols, int32_t topRows, int32_t bottomRows) {
  using W = WeightOf<T>;
  // No destination, or no source row to build one from: nothing is read or
  // written. A tap count below 1 sums no products, so its values are +0.0
  // and no entry of its table is read.
  if (width < 1 || height < 1 || srcHeight < 1) return;
  if (tapsX < 1) tapsX = 0;
  if (tapsY < 1) tapsY = 0;
  const int32_t S = L == 1 ? 1 : L == 4 ? 4 : pixelStride == 3 ? 3 : 4;
  const int32_t C = L == 3 ? 3 : L;
  const ptrdiff_t P = static_cast<ptrdiff_t>(width) * S;
  auto edgeColumns = [&](const T* row, W* irow, int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x) {
      const ptrdiff_t e = static_cast<ptrdiff_t>(x) * tapsX;
      EdgeColumn<T, L, W>(row, irow + static_cast<ptrdiff_t>(x) * S, tapsX, xIndex + e, xWeight + e,
                          S);
    }
  };
  const bool splitCols = !kBaseline && tapsX > 0 && leftCols + rightCols < width;
  // The baseline reads no edge count: the columns whose taps it may read as
  // consecutive samples are found in the table itself.
  int32_t runFrom = 0, runTo = 0;
  if constexpr (kBaseline && L == 1 && kIntegerSample<T>)
    ConsecutiveRun(xIndex, xWeight, width, tapsX, &runFrom, &runTo);
  // 8-bit one-channel images: columns [laneFrom, laneTo) of every row go
  // through the passes over several rows at once; the per-row walk below
  // takes the others.
  int32_t laneFrom = 0, laneTo = 0, blockEnd = 0;
  if constexpr (std::is_same_v<T, uint8_t> && L == 1) {
    if (tapsX >= 1) {
      if constexpr (kBaseline) {
        // There the table walk reads exactly the interleaved taps.
        if (tapsX <= LaneSpan<RowLanesF64>()) {
          laneFrom = blockEnd = runFrom;
          laneTo = runTo;
        }
      } else if (splitCols && tapsX <= LaneSpan<RowLanesF32>()) {
        laneFrom = leftCols;
        laneTo = width - rightCols;
        const int32_t block = IntBlock1ch(tapsX);
        blockEnd = block > 1 ? laneFrom + (laneTo - laneFrom) / block * block : laneFrom;
      }
    }
  }
  // Source rows [r0, r1) filtered into the rows of `at` from its start.
  auto filterRows = [&](int32_t r0, int32_t r1, W* at) {
    if constexpr (std::is_same_v<T, uint8_t> && L == 1) {
      if (laneTo > laneFrom) {
        using Lanes = std::conditional_t<kBaseline, RowLanesF64, RowLanesF32>;
        LaneColumnsOf<Lanes, !kBaseline>(src + static_cast<ptrdiff_t>(r0) * srcStep, srcStep,
                                         r1 - r0, at, width, laneFrom, laneTo, tapsX, blockEnd,
                                         xIndex, xWeight);
        for (int32_t r = r0; r < r1; ++r) {
          const T* row = src + static_cast<ptrdiff_t>(r) * srcStep;
          W* irow = at + static_cast<ptrdiff_t>(r - r0) * P;
          edgeColumns(row, irow, 0, laneFrom);
          edgeColumns(row, irow, laneTo, width);
        }
        return;
      }
    }
    for (int32_t r = r0; r < r1; ++r) {
      const T* row = src + static_cast<ptrdiff_t>(r) * srcStep;
      W* irow = at + static_cast<ptrdiff_t>(r - r0) * P;
      if (!splitCols) {
        if constexpr (kBaseline && L == 1 && kIntegerSample<T>) {
          // The interior's taps are consecutive samples: the same sums
          // without a table look-up per tap, two source rows at a time.
          if (runFrom < runTo) {
            const bool two = r + 1 < r1;
            const T* next = row + srcStep;
            W* inext = irow + P;
            edgeColumns(row, irow, 0, runFrom);
            if (two) edgeColumns(next, inext, 0, runFrom);
            for (int32_t x = runFrom; x < runTo; ++x) {
              const ptrdiff_t e = static_cast<ptrdiff_t>(x) * tapsX;
              if (two)
                ContiguousSum1chTwoRows(row + xIndex[e], next + xIndex[e], xWeight + e, tapsX,
                                        irow + x, inext + x);
              else
                irow[x] = static_cast<float>(ContiguousSum1ch(row + xIndex[e], xWeight + e, tapsX));
            }
            edgeColumns(row, irow, runTo, width);
            if (two) {
              edgeColumns(next, inext, runTo, width);
              ++r;
            }
            continue;
          }
        }
        edgeColumns(row, irow, 0, width);
        continue;
      }
      edgeColumns(row, irow, 0, leftCols);
      const ptrdiff_t e = static_cast<ptrdiff_t>(leftCols) * tapsX;
      Pass<T, L>::Row(row, irow + static_cast<ptrdiff_t>(leftCols) * S, tapsX,
                      width - leftCols - rightCols, xIndex + e, xWeight + e, S);
      edgeColumns(row, irow, width - rightCols, width);
    }
  };

  const bool splitRows = !kBaseline && tapsY > 0 && topRows + bottomRows < height;
  // Destination row y from the rows of `rows` that idx names.
  auto emitRow = [&](int32_t y, const W* rows, const int32_t* idx) {
    T* dstRow = dst + static_cast<ptrdiff_t>(y) * dstStep;
    const W* wt = yWeight + static_cast<ptrdiff_t>(y) * tapsY;
    if (splitRows && y >= topRows && y < height - bottomRows) {
      Pass<T, L>::Column(rows, dstRow, tapsY, width, idx, wt, S);
      return;
    }
    if (kBaseline && C == S) {
      BaselineDirectRow(rows, dstRow, P, width, tapsY, idx, wt);
      return;
    }
    AccumulateRow(rowAcc, rows, width, S, C, tapsY, idx, wt);
    StoreRow(rowAcc, dstRow, width, S, C);
  };

  if constexpr (std::is_same_v<T, uint8_t> && L == 1) {
    const int32_t maxW =
        RingWidth(height, srcHeight, tapsY, splitRows, topRows, bottomRows, yIndex, yWeight);
    if (maxW > 0) {
      // 8-bit one-channel images whose destination rows each read a window
      // of rows that only moves down: the source rows are filtered in groups as the windows reach
      // them, into the first rows of `inter`, so that the rows the column passes read are still in
      // cache. Rows no window reaches any more are dropped by moving the live ones back to the
      // start when the next group would not fit. A zero-weight tap outside the window reads the
      // window's first row instead: either way it adds a zero, whose sign
      // no integer store can see.
      const int32_t capacity = maxW + 2 * kRingGroup;
      int32_t idx2[kRingTaps];
      int32_t base = 0, made = 0, a = 0;
      for (int32_t y = 0; y < height; ++y) {
        const int32_t b =
            RowWindow(y, height, tapsY, splitRows, topRows, bottomRows, yIndex, yWeight, a, &a);
        while (made <= b) {
          const int32_t next = made + kRingGroup < srcHeight ? made + kRingGroup : srcHeight;
          if (next - base > capacity) {
            const int32_t keep = a < made ? a : made;
            std::memmove(inter, inter + static_cast<ptrdiff_t>(keep - base) * P,
                         static_cast<size_t>(made - keep) * static_cast<size_t>(P) * sizeof(W));
            base = keep;
          }
          filterRows(made, next, inter + static_cast<ptrdiff_t>(made - base) * P);
          made = next;
        }
        const int32_t* idx = yIndex + static_cast<ptrdiff_t>(y) * tapsY;
        for (int32_t t = 0; t < tapsY; ++t) {
          const int32_t r = idx[t] >= base && idx[t] < made ? idx[t] : a;
          idx2[t] = r - base;
        }
        emitRow(y, inter, idx2);
      }
      return;
    }
  }
  filterRows(0, srcHeight, inter);
  for (int32_t y = 0; y < height; ++y)
    emitRow(y, inter, yIndex + static_cast<ptrdiff_t>(y) * tapsY);
}

}  // namespace

#define TZ_SEP_DEFINE_TYPE(Name, T, W)                                                            \
  void ResizeSepFilter_##Name##_1ch(TZ_SEP_FILTER_ARGS(T, W)) {                                   \
    Filter<T, 1>(src, dst, srcStep, dstStep, width, height, srcHeight, 1, tapsX, tapsY, xIndex,   \
                 yIndex, xWeight, yWeight, inter, rowAcc, leftCols, rightCols, topRows,           \
                 bottomRows);                                                                     \
  }                                                                                               \
  void ResizeSepFilter_##Name##_3ch(TZ_SEP_FILTER_3CH_ARGS(T, W)) {                               \
    Filter<T, 3>(src, dst, srcStep, dstStep, width, height, srcHeight, pixelStride, tapsX, tapsY, \
                 xIndex, yIndex, xWeight, yWeight, inter, rowAcc, leftCols, rightCols, topRows,   \
                 bottomRows);                                                                     \
  }                                                                                               \
  void ResizeSepFilter_##Name##_4ch(TZ_SEP_FILTER_ARGS(T, W)) {                                   \
    Filter<T, 4>(src, dst, srcStep, dstStep, width, height, srcHeight, 4, tapsX, tapsY, xIndex,   \
                 yIndex, xWeight, yWeight, inter, rowAcc, leftCols, rightCols, topRows,           \
                 bottomRows);                                                                     \
  }                                                                                               \
  void ResizeSepStore_##Name##_1ch(W* rowAcc, T* dstRow, int32_t width) {                         \
    StoreRow(rowAcc, dstRow, width, 1, 1);                                                        \
  }                                                                                               \
  void ResizeSepStore_##Name##_3ch(W* rowAcc, T* dstRow, int32_t width, int32_t pixelStride) {    \
    StoreRow(rowAcc, dstRow, width, pixelStride == 3 ? 3 : 4, 3);                                 \
  }                                                                                               \
  void ResizeSepStore_##Name##_4ch(W* rowAcc, T* dstRow, int32_t width) {                         \
    StoreRow(rowAcc, dstRow, width, 4, 4);                                                        \
  }                                                                                               \
  void ResizeSepRowPass_##Name##_1ch(const T* srcRow, W* interRow, int32_t tapsX,                 \
                                     int32_t interiorCols, const int32_t* xIndex,                 \
                                     const W* xWeight) {                                          \
    Pass<T, 1>::Row(srcRow, interRow, tapsX, interiorCols, xIndex, xWeight, 1);                   \
  }                                                                                               \
  void ResizeSepRowPass_##Name##_3ch(const T* srcRow, W* interRow, int32_t tapsX,                 \
                                     int32_t interiorCols, const int32_t* xIndex,                 \
                                     const W* xWeight, int32_t pixelStride) {                     \
    Pass<T, 3>::Row(srcRow, interRow, tapsX, interiorCols, xIndex, xWeight,                       \
                    pixelStride == 3 ? 3 : 4);                                                    \
  }                                                                                               \
  void ResizeSepRowPass_##Name##_4ch(const T* srcRow, W* interRow, int32_t tapsX,                 \
                                     int32_t interiorCols, const int32_t* xIndex,                 \
                                     const W* xWeight) {                                          \
    Pass<T, 4>::Row(srcRow, interRow, tapsX, interiorCols, xIndex, xWeight, 4);                   \
  }                                                                                               \
  void ResizeSepColumnPass_##Name##_1ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width,  \
                                        const int32_t* yIndexRow, const W* yWeightRow) {          \
    Pass<T, 1>::Column(inter, dstRow, tapsY, width, yIndexRow, yWeightRow, 1);                    \
  }                                                                                               \
  void ResizeSepColumnPass_##Name##_3ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width,  \
                                        const int32_t* yIndexRow, const W* yWeightRow,            \
                                        int32_t pixelStride) {                                    \
    Pass<T, 3>::Column(inter, dstRow, tapsY, width, yIndexRow, yWeightRow,                        \
                       pixelStride == 3 ? 3 : 4);                                                 \
  }                                                                                               \
  void ResizeSepColumnPass_##Name##_4ch(const W* inter, T* dstRow, int32_t tapsY, int32_t width,  \
                                        const int32_t* yIndexRow, const W* yWeightRow) {          \
    Pass<T, 4>::Column(inter, dstRow, tapsY, width, yIndexRow, yWeightRow, 4);                    \
  }

TZ_SEP_TYPES(TZ_SEP_DEFINE_TYPE)

}  // namespace TZ_BUILD_NS
