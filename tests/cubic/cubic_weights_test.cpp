/*
 * Checks the four cubic weight generators, which turn each fraction into four float weights, in
 * every build the machine supports. The main test demands bit equality with a scalar model that
 * repeats the build's order of rounding, with fused steps for AVX2 alone. The others check fixed
 * values, a sum of one, closeness between builds and counts below one. All of them reach the
 * functions through one table, indexed first by generator position and then by build number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tz_fma.h"
#include "resize/cubic/cubic.h"
#include "tz_test_builds.h"

namespace {

using WeightsFn = void (*)(const float*, int32_t, float*);

struct Generator {
  const char* name;
  std::vector<WeightsFn> builds;
  int mode;
};

// Order matters: the golden cases and the literal indices 0 and 2 in later tests pick rows by
// position. The last field is a separate number that selects the polynomial in ModelKernel.
const Generator kGenerators[] = {
    {"Lagrange", TZ_EACH_BUILD_OF(ResizeLagrangeWeights), 4},
    {"BSpline", TZ_EACH_BUILD_OF(ResizeBSplineWeights), 5},
    {"CatmullRom", TZ_EACH_BUILD_OF(ResizeCatmullRomWeights), 6},
    {"MitchellNetravali", TZ_EACH_BUILD_OF(ResizeMitchellNetravaliWeights), 7},
};

// The polynomials written out independently, each operation rounded in
// double in the order stated; `fused` uses the AVX2 build's forms.
double ModelKernel(int mode, double d, bool fused) {
  const double s = -1.0 / 6.0;
  // At f = 0 the distances are 1, 0, 1 and 2, so this cut makes the fourth weight exactly zero. A
  // distance of exactly 1 takes the far polynomial.
  if (d >= 2.0) return 0.0;
  const bool near = d < 1.0;
  if (!fused) {
    switch (mode) {
      case 4:
        return near ? (((d * 0.5) * d - d) - 0.5) * d + 1.0
                    : ((((s * d) * d) + d) - 11.0 / 6.0) * d + 1.0;
      case 5: {
        if (near) return (((d * 0.5) * d) - d) * d + 2.0 / 3.0;
        // The far piece is -d^3/6 + d^2 - 2d + 4/3; the -2d is subtracted here in two rounded
        // steps, so regrouping could change the last bit.
        const double tail = (4.0 / 3.0 - d) - d;
        return (((s * d) * d) + d) * d + tail;
      }
      case 6:
        return near ? (((d * 1.5) - 2.5) * d) * d + 1.0 : (((-0.5 * d) + 2.5) * d - 4.0) * d + 2.0;
      default:
        return near ? (((d * 0.95) - 1.7) * d) * d + 5.0 / 6.0
                    : ((((-23.0 / 60.0) * d) + 2.0) * d - 3.4) * d + 28.0 / 15.0;
    }
  }
  switch (mode) {
    case 4:
      return near ? tztest::Fma(tztest::Fma(tztest::Fma(d, 0.5, -1.0), d, -0.5), d, 1.0)
                  : tztest::Fma(tztest::Fma(tztest::Fma(s, d, 1.0), d, -11.0 / 6.0), d, 1.0);
    case 5:
      // Here d * d is rounded once before the fused step. In the far form, -2d is split between
      // the inner -1.0 and the final addend 4/3 - d.
      return near ? tztest::Fma(tztest::Fma(d, 0.5, -1.0), d * d, 2.0 / 3.0)
                  : tztest::Fma(tztest::Fma(tztest::Fma(s, d, 1.0), d, -1.0), d, -(d - 4.0 / 3.0));
    case 6:
      return near ? tztest::Fma(tztest::Fma(d, 1.5, -2.5), d * d, 1.0)
                  : tztest::Fma(tztest::Fma(tztest::Fma(-0.5, d, 2.5), d, -4.0), d, 2.0);
    default:
      return near ? tztest::Fma(tztest::Fma(d, 0.95, -1.7), d * d, 5.0 / 6.0)
                  : tztest::Fma(tztest::Fma(tztest::Fma(-23.0 / 60.0, d, 2.0), d, -3.4), d,
                                28.0 / 15.0);
  }
}

void ModelWeights(int mode, float f, bool fused, float out[4]) {
  // The distances must be rounded in float before widening. With f = 2^-24, -1 - f ties back to
  // -1, giving the same weights as f = 0; double arithmetic would not.
  const float t = -1.0f - f;
  const float ds[4] = {t, t + 1.0f, t + 2.0f, t + 3.0f};
  for (int k = 0; k < 4; ++k)
    out[k] = static_cast<float>(ModelKernel(mode, std::fabs(double(ds[k])), fused));
}

// Comparing bits also tells -0.0 from 0.0, which float equality would not.
uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

std::vector<float> Fractions() {
  std::vector<float> f = {
      0.0f,          1.0f,        0.5f,  0.25f,     0.75f, 5.9604645e-8f /* 2^-24 */,
      1.1920929e-7f, 0.99999994f, 1e-3f, 0.333333f, 0.1f,  0.9f};
  uint32_t s = 7;
  for (int i = 0; i < 2000; ++i) {
    s = s * 1664525u + 1013904223u;
    // The top 24 bits fit a float exactly, so scaling by 2^-24 yields fractions from 0 up to
    // 0.99999994, never 1.
    f.push_back(static_cast<float>(s >> 8) * (1.0f / 16777216.0f));
  }
  return f;
}

