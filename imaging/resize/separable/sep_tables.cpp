// The separable path's tap tables. For every destination column (then row)
// the source positions that the mode's kernel reaches, clamped into the
// image and pre-multiplied for interleaved samples, with weights divided by
// their sum; and the counts of destinations whose taps pass an image edge.
//
// All kernel arithmetic is scalar double, one tap at a time, each operation
// rounded on its own; the AVX2 build fuses the cubic pieces and the last-tap
// bound, which can move a weight by a unit in its last place and add or drop
// a tap of (nearly) zero weight.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "frame/target.h"
#include "resize/resize_arith.h"
#include "resize/separable/separable.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;
inline constexpr bool kFused = kHasFma;

// The nearest doubles of the kernels' fractions.
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kFourThirds = 4.0 / 3.0;
constexpr double kMinusSixth = -1.0 / 6.0;
constexpr double kFiveSixths = 5.0 / 6.0;
constexpr double kMinus23Sixtieths = -23.0 / 60.0;
constexpr double k28Fifteenths = 28.0 / 15.0;
constexpr double kElevenSixths = 11.0 / 6.0;
constexpr double kPi = 3.141592653589793;

// Each kernel takes t >= 0; the pieces are chosen by 1 > t, then the
// support, so t = 1 takes the outer piece and the support itself gives 0.
struct Triangle {
  static double K(double t) { return 1.0 > t ? 1.0 - t : 0.0; }
};

struct BSpline {
  static double K(double t) {
    if (1.0 > t) {
      if constexpr (kFused) return Fma(Fma(0.5, t, -1.0), t * t, kTwoThirds);
      return (0.5 * t * t - t) * t + kTwoThirds;
    }
    if (2.0 > t) {
      if constexpr (kFused)
        return Fma(Fma(Fma(kMinusSixth, t, 1.0), t, -1.0), t, -(t - kFourThirds));
      return (kMinusSixth * t * t + t) * t + ((kFourThirds - t) - t);
    }
    return 0.0;
  }
};

struct MitchellNetravali {
  static double K(double t) {
    if (1.0 > t) {
      if constexpr (kFused) return Fma(Fma(0.95, t, -1.7), t * t, kFiveSixths);
      return (0.95 * t - 1.7) * t * t + kFiveSixths;
    }
    if (2.0 > t) {
      if constexpr (kFused)
        return Fma(Fma(Fma(kMinus23Sixtieths, t, 2.0), t, -3.4), t, k28Fifteenths);
      return ((kMinus23Sixtieths * t + 2.0) * t - 3.4) * t + k28Fifteenths;
    }
    return 0.0;
  }
};

struct CatmullRom {
  static double K(double t) {
    if (1.0 > t) {
      if constexpr (kFused) return Fma(t * t, Fma(1.5, t, -2.5), 1.0);
      return (1.5 * t - 2.5) * t * t + 1.0;
    }
    if (2.0 > t) {
      if constexpr (kFused) return Fma(Fma(Fma(-0.5, t, 2.5), t, -4.0), t, 2.0);
      return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    }
    return 0.0;
  }
};

struct Lagrange {
  static double K(double t) {
    if (1.0 > t) {
      if constexpr (kFused) return Fma(t, Fma(0.5, Fma(t, t, -1.0), -t), 1.0);
      return ((0.5 * t * t - t) - 0.5) * t + 1.0;
    }
    if (2.0 > t) {
      if constexpr (kFused) return Fma(t, Fma(t, Fma(kMinusSixth, t, 1.0), -kElevenSixths), 1.0);
      return ((kMinusSixth * t * t + t) - kElevenSixths) * t + 1.0;
    }
    return 0.0;
  }
};

// sinc(t) sinc(t / 3), the same in every build.
struct Lanczos {
  static double K(double t) {
    if (!(3.0 > t)) return 0.0;
    const double x = kPi * t;
    const double a = x == 0.0 ? 1.0 : std::sin(x) / x;
    const double u = (t / 3.0) * kPi;
    const double b = u == 0.0 ? 1.0 : std::sin(u) / u;
    return a * b;
  }
};

