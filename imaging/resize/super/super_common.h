// What every super-sampling kernel of one build shares: the coverage walk,
// the grouping of long f32 run sums, the conversion of a sum to a sample and
// the elementwise row loops. Included by the kernel sources only, inside
// their build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "frame/target.h"
#include "resize/resize_arith.h"
#include "resize/resize_vec.h"

namespace TZ_BUILD_NS {
namespace super {

// A share of a row or column of 1e-7 or less is left out of a sum; a first
// share of the footprint counts from 1e-10 on.
inline constexpr double kCoverEpsilon = 1e-7;
inline constexpr double kStartEpsilon = 1e-10;

// Floor of a double as a count, saturated to int32 (a span beyond it is
// longer than any image); a NaN counts as the lower end.
inline int64_t FloorCount(double v) { return arith::SatTrunc<int32_t>(__builtin_floor(v)); }

// One destination row's (or column's) span of footprint slots. Positions
// count slots from the footprint's first one. The span's first slot is a
// partial one (the very first span's first share, or the slot it shares with
// the span before), then come `whole` whole slots, then the last slot.
struct Span {
  int64_t start;       // position of the first slot
  int64_t wholeBegin;  // position of the first whole slot
  int64_t whole;
  int64_t last;  // position of the last slot: wholeBegin + whole
  double first;  // share of the first slot, when addFirst
  double rem;    // share of the last slot, when addLast
  bool addFirst;
  bool addLast;
};

// The walk along one axis: spans one after another, each carrying the share
// of its last slot into the next one's first.
class CoverWalk {
 public:
  CoverWalk(double ratio, double firstCover) : ratio_(ratio), firstCover_(firstCover) {}

  Span Next() {
    Span s{};
    s.start = pos_;
    if (!started_) {
      started_ = true;
      if (firstCover_ > kStartEpsilon) {
        // The very first share always counts.
        const double t = ratio_ - firstCover_;
        const int64_t w = FloorCount(t + kCoverEpsilon);
        s.first = firstCover_;
        s.addFirst = true;
        s.whole = w;
        rem_ = t - static_cast<double>(w);
        s.wholeBegin = pos_ + 1;
      } else {
        // On a slot boundary: the floor of the ratio, without the tolerance.
        const int64_t w = FloorCount(ratio_);
        s.whole = w;
        rem_ = ratio_ - static_cast<double>(w);
        s.wholeBegin = pos_;
      }
    } else {
      const double f = 1.0 - rem_;
      const double t = ratio_ - f;
      const int64_t w = FloorCount(t + kCoverEpsilon);
      s.first = f;
      s.addFirst = f > kCoverEpsilon;
      s.whole = w;
      rem_ = t - static_cast<double>(w);
      s.wholeBegin = pos_ + 1;
    }
    s.last = s.wholeBegin + s.whole;
    s.rem = rem_;
    s.addLast = rem_ > kCoverEpsilon;
    pos_ = s.last;
    return s;
  }

 private:
  double ratio_, firstCover_;
  double rem_ = 0.0;
  int64_t pos_ = 0;
  bool started_ = false;
};

// One past the last slot that `count` spans of the walk read.
inline int64_t SlotsRead(double ratio, double firstCover, int64_t count) {
  CoverWalk walk(ratio, firstCover);
  int64_t end = 0;
  for (int64_t k = 0; k < count; ++k) {
    const Span s = walk.Next();
    int64_t e = s.addFirst ? s.start + 1 : 0;
    if (s.whole > 0 && s.wholeBegin + s.whole > e) e = s.wholeBegin + s.whole;
    if (s.addLast && s.last + 1 > e) e = s.last + 1;
    if (e > end) end = e;
  }
  return end;
}

// The real row or column that footprint position p reads: positions before
// the image read the first real one, those after it the last.
inline int64_t ClampIndex(int64_t p, int64_t before, int64_t realCount) {
  const int64_t i = p - before;
  if (i < 0) return 0;
  if (i > realCount - 1) return realCount - 1;
  return i;
}

// ---- Elementwise row loops of the fractional kernels ------------------------
// w[i] = 0 + s[i] (the first row of a sum), w[i] = w[i] + s[i], and the
// partial forms w[i] = r32(s[i] * c) + w[i]: the product in f64, rounded once.
// Four values a step; every value gets the same operations in any grouping.
using F4 = vec::F32<16>;

inline __m128 PartialProducts(__m128 s, __m128d c) {
  const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(s), c);
  const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(s, s)), c);
  return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}

