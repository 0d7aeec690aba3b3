/*
 * Checks the routines that turn sampling fractions into six normalised filter weights, in each
 * build the processor can run, and the sample table they read. Two references back the tests.
 * ModelWeights repeats the table lookup and summing order in plain scalar code, so results can be
 * compared bit for bit, while Lanczos3 evaluates the kernel in double precision and is compared
 * within tolerances. The build number given to the fixture picks the routine from kWeights.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "resize/lanczos/lanczos.h"
#include "tz_test_builds.h"

namespace {

using WeightsFn = void (*)(const float*, uint32_t, float*, const float*);
// Indexed by the test parameter, so its order must agree with the numbering BuildSupported and
// BuildName use.
const WeightsFn kWeights[] = TZ_EACH_BUILD_OF(ResizeLanczosWeights);

// sinc(x) * sinc(x / 3), cut to 0 from 3 outwards; the early return at 0 avoids 0 / 0. At 1.5 it
// gives -0.2122 * 0.6366 = -0.1351, table row 150.
double Lanczos3(double x) {
  x = std::fabs(x);
  if (x == 0.0) return 1.0;
  if (x >= 3.0) return 0.0;
  const double pi = 3.14159265358979323846;
  return std::sin(pi * x) / (pi * x) * (std::sin(pi * x / 3.0) / (pi * x / 3.0));
}

// Comparing bit patterns tells +0 from -0, which float equality would not.
uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// The generator written out plainly: table lookup with linear
// interpolation, the sum in the order of the coordinate's position
// (0: first of a pair, 1: second, 2: lone last), each weight divided by it.
void ModelWeights(float f, int position, float out[6]) {
  // Float addition is not associative, so each order can round to a different divisor and change
  // the last bits of all six weights.
  static const int kOrders[3][6] = {{1, 2, 3, 0, 5, 4}, {0, 1, 3, 4, 5, 2}, {0, 1, 3, 2, 4, 5}};
  const float* T = ResizeLanczosSampleTable;
  const float b = -f - 2.0f;
  float a[6];
  for (int k = 0; k < 6; ++k) {
    // Tap k lies |k - 2 - f| from the sample point. For f = 0.5 the distances are 2.5, 1.5, 0.5,
    // 0.5, 1.5, 2.5, which read rows 250, 150, 50 and back. The limit of 3 keeps j at 300 or
    // below, so j + 1 reaches row 301 at most.
    const float d = std::fmin(std::fabs(b + float(k)), 3.0f);
    const float x = d * 100.0f;
    const int j = int(std::trunc(x));
    const float u = x - float(j);
    const float diff = T[j + 1] - T[j];
    const float prod = u * diff;
    a[k] = prod + T[j];
  }
  float s = 0.0f;
  for (int k = 0; k < 6; ++k) s = s + a[kOrders[position][k]];
  for (int k = 0; k < 6; ++k) out[k] = a[k] / s;
}

// Skipping in SetUp keeps the test body from running, so a build's instructions are not executed
// on a processor without them.
class LanczosWeights : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  WeightsFn fn() const { return kWeights[GetParam()]; }
};

TEST(LanczosSampleTable, ListedRowsAndKernelWithin9e8) {
  const float* T = ResizeLanczosSampleTable;
  const struct {
    int i;
    float v;
  } rows[] = {{0, 1.0f},   {1, 0.9998172f},     {50, 0.6079271f},   {99, 0.00838497f},
              {100, 0.0f}, {101, -0.00815418f}, {137, -0.147255f},  {150, -0.13509491f},
              {200, 0.0f}, {231, 0.03115671f},  {250, 0.02431709f}, {299, 0.00001118f},
              {300, 0.0f}, {301, 0.0f},         {302, 0.0f},        {303, 0.0f}};
  // Rows past 300 matter because interpolating at distance 3 also reads row 301.
  for (const auto& r : rows) EXPECT_EQ(Bits(T[r.i]), Bits(r.v)) << r.i;
  float lowest = 1.0f, highestBeyond2 = -1.0f;
  int lowestAt = -1, highestAt = -1;
  for (int i = 0; i <= 300; ++i) {
    EXPECT_NEAR(double(T[i]), Lanczos3(i / 100.0), 9e-8) << i;
    if (T[i] < lowest) lowest = T[i], lowestAt = i;
    if (i > 200 && T[i] > highestBeyond2) highestBeyond2 = T[i], highestAt = i;
  }
  EXPECT_EQ(lowestAt, 137);
  EXPECT_EQ(highestAt, 231);
}

// Every position of every count against the plain model, bit for bit, and
// nothing written past 6 x count.
TEST_P(LanczosWeights, MatchModelInEveryPosition) {
  std::vector<float> f = {0.0f,        1.0f,      0.5f,  0.25f,  0.75f, 1e-7f,
                          0.99999994f, 0.333333f, 0.01f, 0.995f, 0.123f};
  // The fixed seed repeats the same fractions on every run; 24 bits over 2^24 convert to float
  // exactly and stay below 1.
  uint32_t s = 11;
  for (int i = 0; i < 40; ++i) {
    s = s * 1103515245u + 12345u;
    f.push_back(float((s >> 8) & 0xFFFFFF) / 16777216.0f);
  }
  for (uint32_t count = 0; count <= 7; ++count) {
    for (size_t start = 0; start + count <= f.size(); start += 3) {
      // The 12 extra floats hold a marker that shows any write past the end; with count 0 the
      // whole buffer is marker.
      std::vector<float> w(6 * count + 12, -7.0f);
      fn()(f.data() + start, count, w.data(), ResizeLanczosSampleTable);
      for (uint32_t i = 0; i < count; ++i) {
        // Count 3 gives positions 0, 1, 2; count 4 gives 0, 1, 0, 1; count 1 gives just 2.
        const int position = i + 1 == count && count % 2 == 1 ? 2 : int(i % 2);
        float m[6];
        ModelWeights(f[start + i], position, m);
        for (int k = 0; k < 6; ++k)
          ASSERT_EQ(Bits(w[6 * i + k]), Bits(m[k])) << count << " " << i << " " << k;
      }
      for (size_t j = 6 * count; j < w.size(); ++j) ASSERT_EQ(w[j], -7.0f) << count;
    }
  }
}

// Whole fractions give exact unit weights in every position; the half-way
// fraction gives the listed weights, which differ with the position.
TEST_P(LanczosWeights, GoldenRows) {
  const float zero[3] = {0.0f, 0.0f, 0.0f}, one[3] = {1.0f, 1.0f, 1.0f},
              half[3] = {0.5f, 0.5f, 0.5f};
  for (uint32_t count : {1u, 2u, 3u}) {
    float w[18];
    fn()(zero, count, w, ResizeLanczosSampleTable);
    for (uint32_t i = 0; i < count; ++i)
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Bits(w[6 * i + k]), Bits(k == 2 ? 1.0f : 0.0f)) << count << i << k;
    fn()(one, count, w, ResizeLanczosSampleTable);
    for (uint32_t i = 0; i < count; ++i)
      for (int k = 0; k < 6; ++k)
        EXPECT_EQ(Bits(w[6 * i + k]), Bits(k == 3 ? 1.0f : 0.0f)) << count << i << k;
  }
  float w[18];
  fn()(half, 3, w, ResizeLanczosSampleTable);
  const float first[6] = {0.024456523f, -0.13586955f, 0.61141294f,
                          0.61141294f,  -0.13586955f, 0.024456523f};
  // The same six samples divided by a slightly smaller rounded sum, hence the larger last digits.
  // Positions 1 and 2 happen to agree here.
  const float other[6] = {0.024456527f, -0.13586956f, 0.61141306f,
                          0.61141306f,  -0.13586956f, 0.024456527f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(Bits(w[k]), Bits(first[k])) << k;
    EXPECT_EQ(Bits(w[6 + k]), Bits(other[k])) << k;
    EXPECT_EQ(Bits(w[12 + k]), Bits(other[k])) << k;
  }
}

// The weights are the normalised kernel at the taps' distances, close to
// the kernel computed exactly.
TEST_P(LanczosWeights, CloseToTheExactKernel) {
  std::vector<float> f;
  // Steps of 1/64 are exact in float, and the 65 entries make the count odd, so the final
  // fraction, 1.0, takes the lone last position.
  for (int i = 0; i <= 64; ++i) f.push_back(i / 64.0f);
  std::vector<float> w(6 * f.size());
  fn()(f.data(), uint32_t(f.size()), w.data(), ResizeLanczosSampleTable);
  for (size_t i = 0; i < f.size(); ++i) {
    double exact[6], sum = 0.0, got = 0.0;
    for (int k = 0; k < 6; ++k) sum += exact[k] = Lanczos3(k - 2 - double(f[i]));
    for (int k = 0; k < 6; ++k) {
      // The tolerance has to cover linear interpolation between rows 0.01 apart, which misses the
      // curve by up to about 5e-5 near its peak, before normalising.
      EXPECT_NEAR(w[6 * i + k], exact[k] / sum, 2e-4) << i << " " << k;
      got += w[6 * i + k];
    }
    EXPECT_NEAR(got, 1.0, 1e-6) << i;
  }
}

// The range excludes its upper end, giving one instance per build number; the plain table test is
// outside it and runs once.
INSTANTIATE_TEST_SUITE_P(AllBuilds, LanczosWeights, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
