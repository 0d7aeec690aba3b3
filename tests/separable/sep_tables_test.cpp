#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "resize/separable/separable.h"
#include "sep_reference.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

namespace {

using Tables32 = decltype(&tz_base::ResizeSepTables_F32);
using Tables64 = decltype(&tz_base::ResizeSepTables_F64);
const std::array<Tables32, 5> kTables32 = TZ_EACH_BUILD_OF(ResizeSepTables_F32);
const std::array<Tables64, 5> kTables64 = TZ_EACH_BUILD_OF(ResizeSepTables_F64);

class SepTables : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  bool fused() const { return GetParam() == tztest::kAvx2; }
};

INSTANTIATE_TEST_SUITE_P(AllBuilds, SepTables, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// One axis built alone (the other axis gets one destination of a 1-pixel
// source), with a canary entry after the last destination's stride.
template <typename W>
struct Built {
  std::vector<int32_t> index;
  std::vector<W> weight;
  int32_t low = 0, high = 0, otherLow = 0, otherHigh = 0;
};

template <typename W, typename Fn>
Built<W> BuildX(Fn fn, int32_t mode, double ratio, double offset, int32_t dstX, int32_t n,
                int32_t size, int32_t pixelStride = 1, int32_t planar = 0) {
  const auto ax = tz_base::ResizeSepAxisOf(septest::KernelRadius(mode), ratio);
  Built<W> b;
  b.index.assign(static_cast<size_t>(n) * ax.taps + 1, -77);
  b.weight.assign(b.index.size(), W(-77));
  for (size_t i = 0; i + 1 < b.index.size(); ++i) b.index[i] = 0, b.weight[i] = W(0);
  int32_t yIndex[8] = {}, dummy = 0;
  W yWeight[8] = {};
  fn(ratio, 1.0, offset, 0.0, dstX, 0, n, 1, size, 1, mode, pixelStride, planar, ax.taps, 1,
     ax.radius, 0.0, ax.scale, 1.0, b.index.data(), yIndex, b.weight.data(), yWeight, &b.low,
     &b.high, &b.otherLow, &dummy);
  (void)dummy;
  return b;
}

struct Entry {
  int32_t index;
  double weight;
};

template <typename W>
void ExpectColumn(const Built<W>& b, int32_t taps, int32_t column, const std::vector<Entry>& want) {
  for (int32_t t = 0; t < taps; ++t) {
    const size_t e = static_cast<size_t>(column) * taps + t;
    const Entry w = t < static_cast<int32_t>(want.size()) ? want[t] : Entry{0, 0.0};
    EXPECT_EQ(b.index[e], w.index) << "column " << column << " tap " << t;
    EXPECT_EQ(static_cast<double>(b.weight[e]), static_cast<double>(static_cast<W>(w.weight)))
        << "column " << column << " tap " << t;
  }
}

TEST_P(SepTables, LinearAtRatioOneLiesBetweenTwoPixels) {
  const auto b = BuildX<float>(kTables32[GetParam()], 2, 1.0, 0.0, 0, 6, 6);
  ExpectColumn(b, 3, 0, {{0, 0.0}, {0, 0.5}, {1, 0.5}});
  for (int32_t j = 1; j <= 4; ++j) ExpectColumn(b, 3, j, {{j, 0.5}, {j + 1, 0.5}});
  ExpectColumn(b, 3, 5, {{5, 0.5}, {5, 0.5}});
  EXPECT_EQ(b.low, 1);
  EXPECT_EQ(b.high, 2);
  EXPECT_EQ(b.index.back(), -77);  // nothing past the last stride
}

TEST_P(SepTables, LinearHalvingAndDoubling) {
  const auto half = BuildX<float>(kTables32[GetParam()], 2, 2.0, 0.0, 0, 2, 8);
  ExpectColumn(half, 5, 0, {{0, 0.0}, {0, 0.25}, {1, 0.5}, {2, 0.25}, {3, 0.0}});
  ExpectColumn(half, 5, 1, {{1, 0.0}, {2, 0.25}, {3, 0.5}, {4, 0.25}, {5, 0.0}});
  const auto twice = BuildX<float>(kTables32[GetParam()], 2, 0.5, 0.0, 0, 1, 8);
  ExpectColumn(twice, 3, 0, {{0, 0.0}, {0, 0.75}, {1, 0.25}});
}

TEST_P(SepTables, IndicesScaleByStrideUnlessPlanar) {
  const auto strided = BuildX<float>(kTables32[GetParam()], 2, 1.0, 0.0, 0, 3, 8, 3, 0);
  ExpectColumn(strided, 3, 0, {{0, 0.0}, {0, 0.5}, {3, 0.5}});
  ExpectColumn(strided, 3, 2, {{6, 0.5}, {9, 0.5}});
  const auto planes = BuildX<float>(kTables32[GetParam()], 2, 1.0, 0.0, 0, 3, 8, 4, 1);
  ExpectColumn(planes, 3, 2, {{2, 0.5}, {3, 0.5}});
}

TEST_P(SepTables, OnePixelSourceCountsOnBothSides) {
  const auto b = BuildX<float>(kTables32[GetParam()], 2, 0.5, 0.0, 0, 4, 1);
  for (size_t i = 0; i + 1 < b.index.size(); ++i) EXPECT_EQ(b.index[i], 0);
  EXPECT_EQ(b.high, 4);
  EXPECT_GE(b.low, 1);
}

TEST_P(SepTables, DoubleWeightsOfAThirdReduction) {
  const auto b = BuildX<double>(kTables64[GetParam()], 2, 3.0, 0.0, 0, 1, 9);
  const std::vector<int32_t> idx = {0, 0, 0, 1, 2, 3, 4};
  const double w[7] = {0.0,
                       0.05555555555555558,
                       0.16666666666666666,
                       0.2777777777777778,
                       0.2777777777777778,
                       0.16666666666666666,
                       0.05555555555555558};
  for (int t = 0; t < 7; ++t) {
    EXPECT_EQ(b.index[t], idx[t]);
    EXPECT_NEAR(b.weight[t], w[t], 1e-17);
  }
  EXPECT_EQ(b.low, 1);
  const auto f = BuildX<float>(kTables32[GetParam()], 2, 3.0, 0.0, 0, 1, 9);
  EXPECT_EQ(f.weight[1], 0.0555555559694767f);
  EXPECT_EQ(f.weight[2], 0.1666666716337204f);
  EXPECT_EQ(f.weight[3], 0.2777777910232544f);
}

TEST_P(SepTables, UnknownModesWriteNothing) {
  for (int32_t mode : {1, 3, 8, 0}) {
    auto b = BuildX<float>(kTables32[GetParam()], mode, 1.0, 0.0, 0, 4, 8);
    for (size_t i = 0; i + 1 < b.index.size(); ++i) {
      EXPECT_EQ(b.index[i], 0);
      EXPECT_EQ(b.weight[i], 0.0f);
    }
    EXPECT_EQ(b.low + b.high, 0);
  }
}

// Lanczos at a sixth with offset 5/12: destination 9's computed range holds
// eight positions for a stride of seven. The builder keeps to its stride.
TEST_P(SepTables, RangeOneLongerThanTheStrideIsCapped) {
  const auto b32 = BuildX<float>(kTables32[GetParam()], 16, 1.0 / 6.0, 5.0 / 12.0, 0, 12, 40);
  const auto b64 = BuildX<double>(kTables64[GetParam()], 16, 1.0 / 6.0, 5.0 / 12.0, 0, 12, 40);
  EXPECT_EQ(b32.index.back(), -77);
  EXPECT_EQ(b64.index.back(), -77);
  double s32 = 0.0, s64 = 0.0;
  for (int t = 0; t < 7; ++t) s32 += b32.weight[9 * 7 + t], s64 += b64.weight[9 * 7 + t];
  EXPECT_NEAR(s32, 1.0, 1e-6);
  EXPECT_NEAR(s64, 1.0, 1e-14);
}

// The AVX2 build's fused last-tap bound: B-spline at a third, offset -1/6,
// row 12 of 19: the separately rounded bound writes four taps, the fused one
// a fifth of weight 0.
TEST_P(SepTables, FusedLastTapBoundAddsAZeroTap) {
  int32_t xi[8] = {}, yi[8] = {}, l = 0, r = 0, t = 0, bo = 0;
  double xw[8] = {}, yw[8] = {};
  const auto ay = tz_base::ResizeSepAxisOf(2.0, 1.0 / 3.0);
  kTables64[GetParam()](1.0, 1.0 / 3.0, 0.0, -1.0 / 6.0, 0, 12, 1, 1, 1, 19, 5, 1, 1, 3, ay.taps,
                        2.0, ay.radius, 1.0, ay.scale, xi, yi, xw, yw, &l, &r, &t, &bo);
  EXPECT_EQ(yi[0], 2);
  EXPECT_EQ(yi[3], 5);
  EXPECT_EQ(yi[4], fused() ? 6 : 0);
  EXPECT_EQ(yw[4], 0.0);
}

// The normalisation bit for bit: every weight is its kernel value divided
// by the double sum of its destination's values, one correctly rounded
// division (never a product with the reciprocal); the 32-bit tables divide
// the stored f32 value and round it again. Triangle weights, computed alike
// in every build, with the taps the bounds give (the AVX2 build's last tap
// from the fused bound).
TEST_P(SepTables, WeightsAreQuotientsOfTheSumBitForBit) {
  const struct {
    double ratio, offset;
    int32_t dstX, n;
  } cases[] = {{1.37, 0.185, 0, 12}, {2.718281828, 0.859140914, 5, 12}, {0.77, -0.115, 3, 12},
               {1.0 / 3.0, -1.0 / 3.0, 0, 12},
               // A quotient within a double rounding of an f32 tie: tap 4
               // of destination 971 rounds the other way through the
               // reciprocal.
               {0x1.23c5b5fb4ef0ap+1, 0.5 * 0x1.23c5b5fb4ef0ap+1 - 0.5, 971, 1}};
  for (const auto& k : cases) {
    SCOPED_TRACE("ratio " + std::to_string(k.ratio));
    const auto b64 = BuildX<double>(kTables64[GetParam()], 2, k.ratio, k.offset, k.dstX, k.n, 4000);
    const auto b32 = BuildX<float>(kTables32[GetParam()], 2, k.ratio, k.offset, k.dstX, k.n, 4000);
    const auto ax = tz_base::ResizeSepAxisOf(1.0, k.ratio);
    const bool reduce = k.ratio > 1.0;
    for (int32_t j = 0; j < k.n; ++j) {
      const double d = k.dstX + j;
      const double A = (d + 0.5) * k.ratio, c = A + k.offset, lo = (k.offset - ax.radius) + A;
      int32_t first = static_cast<int32_t>(lo);
      if (static_cast<double>(first) != lo) first += lo > 0.0 ? 1 : -1;
      const double high = ax.radius + k.offset;
      const int32_t last = static_cast<int32_t>(fused() ? tztest::Fma(d + 0.5, k.ratio, high)
                                                        : A + high);
      const int32_t count = last - first + 1;
      ASSERT_LE(count, ax.taps);
      std::vector<double> w;
      double sum = 0.0;
      for (int32_t i = 0; i < count; ++i) {
        const double t = std::fabs(reduce ? (c - (first + i)) * ax.scale : c - (first + i));
        w.push_back((1.0 > t ? 1.0 - t : 0.0) * (reduce ? ax.scale : 1.0));
        sum += w.back();
      }
      for (int32_t i = 0; i < count; ++i) {
        const size_t e = static_cast<size_t>(j) * ax.taps + i;
        EXPECT_EQ(b64.weight[e], w[i] / sum) << "column " << j << " tap " << i;
        const double stored = static_cast<float>(w[i]);
        EXPECT_EQ(b32.weight[e], static_cast<float>(stored / sum)) << "column " << j << " tap " << i;
      }
    }
  }
}

// Random centres and ratios, far from the image edges: every written weight
// is the kernel in closed form at its tap's distance from the centre,
// normalised over the kernel's support, and every tap of the support with a
// weight is written.
TEST_P(SepTables, WeightsFollowTheKernelsClosedForms) {
  uint32_t s = 12345;
  auto unit = [&] { return ((s = s * 1664525u + 1013904223u) >> 8) * (1.0 / 16777216.0); };
  for (int mode : {2, 4, 5, 6, 7, 16})
    for (int i = 0; i < 40; ++i) {
      const double ratio = std::exp2(unit() * 6.0 - 3.0), offset = unit() * 4.0 + 100.0;
      const int32_t n = 6, dstX = 3;
      const auto b = BuildX<double>(kTables64[GetParam()], mode, ratio, offset, dstX, n, 1000);
      const auto f = BuildX<float>(kTables32[GetParam()], mode, ratio, offset, dstX, n, 1000);
      const auto ax = tz_base::ResizeSepAxisOf(septest::KernelRadius(mode), ratio);
      const double stretch = ratio > 1.0 ? ratio : 1.0;
      for (int32_t j = 0; j < n; ++j) {
        SCOPED_TRACE("mode " + std::to_string(mode) + " ratio " + std::to_string(ratio));
        const double c = (dstX + j + 0.5) * ratio + offset;
        double sum = 0.0;
        const auto lo = static_cast<int32_t>(std::floor(c - ax.radius)) - 1;
        const auto hi = static_cast<int32_t>(std::ceil(c + ax.radius)) + 1;
        for (int32_t k = lo; k <= hi; ++k) sum += septest::Kernel(mode, (c - k) / stretch);
        int32_t written = 0;
        for (int32_t t = 0; t < ax.taps; ++t) {
          const size_t e = static_cast<size_t>(j) * ax.taps + t;
          const double want = septest::Kernel(mode, (c - b.index[e]) / stretch) / sum;
          if (b.weight[e] == 0.0 && std::fabs(want) < 1e-12) continue;
          ++written;
          EXPECT_NEAR(b.weight[e], want, 1e-12) << "tap " << t;
          EXPECT_NEAR(f.weight[e], want, 2e-7) << "tap " << t;
          EXPECT_EQ(f.index[e], b.index[e]);
        }
        int32_t support = 0;
        for (int32_t k = lo; k <= hi; ++k)
          if (std::fabs(septest::Kernel(mode, (c - k) / stretch) / sum) >= 1e-12) ++support;
        EXPECT_EQ(written, support);
      }
    }
}

// The tap rules of every build: the base radius per mode, the radius
// widened and the kernel stretched by a reducing ratio, and 2 ceil(radius)
// + 1 taps, saturating for a radius beyond int32.
TEST(SepTaps, FilterParametersPerAxisInEveryBuild) {
  struct Axis {
    double radius, scale;
    int32_t taps;
  };
#define TZ_SEP_AXIS_OF_(name, ns, slots, ...)                 \
  +[](double base, double ratio) {                            \
    const auto a = ns::ResizeSepAxisOf(base, ratio);          \
    return Axis{a.radius, a.scale, a.taps};                   \
  },
  Axis (*const axisOf[5])(double, double) = {TZ_BUILD_LIST(TZ_SEP_AXIS_OF_, )};
#undef TZ_SEP_AXIS_OF_
  const std::array<double (*)(int32_t), 5> baseOf = TZ_EACH_BUILD_OF(ResizeSepBaseRadius);
  struct Case {
    double base, ratio, radius, scale;
    int32_t taps;
  } cases[] = {
      {1.0, 0.5, 1.0, 1.0, 3},  {1.0, 1.25, 1.25, 0.8, 5}, {2.0, 1.5, 3.0, 1.0 / 1.5, 7},
      {1.0, 1.0, 1.0, 1.0, 3},  {2.0, 1.0, 2.0, 1.0, 5},   {3.0, 1.0, 3.0, 1.0, 7},
      {3.0, 2.0, 6.0, 0.5, 13}, {3.0, 0.5, 3.0, 1.0, 7},   {1.0, 1e300, 1e300, 1e-300, 2147483647},
  };
  const struct {
    int32_t mode;
    double base;
  } radii[] = {{2, 1.0}, {4, 2.0}, {5, 2.0}, {6, 2.0}, {7, 2.0}, {16, 3.0},
               {0, 0.0}, {1, 0.0}, {3, 0.0}, {8, 0.0}, {-1, 0.0}};
  for (int b = 0; b < 5; ++b) {
    SCOPED_TRACE(tztest::BuildName(b));
    for (const Case& c : cases) {
      const auto a = axisOf[b](c.base, c.ratio);
      EXPECT_EQ(a.taps, c.taps) << c.base << " " << c.ratio;
      EXPECT_EQ(a.radius, c.radius);
      EXPECT_EQ(a.scale, c.scale);
    }
    // A factor of 1/49: the ratio lands a hair above 49.
    EXPECT_EQ(axisOf[b](1.0, 1.0 / (1.0 / 49.0)).taps, 101);
    for (const auto& r : radii) EXPECT_EQ(baseOf[b](r.mode), r.base) << "mode " << r.mode;
  }
}

}  // namespace
