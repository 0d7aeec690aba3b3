// The linear border passes on hand-made tables: the strips, the clamped
// taps, the rounding of each sample type, and BuildAvx2's fused blend.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "resize/nearest_linear/linear_border.h"
#include "resize_test_support.h"
#include "tz_test_builds.h"

namespace {

using U8One = decltype(&tz_base::ResizeLinearBorder_U8_1ch);
using U8Many = decltype(&tz_base::ResizeLinearBorder_U8_3or4ch);
using U16One = decltype(&tz_base::ResizeLinearBorder_U16_1ch);
using S16One = decltype(&tz_base::ResizeLinearBorder_S16_1ch);
using F32One = decltype(&tz_base::ResizeLinearBorder_F32_1ch);
using U16Many = decltype(&tz_base::ResizeLinearBorder_U16_3or4ch);
const U8One kU8One[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_U8_1ch);
const U8Many kU8Many[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_U8_3or4ch);
const U16One kU16One[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_U16_1ch);
const S16One kS16One[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_S16_1ch);
const F32One kF32One[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_F32_1ch);
const U16Many kU16Many[] = TZ_EACH_BUILD_OF(ResizeLinearBorder_U16_3or4ch);

class LinearBorder : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  int build() const { return GetParam(); }
};

// The tables of a 2x2 source enlarged to 4x4: c = -0.25, 0.25, 0.75, 1.25
// on both axes, every count 1.
struct TwoByTwo {
  int32_t rowOfs[4];
  int32_t colOfs[4];
  uint16_t yW[4] = {12288, 4096, 12288, 4096};
  uint16_t xW[8] = {4096, 12288, 12288, 4096, 4096, 12288, 12288, 4096};
  TwoByTwo(int32_t srcStep, int32_t stride) {
    const int32_t f[4] = {-1, 0, 0, 1};
    for (int i = 0; i < 4; ++i) rowOfs[i] = f[i] * srcStep, colOfs[i] = f[i] * stride;
  }
};

const uint8_t kExpected4x4[4][4] = {
    {0, 64, 191, 255}, {64, 0, 0, 191}, {191, 0, 0, 64}, {255, 191, 64, 0}};

TEST_P(LinearBorder, TwoByTwoEnlargedWritesOnlyTheFrame) {
  const uint8_t src[4] = {0, 255, 255, 0};
  for (bool bottomUp : {false, true}) {
    // Bottom-up: the image's row 0 lies at the higher address.
    const uint8_t flipped[4] = {255, 0, 0, 255};
    const uint8_t* row0 = bottomUp ? flipped + 2 : src;
    const int32_t step = bottomUp ? -2 : 2;
    const TwoByTwo t(step, 1);
    uint8_t dst[4 * 6];
    std::memset(dst, 0, sizeof dst);
    kU8One[build()](row0, dst, step, 6, {2, 2}, 4, 4, t.rowOfs, t.colOfs, t.yW, t.xW, 1, 1, 1, 1);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) EXPECT_EQ(dst[y * 6 + x], kExpected4x4[y][x]) << x << "," << y;
      EXPECT_EQ(dst[y * 6 + 4], 0);
      EXPECT_EQ(dst[y * 6 + 5], 0);
    }
  }
}

TEST_P(LinearBorder, ThreeOfFourLeavesTheFourthSample) {
  // Samples 0-2 of the 2x2 pattern, sample 3 a value the pass must not read.
  uint8_t src[16];
  const uint8_t v[4] = {0, 255, 255, 0};
  for (int p = 0; p < 4; ++p) {
    for (int k = 0; k < 3; ++k) src[p * 4 + k] = v[p];
    src[p * 4 + 3] = 77;
  }
  const TwoByTwo t(8, 4);
  uint8_t dst[4 * 16];
  std::memset(dst, 0xEE, sizeof dst);
  kU8Many[build()](src, dst, 8, 16, {2, 2}, 4, 4, t.rowOfs, t.colOfs, t.yW, t.xW, 1, 1, 1, 1, 4, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool interior = (y == 1 || y == 2) && (x == 1 || x == 2);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(dst[y * 16 + x * 4 + k], interior ? 0xEE : kExpected4x4[y][x]) << x << "," << y;
      EXPECT_EQ(dst[y * 16 + x * 4 + 3], 0xEE);
    }
}