TEST(CubicWeights, EveryBuildMatchesItsPolynomialOrder) {
  const std::vector<float> f = Fractions();
  const int32_t n = static_cast<int32_t>(f.size());
  for (const Generator& g : kGenerators) {
    for (int b : tztest::SupportedBuilds()) {
      // The -7 fill lies outside the range of any weight, so a slot left unwritten fails the
      // comparison.
      std::vector<float> w(4 * f.size(), -7.0f);
      g.builds[b](f.data(), n, w.data());
      for (int32_t i = 0; i < n; ++i) {
        float m[4];
        ModelWeights(g.mode, f[i], b == tztest::kAvx2, m);
        for (int k = 0; k < 4; ++k)
          ASSERT_EQ(Bits(w[4 * i + k]), Bits(m[k]))
              << g.name << " " << tztest::BuildName(b) << " f=" << f[i] << " k=" << k;
      }
    }
  }
}

TEST(CubicWeights, GoldenValues) {
  struct Golden {
    int gen;
    float f;
    float w[4];
  };
  // Lagrange at distance 1 computes 5/6 - 11/6 + 1 in double, which leaves this rounding residue.
  // A zero would fail, since EXPECT_FLOAT_EQ allows only four units in the last place.
  const float tiny = 1.1102230246251565e-16f;
  const Golden cases[] = {
      {0, 0.0f, {tiny, 1.0f, tiny, 0.0f}},
      {0, 5.9604645e-8f, {tiny, 1.0f, tiny, 0.0f}},
      {2, 0.0f, {0.0f, 1.0f, 0.0f, 0.0f}},
      {1, 0.0f, {0.16666667f, 0.6666667f, 0.16666667f, 0.0f}},
      {3, 0.0f, {0.083333336f, 0.8333333f, 0.083333336f, 0.0f}},
      {2, 1.0f, {0.0f, 0.0f, 1.0f, 0.0f}},
      {1, 1.0f, {0.0f, 0.16666667f, 0.6666667f, 0.16666667f}},
      {0, 0.5f, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}},
      {2, 0.5f, {-0.0625f, 0.5625f, 0.5625f, -0.0625f}},
      {1, 0.5f, {0.020833334f, 0.47916666f, 0.47916666f, 0.020833334f}},
      {3, 0.5f, {-0.027083334f, 0.5270833f, 0.5270833f, -0.027083334f}},
      {0, 0.25f, {-0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f}},
      {2, 0.25f, {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f}},
  };
  for (const Golden& c : cases) {
    for (int b : tztest::SupportedBuilds()) {
      float w[4];
      kGenerators[c.gen].builds[b](&c.f, 1, w);
      for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(w[k], c.w[k])
            << kGenerators[c.gen].name << " " << tztest::BuildName(b) << " f=" << c.f << " k=" << k;
    }
  }
}

// The quarter fraction gives these weights exactly.
TEST(CubicWeights, QuarterFractionIsExact) {
  const float f = 0.25f;
  const float lagrange[4] = {-0.0546875f, 0.8203125f, 0.2734375f, -0.0390625f};
  const float catmull[4] = {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f};
  for (int b : tztest::SupportedBuilds()) {
    float w[4];
    kGenerators[0].builds[b](&f, 1, w);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w[k], lagrange[k]);
    kGenerators[2].builds[b](&f, 1, w);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w[k], catmull[k]);
  }
}

// For f = 2^-23 the fourth distance is 2 - 2^-23, just inside the cut at 2. The Lagrange slope
// there is about 1/6, so the weight is near -2e-8.
TEST(CubicWeights, FractionJustAboveTwoToMinus24LeavesANegativeFourthWeight) {
  const float f = 1.1920929e-7f;
  for (int b : tztest::SupportedBuilds()) {
    float w[4];
    kGenerators[0].builds[b](&f, 1, w);
    EXPECT_LT(w[3], 0.0f);
    EXPECT_GT(w[3], -1e-7f);
  }
}

TEST(CubicWeights, WeightsSumToOneAndBuildsAgreeClosely) {
  const std::vector<float> f = Fractions();
  const int32_t n = static_cast<int32_t>(f.size());
  for (const Generator& g : kGenerators) {
    std::vector<float> base(4 * f.size());
    g.builds[0](f.data(), n, base.data());
    for (int32_t i = 0; i < n; ++i)
      EXPECT_NEAR(double(base[4 * i]) + base[4 * i + 1] + base[4 * i + 2] + base[4 * i + 3], 1.0,
                  1e-6);
    for (int b : tztest::SupportedBuilds()) {
      std::vector<float> w(4 * f.size());
      g.builds[b](f.data(), n, w.data());
      // Adjacent floats above 0.125 are more than 1e-8 apart, so larger weights must match build 0
      // exactly and only small ones may differ.
      for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], base[i], 1e-8) << g.name;
    }
  }
}

TEST(CubicWeights, CountBelowOneWritesNothing) {
  const float f = 0.5f;
  for (const Generator& g : kGenerators) {
    for (int b : tztest::SupportedBuilds()) {
      for (int32_t count : {0, -1, -100}) {
        float w[4] = {9.0f, 9.0f, 9.0f, 9.0f};
        g.builds[b](&f, count, w);
        for (float v : w) EXPECT_EQ(v, 9.0f);
      }
    }
  }
}

}  // namespace