// kAdd false starts a sum (from +0), true adds to it.
template <bool kAdd, class T>
inline void RowSum(float* w, const T* s, int64_t n) {
  int64_t i = 0;
  for (; i + 4 <= n; i += 4)
    F4::Store(w + i, F4::Add(kAdd ? F4::Load(w + i) : F4::Zero(), arith::Load4(s + i)));
  for (; i < n; ++i) w[i] = (kAdd ? w[i] : 0.0f) + arith::ToF32(s[i]);
}
template <bool kAdd, class T>
inline void RowSumPartial(float* w, const T* s, int64_t n, double c) {
  int64_t i = 0;
  const __m128d cv = _mm_set1_pd(c);
  for (; i + 4 <= n; i += 4)
    F4::Store(w + i, F4::Add(PartialProducts(arith::Load4(s + i), cv),
                             kAdd ? F4::Load(w + i) : F4::Zero()));
  for (; i < n; ++i)
    w[i] = static_cast<float>(static_cast<double>(s[i]) * c) + (kAdd ? w[i] : 0.0f);
}

// Eight samples widened to two vectors of four 32-bit integers: zero
// extension for the unsigned types, sign extension for int16.
using I4 = vec::I<16>;
inline void Widen8(const uint8_t* p, __m128i* lo, __m128i* hi) {
  const __m128i w = I4::UnpackLo8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), I4::Zero());
  *lo = I4::UnpackLo16(w, I4::Zero());
  *hi = I4::UnpackHi16(w, I4::Zero());
}
inline void Widen8(const uint16_t* p, __m128i* lo, __m128i* hi) {
  const __m128i w = I4::Load(p);
  *lo = I4::UnpackLo16(w, I4::Zero());
  *hi = I4::UnpackHi16(w, I4::Zero());
}
inline void Widen8(const int16_t* p, __m128i* lo, __m128i* hi) {
  const __m128i w = I4::Load(p);
  const __m128i sign = I4::Srai16(w, 15);
  *lo = I4::UnpackLo16(w, sign);
  *hi = I4::UnpackHi16(w, sign);
}

// ---- Long f32 run sums ------------------------------------------------------
// A run of consecutive row values added to a running sum s. Short runs go one
// by one, left to right. Long ones start with the values before the next
// vector boundary of their position in the work row (so the grouping follows
// the row's address), then lane partials, combined pairwise:
//   128-bit builds: runs of 32 or more; eight 4-lane partials over blocks of
//     32, then one 4-lane sum over groups of 4;
//   AVX: runs of 16 or more; two 8-lane partials over the halves of blocks
//     of 16;
//   AVX2: runs of 64 or more; two 8-lane partials over the even and odd
//     8-column blocks of every 64, then one 8-lane sum over groups of 8.
// Src gives At(i), the value at run index i, and Lanes<V>(i), the vector of
// the values from i on.
inline constexpr bool kWideRuns = kBuild == tz::Build::Avx || kBuild == tz::Build::Avx2;
inline constexpr int64_t kRunLimit = kBuild == tz::Build::Avx2  ? 64
                                     : kBuild == tz::Build::Avx ? 16
                                                                : 32;
inline constexpr uintptr_t kRunBoundary = kWideRuns ? 32 : 16;

// Lanes combined pairwise: (0 + 2) + (1 + 3), and for eight lanes first
// lane k + lane k + 4.
inline float Combine4(__m128 v) {
  alignas(16) float l[4];
  _mm_store_ps(l, v);
  return (l[0] + l[2]) + (l[1] + l[3]);
}
template <class F8>
inline float Combine8(typename F8::V c) {
  alignas(32) float l[8];
  F8::Store(l, c);
  const float d[4] = {l[0] + l[4], l[1] + l[5], l[2] + l[6], l[3] + l[7]};
  return (d[0] + d[2]) + (d[1] + d[3]);
}
// A vector whose lane 0 holds s, the others +0.
inline __m128 FirstLane4(float s) { return _mm_set_ss(s); }

