// Arithmetic shared by the cubic kernels of one build: explicit fused
// multiply-adds, the saturating conversions of every integer store, and
// sample loads. Included only by kernel sources, inside their build.
#pragma once
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "frame/build.h"

#ifndef TZ_BUILD
#error "cubic_arith.h belongs to kernel sources"
#endif

namespace TZ_BUILD_NS {
namespace cubic {

inline constexpr bool kFused = kBuild == tz::Build::Avx2;

// a * b + c rounded once. Only the AVX2 build's forms call these; there the
// builtins become single instructions.
inline float Fma(float a, float b, float c) { return __builtin_fmaf(a, b, c); }
inline double Fma(double a, double b, double c) { return __builtin_fma(a, b, c); }
inline __m128 Fma(__m128 a, __m128 b, __m128 c) {
#if TZ_BUILD == 4
  return _mm_fmadd_ps(a, b, c);
#else
  alignas(16) float x[4], y[4], z[4];
  _mm_store_ps(x, a);
  _mm_store_ps(y, b);
  _mm_store_ps(z, c);
  for (int i = 0; i < 4; ++i) x[i] = __builtin_fmaf(x[i], y[i], z[i]);
  return _mm_load_ps(x);
#endif
}

// The one conversion of every integer store. A sum that is NaN or lies
// beyond the int32 range saturates by its sign, NaN counting as the lower
// bound; the processor's own conversion would turn a huge positive sum into
// the lower bound as well.
inline constexpr float kTwo31f = 2147483648.0f;
inline constexpr double kTwo31 = 2147483648.0;

// Round to nearest, ties to even (the default rounding mode, which no kernel
// changes).
inline int32_t SatRoundToInt32(float v) {
  if (v >= kTwo31f) return INT32_MAX;
  return _mm_cvtss_si32(_mm_set_ss(v));  // NaN and v < -2^31 give INT32_MIN
}
inline __m128i SatRoundToInt32(__m128 v) {
  const __m128i r = _mm_cvtps_epi32(v);
  const __m128i big = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(kTwo31f)));
  // r is INT32_MIN in the big lanes, so XOR with all ones gives INT32_MAX.
  return _mm_xor_si128(r, big);
}
// Truncation toward zero, for the border stores.
inline int32_t SatTruncToInt32(double v) {
  if (v >= kTwo31) return INT32_MAX;
  return _mm_cvttsd_si32(_mm_set_sd(v));  // NaN and v <= -2^31 - 1 give INT32_MIN
}

// Four int32 to four samples, saturated to the sample range.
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
inline void StoreSat1(uint8_t* p, int32_t m) { *p = static_cast<uint8_t>(m < 0 ? 0 : m > 255 ? 255 : m); }
inline void StoreSat1(uint16_t* p, int32_t m) {
  *p = static_cast<uint16_t>(m < 0 ? 0 : m > 65535 ? 65535 : m);
}
inline void StoreSat1(int16_t* p, int32_t m) {
  *p = static_cast<int16_t>(m < -32768 ? -32768 : m > 32767 ? 32767 : m);
}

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

}  // namespace cubic
}  // namespace TZ_BUILD_NS
