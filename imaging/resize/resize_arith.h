// The resize kernels' arithmetic, written once for every family: the fused
// forms, the saturating conversions of every integer store, the rounding
// biases, and sample loads into f32 lanes. Included only by kernel sources,
// inside their build (everything lands in TZ_BUILD_NS::arith).
//
// How a kernel family uses it:
// - Fused forms. `Fma(a, b, c)` is a * b + c rounded once, for float, double
//   and 128-bit float lanes (256-bit lanes: `vec::F32<32>::Fma`). A kernel
//   calls it only where its build fuses (`if constexpr (kHasFma)`, the AVX2
//   build, where it is one instruction); a test model may call it in any
//   build to form the fused value. `MulAdd(a, b, c)` is c + a * b as the
//   build computes it: fused in the AVX2 build, rounded twice elsewhere.
//   Where the grouping differs between builds otherwise, write both forms
//   under `if constexpr (kHasFma)`; -ffp-contract=off keeps the compiler
//   from fusing anything on its own.
// - Conversions. `Sat<T>(int32)` narrows to a sample type T (uint8_t,
//   uint16_t, int16_t). `SatTrunc<T>(v)` (toward zero) and `SatRound<T>(v)`
//   (to nearest, ties to even: the processor's default mode, which no kernel
//   changes) take a float or a double to T, where T may also be int32_t.
//   NaN gives T's lower end, anything beyond T's range the end on its side.
//   A plain cast of an out-of-range float is undefined: never write one.
// - Store rules. Interior column passes store `SatRound<T>` of their f32
//   sum. Border passes and the edge blend store `RoundBiased<T>(v)`: v
//   widened to double plus `kRoundBias` and truncated, signed samples
//   symmetrically about zero; f32 samples store v unchanged.
// - Loads. `ToF32` (one sample), `Load4` / `Load3` (four or three
//   consecutive samples as f32 lanes, reading exactly those) and
//   `StoreSat4` (four int32 lanes saturated into four samples).
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "frame/target.h"

namespace TZ_BUILD_NS {
namespace arith {

// ---- rounding biases ---------------------------------------------------------

// The bias of every biased store: a hair above a half, so that a value that
// rounding left just short of a half still goes up. As a float it is
// 0.5 + 2^-23 (the f32 stores spell it 0.50000012f: the same float).
inline constexpr double kRoundBias = 0.5000001;
inline constexpr float kRoundBiasF = static_cast<float>(kRoundBias);
static_assert(kRoundBiasF == 0.5f + 1.0f / 8388608.0f);
static_assert(kRoundBiasF == 0.50000012f);
// The nudge below zero of the signed biased store's lower branch.
inline constexpr double kRoundTiny = 1e-7;

// ---- fused forms ---------------------------------------------------------------

inline float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
inline double Fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline __m128 Fma(__m128 a, __m128 b, __m128 c) {
  if constexpr (kHasFma) {
    return _mm_fmadd_ps(a, b, c);
  } else {
    // Only test models reach this: lane by lane, each rounded once.
    alignas(16) float x[4], y[4], z[4];
    _mm_store_ps(x, a);
    _mm_store_ps(y, b);
    _mm_store_ps(z, c);
    for (int i = 0; i < 4; ++i) x[i] = __builtin_fmaf(x[i], y[i], z[i]);
    return _mm_load_ps(x);
  }
}

// c + a * b: fused in the build that fuses, two roundings in the others.
template <class R>
inline R MulAdd(R a, R b, R c) {
  if constexpr (kHasFma) {
    return Fma(a, b, c);
  } else {
    const R m = a * b;
    return c + m;
  }
}
inline __m128 MulAdd(__m128 a, __m128 b, __m128 c) {
  if constexpr (kHasFma) return _mm_fmadd_ps(a, b, c);
  return _mm_add_ps(c, _mm_mul_ps(a, b));
}

// ---- saturating conversions ----------------------------------------------------

template <class T>
inline constexpr bool kIsSample =
    std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int16_t>;

// An int32 narrowed to a sample type, clamped to its range.
template <class T>
inline T Sat(int32_t v) {
  static_assert(kIsSample<T>);
  constexpr int32_t lo = std::numeric_limits<T>::min();
  constexpr int32_t hi = std::numeric_limits<T>::max();
  return static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
}

inline constexpr float kTwo31f = 2147483648.0f;
inline constexpr double kTwo31 = 2147483648.0;

// Toward zero. The float form is plain comparisons, so that the loops of
// float stores around it still vectorise; the double form lets the
// processor's conversion, which gives INT32_MIN for NaN and for anything
// beyond the range, take all but a huge positive value (the border stores
// run it per sample, and it is the cheaper of the two there).
inline int32_t SatTruncI32(float v) {
  if (v >= kTwo31f) return INT32_MAX;
  if (v >= -kTwo31f) return static_cast<int32_t>(v);
  return INT32_MIN;  // below the range, or NaN
}
inline int32_t SatTruncI32(double v) {
  if (v >= kTwo31) return INT32_MAX;
  return _mm_cvttsd_si32(_mm_set_sd(v));
}
// To nearest, ties to even. The processor's conversion gives INT32_MIN for
// NaN and for anything beyond the range, also a huge positive value: that
// one is caught first.
inline int32_t SatRoundI32(float v) {
  if (v >= kTwo31f) return INT32_MAX;
  return _mm_cvtss_si32(_mm_set_ss(v));
}
inline int32_t SatRoundI32(double v) {
  if (v >= kTwo31 - 0.5) return INT32_MAX;
  return _mm_cvtsd_si32(_mm_set_sd(v));
}

template <class T, class F>
inline T SatTrunc(F v) {
  static_assert(std::is_floating_point_v<F>);
  if constexpr (std::is_same_v<T, int32_t>)
    return SatTruncI32(v);
  else
    return Sat<T>(SatTruncI32(v));
}
template <class T, class F>
inline T SatRound(F v) {
  static_assert(std::is_floating_point_v<F>);
  if constexpr (std::is_same_v<T, int32_t>)
    return SatRoundI32(v);
  else
    return Sat<T>(SatRoundI32(v));
}

// The biased store of border passes: v in double plus kRoundBias, truncated;
// signed samples round half away from zero, zero, negative zero and NaN
// taking the lower branch. f32 samples keep v.
template <class T>
inline T RoundBiased(float v) {
  if constexpr (std::is_same_v<T, float>) {
    return v;
  } else if constexpr (std::is_signed_v<T>) {
    const double d = v;
    return SatTrunc<T>(v > 0.0f ? d + kRoundBias : (d - kRoundTiny) - 0.5);
  } else {
    return SatTrunc<T>(static_cast<double>(v) + kRoundBias);
  }
}

// Four lanes rounded to nearest (ties to even) and saturated to int32.
inline __m128i SatRoundI32(__m128 v) {
  const __m128i r = _mm_cvtps_epi32(v);
  const __m128i big = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(kTwo31f)));
  // r is INT32_MIN in the big lanes, so XOR with all ones gives INT32_MAX.
  return _mm_xor_si128(r, big);
}