template <class Src>
inline float RunSum(float s, const Src& v, int64_t n, uintptr_t address) {
  int64_t i = 0;
  if (n < kRunLimit) {
    for (; i < n; ++i) s += v.At(i);
    return s;
  }
  int64_t head = static_cast<int64_t>(((kRunBoundary - address % kRunBoundary) % kRunBoundary) / 4);
  if (head > n) head = n;
  for (; i < head; ++i) s += v.At(i);
  if (n - i < kRunLimit) {
    for (; i < n; ++i) s += v.At(i);
    return s;
  }
  if constexpr (!kWideRuns) {
    using F = vec::F32<16>;
    F::V p[8];
    p[0] = FirstLane4(s);
    for (int j = 1; j < 8; ++j) p[j] = F::Zero();
    for (; i + 32 <= n; i += 32)
      for (int j = 0; j < 8; ++j) p[j] = F::Add(p[j], v.template Lanes<F>(i + 4 * j));
    s = Combine4(F::Add(F::Add(F::Add(p[0], p[1]), F::Add(p[2], p[3])),
                        F::Add(F::Add(p[4], p[5]), F::Add(p[6], p[7]))));
    if (n - i >= 4) {
      F::V e = FirstLane4(s);
      for (; i + 4 <= n; i += 4) e = F::Add(e, v.template Lanes<F>(i));
      s = Combine4(e);
    }
  } else {
    using F = vec::F32<32>;
    F::V a = _mm256_castps128_ps256(FirstLane4(s));
    a = _mm256_insertf128_ps(a, _mm_setzero_ps(), 1);
    F::V b = F::Zero();
    if constexpr (kBuild == tz::Build::Avx) {
      for (; i + 16 <= n; i += 16) {
        a = F::Add(a, v.template Lanes<F>(i));
        b = F::Add(b, v.template Lanes<F>(i + 8));
      }
      s = Combine8<F>(F::Add(a, b));
    } else {
      for (; i + 64 <= n; i += 64)
        for (int k = 0; k < 8; k += 2) {
          a = F::Add(a, v.template Lanes<F>(i + 8 * k));
          b = F::Add(b, v.template Lanes<F>(i + 8 * k + 8));
        }
      s = Combine8<F>(F::Add(a, b));
      if (n - i >= 8) {
        F::V e = _mm256_insertf128_ps(_mm256_castps128_ps256(FirstLane4(s)), _mm_setzero_ps(), 1);
        for (; i + 8 <= n; i += 8) e = F::Add(e, v.template Lanes<F>(i));
        s = Combine8<F>(e);
      }
    }
  }
  for (; i < n; ++i) s += v.At(i);
  return s;
}

// Consecutive values in memory.
struct ContiguousRun {
  const float* p;
  float At(int64_t i) const { return p[i]; }
  template <class F>
  typename F::V Lanes(int64_t i) const {
    return F::Load(p + i);
  }
};

// Values through an accessor of run index i (edge columns read again).
template <class Get>
struct IndexedRun {
  Get get;
  float At(int64_t i) const { return get(i); }
  template <class F>
  typename F::V Lanes(int64_t i) const {
    alignas(32) float l[F::kLanes];
    for (int k = 0; k < F::kLanes; ++k) l[k] = get(i + k);
    return F::Load(l);
  }
};
template <class Get>
IndexedRun<Get> MakeIndexedRun(Get get) {
  return IndexedRun<Get>{get};
}