// Truncation toward zero, then one step away from zero when v was not
// whole: the ceiling for positive v, the floor for negative v.
inline int32_t TruncAway(double v) {
  const int32_t n = arith::SatTrunc<int32_t>(v);
  if (static_cast<double>(n) == v) return n;
  return v > 0.0 ? n + 1 : n - 1;
}

// The source positions destination dst's taps name: `count` from `first`,
// with c its centre on the source grid.
struct TapSpan {
  double c;
  int32_t first, count;
};
inline TapSpan SpanOf(int32_t dst, double ratio, double offset, double radius, int32_t taps) {
  const double lowBound = offset - radius;
  const double highBound = radius + offset;
  const double d = static_cast<double>(dst);
  const double A = (d + 0.5) * ratio;
  const double c = A + offset;
  int32_t first = TruncAway(lowBound + A);
  int32_t last = arith::SatTrunc<int32_t>(A + highBound);
  int32_t count = 0;
  if (first <= last) {
    // The fused bound sets how many taps are written; the test above
    // keeps the separately rounded sum.
    if constexpr (kFused) last = arith::SatTrunc<int32_t>(Fma(d + 0.5, ratio, highBound));
    count = last - first + 1;
  }
  // Rounding can let the range hold a position more than the stride
  // (the whole support before the image, or a bound that falls just past
  // an integer): the end furthest from the centre carries (nearly) zero
  // weight and is left out, so a destination never writes past its taps.
  while (count > taps) {
    if (c - static_cast<double>(first) > static_cast<double>(first + count - 1) - c) ++first;
    --count;
  }
  return {c, first, count};
}

// One axis: destinations first .. first + n - 1 of the absolute destination
// grid, taps entries each. Weights are stored as W; the normalising divisor
// is the double sum of the unrounded kernel values.
template <typename W, typename Kernel>
void AxisPass(double ratio, double offset, int32_t firstDst, int32_t n, int32_t size,
              int32_t indexScale, int32_t taps, double radius, double scale, int32_t* index,
              W* weight, int32_t* lowCount, int32_t* highCount) {
  const bool reduce = ratio > 1.0;
  for (int32_t j = 0; j < n; ++j) {
    const auto [c, first, count] = SpanOf(firstDst + j, ratio, offset, radius, taps);
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t k = first + i;
      const int32_t clamped = k < 0 ? 0 : k > size - 1 ? size - 1 : k;
      index[i] = clamped * indexScale;
      const double dist = c - static_cast<double>(k);
      double w;
      if (reduce) {
        w = Kernel::K(std::fabs(dist * scale)) * scale;
      } else {
        w = Kernel::K(std::fabs(dist));
      }
      weight[i] = static_cast<W>(w);
      sum += w;
    }
    // Each weight is divided on its own (the stored value by the double
    // sum), so no grouping of the divisions changes a result.
    for (int32_t i = 0; i < count; ++i)
      weight[i] = static_cast<W>(static_cast<double>(weight[i]) / sum);
    if (first < 0) ++*lowCount;
    if (first > size - taps) ++*highCount;
    index += taps;
    weight += taps;
  }
}

template <typename W, typename Kernel>
void BuildTables(TZ_SEP_TABLE_ARGS(W)) {
  // Planes keep plain positions; interleaved images step by pixelStride on
  // both axes, so a y entry times the width addresses its filtered row.
  const int32_t indexScale = planar == 1 ? 1 : pixelStride;
  AxisPass<W, Kernel>(xRatio, xOffset, dstX, dstWidth, srcWidth, indexScale, tapsX, radiusX,
                      kernelScaleX, xIndex, xWeight, leftCols, rightCols);
  AxisPass<W, Kernel>(yRatio, yOffset, dstY, dstHeight, srcHeight, indexScale, tapsY, radiusY,
                      kernelScaleY, yIndex, yWeight, topRows, bottomRows);
}

#define TZ_SEP_TABLE_PASS_ON                                                                   \
  xRatio, yRatio, xOffset, yOffset, dstX, dstY, dstWidth, dstHeight, srcWidth, srcHeight,      \
      pixelStride, planar, tapsX, tapsY, radiusX, radiusY, kernelScaleX, kernelScaleY, xIndex, \
      yIndex, xWeight, yWeight, leftCols, rightCols, topRows, bottomRows

}  // namespace