// Four int32 lanes to four samples, saturated to the sample range.
inline void StoreSat4(uint8_t* p, __m128i m) {
  const __m128i b = _mm_packus_epi16(_mm_packs_epi32(m, m), _mm_setzero_si128());
  const int32_t v = _mm_cvtsi128_si32(b);
  std::memcpy(p, &v, 4);
}
inline void StoreSat4(int16_t* p, __m128i m) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(m, m));
}
inline void StoreSat4(uint16_t* p, __m128i m) {
  // Negative values to 0 first, then into the signed range and back, so
  // every int32 saturates by its sign.
  m = _mm_and_si128(m, _mm_cmpgt_epi32(m, _mm_setzero_si128()));
  const __m128i bias = _mm_set1_epi32(32768);
  const __m128i s = _mm_packs_epi32(_mm_sub_epi32(m, bias), _mm_sub_epi32(m, bias));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_add_epi16(s, _mm_set1_epi16(-32768)));
}

// ---- sample loads --------------------------------------------------------------

// Samples to f32, exactly.
inline float ToF32(uint8_t v) { return static_cast<float>(v); }
inline float ToF32(uint16_t v) { return static_cast<float>(v); }
inline float ToF32(int16_t v) { return static_cast<float>(v); }
inline float ToF32(float v) { return v; }

// Four consecutive samples as f32 lanes; reads exactly those four.
inline __m128 Load4(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  const __m128i z = _mm_setzero_si128();
  const __m128i b = _mm_cvtsi32_si128(v);
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(b, z), z));
}
inline __m128 Load4(const uint16_t* p) {
  const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(w, _mm_setzero_si128()));
}
inline __m128 Load4(const int16_t* p) {
  const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(w, w), 16));
}
inline __m128 Load4(const float* p) { return _mm_loadu_ps(p); }
// Three samples (lane 3 zero); reads nothing past the third.
template <class T>
inline __m128 Load3(const T* p) {
  return _mm_setr_ps(ToF32(p[0]), ToF32(p[1]), ToF32(p[2]), 0.0f);
}

}  // namespace arith
}  // namespace TZ_BUILD_NS