TEST_P(LinearBorder, FourSamplesRightStripStartsAtItsPixel) {
  // A 3x3 four-sample source; one middle row between a top and a bottom row,
  // two right-strip columns reading source column 2.
  uint8_t src[3 * 12];
  for (int i = 0; i < 36; ++i) src[i] = static_cast<uint8_t>(i * 7);
  const int32_t rowOfs[3] = {-12, 0, 24};
  const int32_t colOfs[5] = {0, 4, 4, 8, 8};
  const uint16_t yW[3] = {0, 8192, 0};
  const uint16_t xW[10] = {16384, 0, 8192, 8192, 0, 16384, 16384, 0, 16384, 0};
  uint8_t dst[3 * 20];
  std::memset(dst, 0xEE, sizeof dst);
  kU8Many[build()](src, dst, 12, 20, {3, 3}, 5, 3, rowOfs, colOfs, yW, xW, 1, 1, 0, 2, 4, 4);
  for (int k = 0; k < 4; ++k) {
    const uint32_t a = src[8 + k], b = src[12 + 8 + k];
    const uint8_t down = static_cast<uint8_t>((a * 8192 + b * 8192 + 8192) >> 14);
    EXPECT_EQ(dst[20 + 12 + k], down);
    EXPECT_EQ(dst[20 + 16 + k], down);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(dst[20 + 4 * x + k], 0xEE);  // interior
    // Top row, column 1: half way between source columns 1 and 2.
    EXPECT_EQ(dst[4 + k],
              static_cast<uint8_t>((src[4 + k] * 8192u + src[8 + k] * 8192u + 8192) >> 14));
    // Columns at or past the last source column take it twice.
    EXPECT_EQ(dst[40 + 16 + k], src[24 + 8 + k]);
  }
}

TEST_P(LinearBorder, NoCountsWriteNothing) {
  const uint8_t src[16] = {};
  const int32_t ofs[2] = {0, 1};
  const uint16_t w[4] = {8192, 8192, 8192, 8192};
  uint8_t dst[4] = {1, 2, 3, 4};
  kU8One[build()](src, dst, 4, 2, {4, 4}, 2, 2, ofs, ofs, w, w, 0, 0, 0, 0);
  EXPECT_EQ(dst[0], 1);
  EXPECT_EQ(dst[3], 4);
}

// One top-strip pixel between taps a and b with weight f (the second tap's).
template <class T, class Fn>
T AcrossOne(Fn fn, T a, T b, float f) {
  const T src[2] = {a, b};
  const int32_t rowOfs[1] = {-2};
  const int32_t colOfs[1] = {0};
  const float w[1] = {f};
  T dst[1] = {};
  fn(src, dst, 2, 1, ImageSize{2, 1}, 1, 1, rowOfs, colOfs, w, w, 1, 0, 0, 0);
  return dst[0];
}

TEST_P(LinearBorder, EightBitHalfRoundsUp) {
  const uint8_t src[2] = {0, 255};
  const int32_t rowOfs[1] = {0}, colOfs[1] = {0};
  const uint16_t yW[1] = {0}, xW[2] = {8192, 8192};
  uint8_t dst[1] = {};
  kU8One[build()](src, dst, 2, 1, {2, 1}, 1, 1, rowOfs, colOfs, yW, xW, 1, 0, 0, 0);
  EXPECT_EQ(dst[0], 128);
}

TEST_P(LinearBorder, SixteenBitRounding) {
  const auto u = kU16One[build()];
  const auto s = kS16One[build()];
  // Exact products: every build agrees.
  EXPECT_EQ(AcrossOne<uint16_t>(u, 2, 3, 0.5f), 3);         // 2.5
  EXPECT_EQ(AcrossOne<uint16_t>(u, 0, 5, 0.49999997f), 2);  // 2.4999998
  EXPECT_EQ(AcrossOne<uint16_t>(u, 0, 1, 0.49999997f), 1);  // 0.49999997 + 0.5000001
  EXPECT_EQ(AcrossOne<uint16_t>(u, 65535, 65535, 0.3f), 65535);
  EXPECT_EQ(AcrossOne<int16_t>(s, 0, 0, 0.7f), 0);
  EXPECT_EQ(AcrossOne<int16_t>(s, 0, -1, 0.5f), -1);         // -0.5
  EXPECT_EQ(AcrossOne<int16_t>(s, -2, -3, 0.5f), -3);        // -2.5
  EXPECT_EQ(AcrossOne<int16_t>(s, 0, -5, 0.49999997f), -2);  // -2.4999998
  EXPECT_EQ(AcrossOne<int16_t>(s, 0, -1, 0.49999997f), -1);  // -0.49999997
  EXPECT_EQ(AcrossOne<int16_t>(s, 2, 3, 0.5f), 3);
  EXPECT_EQ(AcrossOne<int16_t>(s, -32768, 32767, 0.0f), -32768);
  EXPECT_EQ(AcrossOne<int16_t>(s, -32768, 32767, 1.0f), 32767);
}