// ---- Whole runs of three- and four-channel pixels --------------------------
// One channel's values v(0) .. v(n - 1) of a run of whole pixels added to s,
// in the build's grouping (channels: 3 or 4; three-channel pixels take
// longer blocks before their lanes start):
//   baseline, SSSE3: two sums, the odd and the even pixels alternately, then
//     s + t and an odd last pixel;
//   SSE4.1: four lanes from 4 (four channels) or 8 (three) pixels on, over
//     whole blocks of that length, combined (0 + 2) + (1 + 3);
//   AVX: eight lanes from 8 (four channels) or 16 (three) pixels on,
//     combined ((0 + 4) + (2 + 6)) + ((1 + 5) + (3 + 7));
//   AVX2: as AVX for four channels; three-channel runs of 16 or more take
//     two sets of eight lanes over the halves of blocks of 16, and what
//     remains (4 or more) one set of four lanes.
template <int kChannels, class Get>
inline float PixelRunSum(float s, const Get& v, int64_t n) {
  int64_t i = 0;
  if constexpr (kBuild == tz::Build::Base || kBuild == tz::Build::Ssse3) {
    float t = 0.0f;
    for (; i + 2 <= n; i += 2) {
      s += v(i);
      t += v(i + 1);
    }
    s += t;
    if (i < n) s += v(i);
    return s;
  } else if constexpr (kBuild == tz::Build::Sse41) {
    constexpr int64_t block = kChannels == 4 ? 4 : 8;
    if (n >= block) {
      float l[4] = {s, 0.0f, 0.0f, 0.0f};
      const int64_t end = n / block * block;
      for (; i < end; ++i) l[i % 4] += v(i);
      s = (l[0] + l[2]) + (l[1] + l[3]);
    }
  } else if constexpr (kBuild == tz::Build::Avx || kChannels == 4) {
    constexpr int64_t block = kChannels == 4 ? 8 : 16;
    if (n >= block) {
      float l[8] = {s, 0, 0, 0, 0, 0, 0, 0};
      const int64_t end = n / block * block;
      for (; i < end; ++i) l[i % 8] += v(i);
      s = ((l[0] + l[4]) + (l[2] + l[6])) + ((l[1] + l[5]) + (l[3] + l[7]));
    }
  } else {
    if (n >= 16) {
      float x[8] = {s, 0, 0, 0, 0, 0, 0, 0}, y[8] = {};
      const int64_t end = n / 16 * 16;
      for (; i < end; i += 16)
        for (int l = 0; l < 8; ++l) {
          x[l] += v(i + l);
          y[l] += v(i + 8 + l);
        }
      float z[8];
      for (int l = 0; l < 8; ++l) z[l] = x[l] + y[l];
      s = ((z[0] + z[4]) + (z[2] + z[6])) + ((z[1] + z[5]) + (z[3] + z[7]));
    }
    if (n - i >= 4) {
      float l[4] = {s, 0.0f, 0.0f, 0.0f};
      const int64_t first = i, end = i + (n - i) / 4 * 4;
      for (; i < end; ++i) l[(i - first) % 4] += v(i);
      s = (l[0] + l[2]) + (l[1] + l[3]);
    }
  }
  for (; i < n; ++i) s += v(i);
  return s;
}

// ---- Output -----------------------------------------------------------------
// An averaged value v = sum * norm as the sample. Integers round half up
// (unsigned) or half away from zero (signed) and saturate to the sample's
// range: f32 drift in very long sums, or a norm above the footprint's
// reciprocal, can carry v past it, and the stored value must not wrap. A NaN
// stores the range's lower end. Float samples take v rounded once to f32.
// The AVX2 build forms sum * norm + 0.5 of the unsigned types in one fused
// rounding; every other build and type rounds the product, then the sum.
template <class T>
inline T OutputSample(double sum, double norm) {
  if constexpr (std::is_same_v<T, float>) {
    return static_cast<float>(sum * norm);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    const double v = sum * norm;
    return arith::SatTrunc<T>(v > 0.0 ? v + 0.5 : v - 0.5);
  } else if constexpr (kHasFma) {
    return arith::SatTrunc<T>(arith::Fma(sum, norm, 0.5));  // fused: one rounding
  } else {
    const double v = sum * norm;
    return arith::SatTrunc<T>(v + 0.5);
  }
}