void ResizeSepTapRange(double ratio, double offset, int32_t firstDst, int32_t n, int32_t size,
                       int32_t taps, double radius, int32_t* lo, int32_t* hi) {
  int64_t low = INT64_MAX, high = -1;
  const int64_t top = static_cast<int64_t>(size) - 1;
  for (int32_t j = 0; j < n; ++j) {
    const TapSpan s = SpanOf(firstDst + j, ratio, offset, radius, taps);
    // The taps, and the window of taps consecutive positions from the
    // first that a row away from the edges is read through.
    const int64_t a = std::clamp<int64_t>(s.first, 0, top);
    const int64_t b = std::clamp<int64_t>(static_cast<int64_t>(s.first) + taps - 1, 0, top);
    low = std::min(low, a);
    high = std::max(high, b);
  }
  if (low > high) low = high = 0;
  *lo = static_cast<int32_t>(low);
  *hi = static_cast<int32_t>(high);
}

void ResizeSepTablesLagrange_F32(TZ_SEP_TABLE_ARGS(float)) {
  BuildTables<float, Lagrange>(TZ_SEP_TABLE_PASS_ON);
}
void ResizeSepTablesCatmullRom_F32(TZ_SEP_TABLE_ARGS(float)) {
  BuildTables<float, CatmullRom>(TZ_SEP_TABLE_PASS_ON);
}
void ResizeSepTablesLanczos_F32(TZ_SEP_TABLE_ARGS(float)) {
  BuildTables<float, Lanczos>(TZ_SEP_TABLE_PASS_ON);
}
void ResizeSepTablesLagrange_F64(TZ_SEP_TABLE_ARGS(double)) {
  BuildTables<double, Lagrange>(TZ_SEP_TABLE_PASS_ON);
}
void ResizeSepTablesCatmullRom_F64(TZ_SEP_TABLE_ARGS(double)) {
  BuildTables<double, CatmullRom>(TZ_SEP_TABLE_PASS_ON);
}
void ResizeSepTablesLanczos_F64(TZ_SEP_TABLE_ARGS(double)) {
  BuildTables<double, Lanczos>(TZ_SEP_TABLE_PASS_ON);
}

void ResizeSepTables_F32(TZ_SEP_TABLE_MODE_ARGS(float)) {
  switch (mode) {
    case 2:
      return BuildTables<float, Triangle>(TZ_SEP_TABLE_PASS_ON);
    case 5:
      return BuildTables<float, BSpline>(TZ_SEP_TABLE_PASS_ON);
    case 7:
      return BuildTables<float, MitchellNetravali>(TZ_SEP_TABLE_PASS_ON);
    case 4:
      return ResizeSepTablesLagrange_F32(TZ_SEP_TABLE_PASS_ON);
    case 6:
      return ResizeSepTablesCatmullRom_F32(TZ_SEP_TABLE_PASS_ON);
    case 16:
      return ResizeSepTablesLanczos_F32(TZ_SEP_TABLE_PASS_ON);
    default:
      return;
  }
}

void ResizeSepTables_F64(TZ_SEP_TABLE_MODE_ARGS(double)) {
  switch (mode) {
    case 2:
      return BuildTables<double, Triangle>(TZ_SEP_TABLE_PASS_ON);
    case 5:
      return BuildTables<double, BSpline>(TZ_SEP_TABLE_PASS_ON);
    case 7:
      return BuildTables<double, MitchellNetravali>(TZ_SEP_TABLE_PASS_ON);
    case 4:
      return ResizeSepTablesLagrange_F64(TZ_SEP_TABLE_PASS_ON);
    case 6:
      return ResizeSepTablesCatmullRom_F64(TZ_SEP_TABLE_PASS_ON);
    case 16:
      return ResizeSepTablesLanczos_F64(TZ_SEP_TABLE_PASS_ON);
    default:
      return;
  }
}

}  // namespace TZ_BUILD_NS
