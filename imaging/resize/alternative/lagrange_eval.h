// The Lagrange cubic's two evaluation orders and its stores, shared by the
// kernels of the six-tap table and the baseline's plain set. Included only
// by kernel sources, inside their build.
//
// - The vector order multiplies by K = 0x3EAAAAAA (one step below the f32
//   nearest 1/3) and never fuses.
// - The scalar order divides by 3; the AVX2 build fuses it.
// - Integer stores add 0.5000001 (in f32 after the vector order, in double
//   after the scalar one) and truncate, saturating by value: NaN gives 0,
//   anything beyond the sample range the end on its side.
#pragma once
#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <type_traits>

#include "frame/target.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace lagrange {

inline const float kThird = std::bit_cast<float>(0x3EAAAAAAu);  // 0.3333333134651184

template <class V>
V Splat(float v) {
  if constexpr (std::is_same_v<V, float>)
    return v;
  else
    return _mm_set1_ps(v);
}

// ---- the two evaluation orders ---------------------------------------------------

// Row value, vector order (lane by lane the same in every build).
template <class V>
inline V RowVector(V qm1, V q0, V q1, V q2, V t) {
  const V d1 = q0 - qm1;
  const V d2 = (q1 - q0) - d1;
  const V d3 = ((q2 - q1) - q1) + (q0 - d2);
  const V s = t + Splat<V>(1.0f);
  const V w2 = (t * Splat<V>(0.5f)) * s;
  const V w3 = ((t - Splat<V>(1.0f)) * Splat<V>(kThird)) * w2;
  return (qm1 + s * d1) + (w2 * d2 + w3 * d3);
}

// Row value, scalar order; the AVX2 build forms it with fused steps.
inline float RowScalar(float qm1, float q0, float q1, float q2, float t) {
  const float d1 = q0 - qm1;
  const float e = q1 - q0;
  const float d2 = e - d1;
  const float s = 1.0f + t;
  if constexpr (kHasFma) {
    const float h = t * 0.5f;
    const float w2 = arith::Fma(t, h, h);
    const float w3 = arith::Fma(w2, t, -w2) / 3.0f;
    const float a = arith::Fma(w3, d2, -qm1);
    const float b = arith::Fma(d2, w2, -a);
    const float c = q2 * w3;
    const float f = arith::Fma(w3, e, -c);
    const float g = arith::Fma(w3, q1, -b);
    const float j = arith::Fma(d1, s, -f);
    return j - g;
  } else {
    const float d3 = ((0.0f - (e + q1)) + q2) - d2;
    const float w2 = (0.5f * t) * s;
    const float w3 = ((t - 1.0f) * w2) / 3.0f;
    return ((qm1 + s * d1) + w2 * d2) + w3 * d3;
  }
}

// The column weights of one destination row, formed once per call.
struct ColWeights {
  float t, s, w2, w3Vector, w3Scalar;
  explicit ColWeights(float frac) : t(frac) {
    s = t + 1.0f;
    w2 = (t * s) * 0.5f;  // the halving is exact
    w3Vector = ((t - 1.0f) * kThird) * w2;
    if constexpr (kHasFma)
      w3Scalar = arith::Fma(w2, t, -w2) / 3.0f;
    else
      w3Scalar = ((t - 1.0f) * w2) / 3.0f;
  }
};

template <class V>
inline V ColVector(V p0, V p1, V p2, V p3, const ColWeights& w) {
  const V d1 = p1 - p0;
  const V d2 = (p2 - p1) - d1;
  const V d3 = ((p3 - p2) - p2) + (p1 - d2);
  return (p0 + d1 * Splat<V>(w.s)) + (d2 * Splat<V>(w.w2) + d3 * Splat<V>(w.w3Vector));
}

// kInnerFirst: the AVX2 f32 three-of-four pass adds d1 x s to p0 first for
// channels 1 and 2 of a pixel.
template <bool kInnerFirst = false>
inline float ColScalar(float p0, float p1, float p2, float p3, const ColWeights& w) {
  const float d1 = p1 - p0;
  const float d2 = (p2 - d1) - p1;
  const float w3 = w.w3Scalar;
  if constexpr (kHasFma) {
    const float d3 = ((p3 - d2) + p1) - (p2 + p2);
    if constexpr (kInnerFirst)
      return arith::Fma(d3, w3, arith::Fma(d2, w.w2, arith::Fma(d1, w.s, p0)));
    else
      return arith::Fma(d3, w3, arith::Fma(d1, w.s, arith::Fma(d2, w.w2, p0)));
  } else {
    const float d3 = (((p3 - d2) - p2) - p2) + p1;
    return ((d1 * w.s + w.w2 * d2) + p0) + d3 * w3;
  }
}

// ---- stores ----------------------------------------------------------------------

template <class T>
inline T StoreVector(float v) {
  if constexpr (std::is_same_v<T, float>)
    return v;
  else
    return arith::SatTrunc<T>(v + arith::kRoundBiasF);
}
template <class T>
inline T StoreScalar(float v) {
  if constexpr (std::is_same_v<T, float>)
    return v;
  else
    return arith::SatTrunc<T>(static_cast<double>(v) + arith::kRoundBias);
}

}  // namespace lagrange
}  // namespace TZ_BUILD_NS