// The four channel sums of one pixel (channels 0, 1 in lo, 2, 3 in hi) as
// samples, each exactly as OutputSample forms it: the same products, biases
// and roundings lane by lane, clamped into int32 before the truncation so the
// saturation matches (a NaN to the lower end).
template <class T>
inline void OutputPixel4(__m128d lo, __m128d hi, double norm, T* out) {
  const __m128d n = _mm_set1_pd(norm);
  __m128d v[2] = {lo, hi};
  for (auto& h : v) {
    if constexpr (std::is_same_v<T, float>) {
      h = _mm_mul_pd(h, n);
    } else if constexpr (std::is_same_v<T, int16_t>) {
      const __m128d p = _mm_mul_pd(h, n);
      const __m128d positive = _mm_cmpgt_pd(p, _mm_setzero_pd());
      h = _mm_add_pd(p, _mm_or_pd(_mm_and_pd(positive, _mm_set1_pd(0.5)),
                                  _mm_andnot_pd(positive, _mm_set1_pd(-0.5))));
    } else if constexpr (kHasFma) {
      h = _mm_fmadd_pd(h, n, _mm_set1_pd(0.5));  // fused: one rounding
    } else {
      h = _mm_add_pd(_mm_mul_pd(h, n), _mm_set1_pd(0.5));
    }
  }
  if constexpr (std::is_same_v<T, float>) {
    _mm_storeu_ps(out, _mm_movelh_ps(_mm_cvtpd_ps(v[0]), _mm_cvtpd_ps(v[1])));
  } else {
    const __m128d low = _mm_set1_pd(-2147483648.0), high = _mm_set1_pd(2147483647.0);
    const __m128i a = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v[0], low), high));
    const __m128i b = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v[1], low), high));
    arith::StoreSat4(out, _mm_unpacklo_epi64(a, b));
  }
}
template <class T>
inline void OutputPixel4Of(__m128 sum, double norm, T* out) {
  OutputPixel4<T>(_mm_cvtps_pd(sum), _mm_cvtps_pd(_mm_movehl_ps(sum, sum)), norm, out);
}

// PixelRunSum for the four channels of a pixel at once, a lane per channel:
// each channel's additions are those of PixelRunSum<4>, in the same order.
inline __m128 PixelRunSum4(__m128 s, const float* v, int64_t n) {
  using F = vec::F32<16>;
  int64_t i = 0;
  auto at = [&](int64_t k) { return F::Load(v + 4 * k); };
  if constexpr (kBuild == tz::Build::Base || kBuild == tz::Build::Ssse3) {
    __m128 t = F::Zero();
    for (; i + 2 <= n; i += 2) {
      s = F::Add(s, at(i));
      t = F::Add(t, at(i + 1));
    }
    s = F::Add(s, t);
    if (i < n) s = F::Add(s, at(i));
    return s;
  } else if constexpr (kBuild == tz::Build::Sse41) {
    if (n >= 4) {
      __m128 l[4] = {s, F::Zero(), F::Zero(), F::Zero()};
      const int64_t end = n / 4 * 4;
      for (; i < end; ++i) l[i % 4] = F::Add(l[i % 4], at(i));
      s = F::Add(F::Add(l[0], l[2]), F::Add(l[1], l[3]));
    }
  } else {
    if (n >= 8) {
      __m128 l[8] = {s};
      for (int k = 1; k < 8; ++k) l[k] = F::Zero();
      const int64_t end = n / 8 * 8;
      for (; i < end; ++i) l[i % 8] = F::Add(l[i % 8], at(i));
      s = F::Add(F::Add(F::Add(l[0], l[4]), F::Add(l[2], l[6])),
                 F::Add(F::Add(l[1], l[5]), F::Add(l[3], l[7])));
    }
  }
  for (; i < n; ++i) s = F::Add(s, at(i));
  return s;
}

template <class T>
inline T* RowAt(T* base, int64_t row, int32_t step) {
  return reinterpret_cast<T*>(
      reinterpret_cast<std::conditional_t<std::is_const_v<T>, const uint8_t*, uint8_t*>>(base) +
      static_cast<ptrdiff_t>(row) * step);
}

}  // namespace super
}  // namespace TZ_BUILD_NS
