// The four cubic weight generators. Each turns a fraction f into the weights
// of the taps at distances 1 + f, f, 1 - f and 2 - f, evaluated in double and
// stored as f32. The polynomial forms and their order are fixed: the weights
// are not normalised afterwards, so every rounding shows in the result.
#include <cmath>

#include "resize/cubic/cubic.h"
#include "resize/resize_arith.h"

namespace TZ_BUILD_NS {
namespace {

using arith::Fma;

// Quotients in double are correctly rounded, so these are the doubles
// nearest to the fractions.
constexpr double kMinusSixth = -1.0 / 6.0;
constexpr double kElevenSixths = 11.0 / 6.0;
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr double kFourThirds = 4.0 / 3.0;
constexpr double kFiveSixths = 5.0 / 6.0;
constexpr double kMinus23Sixtieths = -23.0 / 60.0;
constexpr double k28Fifteenths = 28.0 / 15.0;

struct Lagrange {
  static double Near(double d) {
    if constexpr (kHasFma) return Fma(Fma(Fma(d, 0.5, -1.0), d, -0.5), d, 1.0);
    return (d * 0.5 * d - d - 0.5) * d + 1.0;
  }
  static double Far(double d) {
    if constexpr (kHasFma) return Fma(Fma(Fma(kMinusSixth, d, 1.0), d, -kElevenSixths), d, 1.0);
    return (kMinusSixth * d * d + d - kElevenSixths) * d + 1.0;
  }
};

struct BSpline {
  static double Near(double d) {
    if constexpr (kHasFma) return Fma(Fma(d, 0.5, -1.0), d * d, kTwoThirds);
    return (d * 0.5 * d - d) * d + kTwoThirds;
  }
  static double Far(double d) {
    if constexpr (kHasFma)
      return Fma(Fma(Fma(kMinusSixth, d, 1.0), d, -1.0), d, -(d - kFourThirds));
    // The bracket is formed on its own and added last.
    const double tail = kFourThirds - d - d;
    return (kMinusSixth * d * d + d) * d + tail;
  }
};

struct CatmullRom {
  static double Near(double d) {
    if constexpr (kHasFma) return Fma(Fma(d, 1.5, -2.5), d * d, 1.0);
    return (d * 1.5 - 2.5) * d * d + 1.0;
  }
  static double Far(double d) {
    if constexpr (kHasFma) return Fma(Fma(Fma(-0.5, d, 2.5), d, -4.0), d, 2.0);
    return ((-0.5 * d + 2.5) * d - 4.0) * d + 2.0;
  }
};

struct MitchellNetravali {
  static double Near(double d) {
    if constexpr (kHasFma) return Fma(Fma(d, 0.95, -1.7), d * d, kFiveSixths);
    return (d * 0.95 - 1.7) * d * d + kFiveSixths;
  }
  static double Far(double d) {
    if constexpr (kHasFma)
      return Fma(Fma(Fma(kMinus23Sixtieths, d, 2.0), d, -3.4), d, k28Fifteenths);
    return ((kMinus23Sixtieths * d + 2.0) * d - 3.4) * d + k28Fifteenths;
  }
};

template <class K>
void CubicWeights(const float* fractions, int32_t count, float* weights) {
  for (int32_t i = 0; i < count; ++i) {
    // Only this subtraction rounds: the distances below are exact f32 sums.
    const float t = -1.0f - fractions[i];
    const double d[4] = {
        std::fabs(static_cast<double>(t)), std::fabs(static_cast<double>(t + 1.0f)),
        std::fabs(static_cast<double>(t + 2.0f)), std::fabs(static_cast<double>(t + 3.0f))};
    for (int k = 0; k < 4; ++k) {
      // A distance of exactly 1 takes the far form, exactly 2 gives 0.
      const double w = d[k] >= 2.0 ? 0.0 : d[k] < 1.0 ? K::Near(d[k]) : K::Far(d[k]);
      weights[4 * i + k] = static_cast<float>(w);
    }
  }
}

}  // namespace

void ResizeLagrangeWeights(const float* fractions, int32_t count, float* weights) {
  CubicWeights<Lagrange>(fractions, count, weights);
}
void ResizeBSplineWeights(const float* fractions, int32_t count, float* weights) {
  CubicWeights<BSpline>(fractions, count, weights);
}
void ResizeCatmullRomWeights(const float* fractions, int32_t count, float* weights) {
  CubicWeights<CatmullRom>(fractions, count, weights);
}
void ResizeMitchellNetravaliWeights(const float* fractions, int32_t count, float* weights) {
  CubicWeights<MitchellNetravali>(fractions, count, weights);
}

}  // namespace TZ_BUILD_NS