TEST_P(LinearBorder, FusedBlendOnlyInAvx2) {
  // (0 - 826) * 0.92191285 rounds to -761.5 before the add, 64.5 in all but
  // BuildAvx2, whose single rounding gives 64.499985.
  const uint16_t got = AcrossOne<uint16_t>(kU16One[build()], 826, 0, 0.92191285f);
  EXPECT_EQ(got, build() == tztest::kAvx2 ? 64 : 65);
  EXPECT_EQ(got, rtest::BorderBlend<uint16_t>(826, 0, 0.92191285f, build() == tztest::kAvx2));
  // The float pass against the scalar model, over many fractions.
  uint32_t state = 99;
  for (int i = 0; i < 2000; ++i) {
    state = state * 1664525u + 1013904223u;
    const float a = static_cast<float>(state % 20000) / 7.0f - 1000.0f;
    state = state * 1664525u + 1013904223u;
    const float b = static_cast<float>(state % 20000) / 3.0f - 3000.0f;
    const float f = static_cast<float>(state >> 8) / 16777216.0f;
    const float got32 = AcrossOne<float>(kF32One[build()], a, b, f);
    const float want = rtest::BorderBlend<float>(a, b, f, build() == tztest::kAvx2);
    ASSERT_EQ(std::memcmp(&got32, &want, 4), 0) << a << " " << b << " " << f;
  }
}

TEST_P(LinearBorder, ClampedTapsReproduceTheEdgeSampleExactly) {
  EXPECT_EQ(AcrossOne<uint16_t>(kU16One[build()], 1234, 1234, 0.37f), 1234);
  EXPECT_EQ(AcrossOne<int16_t>(kS16One[build()], -4321, -4321, 0.91f), -4321);
  EXPECT_EQ(AcrossOne<float>(kF32One[build()], 3.25f, 3.25f, 0.63f), 3.25f);
  const float z = AcrossOne<float>(kF32One[build()], -0.0f, -0.0f, 0.5f);
  EXPECT_FALSE(std::signbit(z));  // a negative zero comes out positive
}

TEST_P(LinearBorder, InterleavedSixteenBitMatchesThePerSampleModel) {
  // Three samples at stride 4, one pixel wide source: every column is a side
  // column, rows 1..2 between a top and a bottom row.
  uint16_t src[3 * 4];
  for (int i = 0; i < 12; ++i) src[i] = static_cast<uint16_t>(1000 * i + 3);
  const int32_t rowOfs[4] = {-4, 0, 4, 8};
  const int32_t colOfs[3] = {-4, 0, 0};
  const float yW[4] = {0.5f, 0.3f, 0.7f, 0.1f};
  const float xW[3] = {0.5f, 0.25f, 0.75f};
  uint16_t dst[4 * 12];
  for (auto& v : dst) v = 0xBEEF;
  kU16Many[build()](src, dst, 4, 12, {1, 3}, 3, 4, rowOfs, colOfs, yW, xW, 1, 1, 1, 2, 4, 3);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) {
      for (int k = 0; k < 3; ++k) {
        uint16_t want;
        if (y == 0)
          want = src[k];
        else if (y == 3)
          want = src[8 + k];
        else
          want = rtest::BorderBlend<uint16_t>(src[(y - 1) * 4 + k], src[y * 4 + k], yW[y],
                                              build() == tztest::kAvx2);
        EXPECT_EQ(dst[y * 12 + x * 4 + k], want) << x << "," << y << " " << k;
      }
      EXPECT_EQ(dst[y * 12 + x * 4 + 3], 0xBEEF);
    }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, LinearBorder, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
