// Plain scalar models of the six-tap passes, one per build's stated order of
// products and sums (a fused multiply-add where a build fuses), the integer
// store rules written out from their definitions, and the ring of six as a
// list of buffers.
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "tz_fma.h"
#include "tz_test_builds.h"

namespace lzmodel {

using tztest::kAvx;
using tztest::kAvx2;

template <class T>
constexpr bool kIsFloat = std::is_floating_point_v<T>;

inline uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// Interior store: nearest, ties to even, saturated.
template <class T>
T InteriorStore(float v) {
  if constexpr (kIsFloat<T>) {
    return v;
  } else {
    const double r = std::nearbyint(double(v));
    if (r <= double(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (r >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(r);
  }
}

// Border store: trunc(d + 0.5000001); signed sums at or below 0 take
// trunc((d - 1e-7) - 0.5); clamped.
template <class T>
T BorderStore(float v) {
  if constexpr (kIsFloat<T>) {
    return v;
  } else {
    const double d = v;
    const double t =
        std::trunc(std::is_signed_v<T> && !(v > 0.0f) ? (d - 1e-7) - 0.5 : d + 0.5000001);
    if (t <= double(std::numeric_limits<T>::lowest())) return std::numeric_limits<T>::lowest();
    if (t >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return T(t);
  }
}

// One-channel row pass, column x of `width`; xW16 tells whether xW lies on
// a 16-byte boundary.
template <class T>
float RowValue1(int build, const T* s, const float* w, int32_t x, int32_t width, bool xW16) {
  float p[6];
  for (int k = 0; k < 6; ++k) p[k] = float(s[k]) * w[k];
  auto A = [&] { return ((p[0] + p[4]) + p[2]) + ((p[1] + p[5]) + p[3]); };
  auto B = [&] { return ((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5]); };
  if (kIsFloat<T> && build >= kAvx) {
    const int32_t stepped = width / 8 * 8 + (width % 8 >= 4 ? 4 : 0);
    if (x < stepped) {
      const float a = p[0] + p[1], b = p[2] + p[3], c = p[4] + p[5];
      return x % 2 == 0 ? (a + b) + c : a + (b + c);
    }
    if (build == kAvx2)
      return tztest::Fma(float(s[4]), w[4], p[0] + p[2]) +
             tztest::Fma(float(s[5]), w[5], p[1] + p[3]);
    return B();
  }
  if (x == width - 1 && width % 2 == 1) return A();
  const bool first = x % 2 == 0;
  return first == xW16 ? A() : B();
}

// Three- or four-sample row pass, one sample: taps t[0..5] of that sample.
inline float RowValueN(int build, bool f32Four, const float* t, const float* w) {
  float p[6];
  for (int k = 0; k < 6; ++k) p[k] = t[k] * w[k];
  if (f32Four && build == kAvx2) {
    const float e = tztest::Fma(t[4], w[4], tztest::Fma(t[0], w[0], p[2]));
    const float o = tztest::Fma(t[5], w[5], tztest::Fma(t[1], w[1], p[3]));
    return e + o;
  }
  if (f32Four && build == kAvx) return ((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5]);
  return ((p[0] + p[1]) + (p[2] + p[3])) + (p[4] + p[5]);
}

// Column pass, sample i of `count`: chained from +0.0, except the
// contiguous f32 pass of the AVX builds.
inline float ColumnValue(int build, bool f32Contiguous, const float* const r[6], size_t i,
                         size_t count, const float* w) {
  float p[6];
  for (int k = 0; k < 6; ++k) p[k] = r[k][i] * w[k];
  if (f32Contiguous && build >= kAvx) {
    if (build == kAvx2 && i < count / 4 * 4) {
      const float e = tztest::Fma(r[0][i], w[0], tztest::Fma(r[2][i], w[2], p[4]));
      const float o = tztest::Fma(r[1][i], w[1], tztest::Fma(r[3][i], w[3], p[5]));
      return e + o;
    }
    return ((p[0] + p[1]) + (p[2] + p[3])) + (p[4] + p[5]);
  }
  float acc = 0.0f;
  for (int k = 0; k < 6; ++k) acc = acc + p[k];
  return acc;
}

// The ring of six as the refill rule states it: per destination row, which
// source row offsets are filtered into which buffer, and the buffer order
// handed to the column pass.
struct RingStep {
  std::vector<std::pair<int64_t, int>> filtered;  // (row offset, buffer)
  int order[6];
};

inline std::vector<RingStep> RingModel(const int32_t* rowOfs, int32_t height, int32_t s,
                                       std::vector<std::pair<int64_t, int>>* initial) {
  std::vector<RingStep> steps;
  const int64_t o0 = rowOfs[0];
  for (int k = 1; k < 6; ++k) initial->push_back({o0 + int64_t(k - 3) * s, k});
  int order[6] = {0, 1, 2, 3, 4, 5};
  int64_t last = s > 0 ? o0 - 1 : o0 + 1;
  for (int32_t y = 0; y < height; ++y) {
    RingStep st;
    const int64_t o = rowOfs[y];
    if (s > 0 ? o > last : o < last) {
      for (int k = 1; k <= 6; ++k) {
        const bool reached = s > 0 ? o >= last + int64_t(k) * s : o <= last + int64_t(k) * s;
        if (k > 1 && !reached) continue;
        const int taken = order[0];
        const int slot = 6 - k;
        for (int m = 0; m < slot; ++m) order[m] = order[m + 1];
        order[slot] = taken;
        st.filtered.push_back({o + int64_t(4 - k) * s, taken});
      }
      last = o;
    }
    std::memcpy(st.order, order, sizeof(order));
    steps.push_back(st);
  }
  return steps;
}

}  // namespace lzmodel
