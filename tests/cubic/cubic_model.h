// Plain scalar models of the cubic passes, one per build's stated order of
// products and sums (a fused multiply-add where the AVX2 build fuses), and the integer
// store rules written out from their definitions.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "tz_fma.h"
#include "tz_test_builds.h"

namespace cubicmodel {

using tztest::kAvx;
using tztest::kAvx2;

template <class T>
constexpr bool kIsFloat = std::is_floating_point_v<T>;

template <class T>
double Lo() {
  return double(std::numeric_limits<T>::lowest());
}
template <class T>
double Hi() {
  return double(std::numeric_limits<T>::max());
}

// Interior store: nearest, ties to even, saturated; NaN counts as the lower
// bound, sums beyond int32 saturate by sign.
template <class T>
T InteriorStore(float v) {
  if constexpr (kIsFloat<T>) {
    return T(v);
  } else {
    if (std::isnan(v)) return std::numeric_limits<T>::lowest();
    const double r = std::nearbyint(double(v));
    if (r <= Lo<T>()) return std::numeric_limits<T>::lowest();
    if (r >= Hi<T>()) return std::numeric_limits<T>::max();
    return T(r);
  }
}

// Border store: trunc(d + 0.5000001), signed sums at or below 0 take
// trunc((d - 1e-7) - 0.5); clamped; NaN the lower bound.
template <class T>
T BorderStore(float v) {
  if constexpr (kIsFloat<T>) {
    return v;
  } else {
    const double d = v;
    double t;
    if (std::is_signed_v<T> && !(v > 0.0f))
      t = (d - 1e-7) - 0.5;
    else
      t = d + 0.5000001;
    if (std::isnan(t)) return std::numeric_limits<T>::lowest();
    t = std::trunc(t);
    if (t <= Lo<T>()) return std::numeric_limits<T>::lowest();
    if (t >= Hi<T>()) return std::numeric_limits<T>::max();
    return T(t);
  }
}

template <class T>
inline auto AsRing(T v) {
  if constexpr (std::is_same_v<T, double>)
    return v;
  else
    return float(v);
}

}  // namespace cubicmodel
