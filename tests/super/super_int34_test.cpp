// Whole-ratio area averaging of three- and four-channel pixels: each build's
// kernels against the scalar model of that build's order, bit for bit, over
// every block width on both sides of each build's grouping; the worked values
// where the builds' orders and roundings part; the column sums; four-channel
// images through the driver against four one-channel runs of their planes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "resize/front/work_size.h"
#include "resize/super/super_int34.h"
#include "super_model.h"
#include "super_test_support.h"
#include "tz_guard_page.h"

namespace {

using namespace supertest;
using tztest::kAvx2;
using tztest::kBase;
using tztest::kSse41;
using tztest::kSsse3;

class SuperInt34 : public ::testing::TestWithParam<int> {
 protected:
  int build() const { return GetParam(); }
};

// A pixel layout: channels averaged and samples per pixel.
struct Layout {
  int K, S;
};
constexpr Layout kLayouts[] = {{4, 4}, {3, 3}, {3, 4}};

// One call of build b's kernel for layout L: the source rows (srcRows of
// srcCols pixels, S samples each) and the kernel's other arguments.
struct IntCall {
  int32_t srcCols, srcRows, dstWidth, dstHeight, top, bottom, left, right;
  double xRatio, yRatio, norm;
};

// Runs the kernel with the destination and a work row of `places` 32-bit
// places both ending at guard pages (the rows read upward when bottomUp),
// every fourth sample of a three-channel destination holding a canary.
template <class T>
std::vector<T> RunKernel(int b, Layout L, const IntCall& c, const std::vector<T>& rows,
                         int64_t places, bool bottomUp = false) {
  const int32_t rowSamples = c.srcCols * L.S;
  // The source: the rows as given, or stored last row first and read upward.
  tztest::GuardPageBlock src(rows.size() * sizeof(T));
  T* s = reinterpret_cast<T*>(src.data());
  for (int32_t y = 0; y < c.srcRows; ++y)
    std::memcpy(s + static_cast<size_t>(bottomUp ? c.srcRows - 1 - y : y) * rowSamples,
                &rows[static_cast<size_t>(y) * rowSamples], rowSamples * sizeof(T));
  const T* first = bottomUp ? s + static_cast<size_t>(c.srcRows - 1) * rowSamples : s;
  const int32_t srcStep = (bottomUp ? -1 : 1) * rowSamples * static_cast<int32_t>(sizeof(T));
  const size_t outSamples = static_cast<size_t>(c.dstWidth) * c.dstHeight * L.S;
  tztest::GuardPageBlock dst(outSamples * sizeof(T));
  std::memset(dst.data(), 0x5A, outSamples * sizeof(T));
  tztest::GuardPageBlock work(static_cast<size_t>(places) * 4);
  T* d = reinterpret_cast<T*>(dst.data());
  const int32_t dstStep = c.dstWidth * L.S * static_cast<int32_t>(sizeof(T));
  if (L.K == 4)
    Kernels<T>::whole4[b](first, d, srcStep, dstStep, c.srcCols, c.dstWidth, c.dstHeight, c.top,
                          c.bottom, c.left, c.right, c.xRatio, c.yRatio, c.norm, work.data(),
                          static_cast<int32_t>(places));
  else
    Kernels<T>::whole3[b](first, d, srcStep, dstStep, c.srcCols, c.dstWidth, c.dstHeight, c.top,
                          c.bottom, c.left, c.right, c.xRatio, c.yRatio, c.norm, L.S, work.data(),
                          static_cast<int32_t>(places));
  return std::vector<T>(d, d + outSamples);
}

template <class T>
T Canary() {
  T v;
  std::memset(&v, 0x5A, sizeof v);
  return v;
}

// Random calls of every block width from 1 to 40 (and a few long ones),
// block heights 1 to 4, edge replicas on every side, rows read upward now
// and then, the work row sometimes too short for the whole row.
template <class T>
void CompareWithModel(int b, Layout L, uint64_t seed) {
  Rng r{seed};
  std::vector<int32_t> widths;
  for (int32_t w = 1; w <= 40; ++w) widths.push_back(w);
  for (int32_t w : {47, 63, 64, 65, 80}) widths.push_back(w);
  for (const int32_t xB : widths) {
    for (int rep = 0; rep < 3; ++rep) {
      IntCall c{};
      const int32_t yB = r.In(1, 4);
      c.dstWidth = r.In(1, 4);
      c.dstHeight = r.In(1, 3);
      const int32_t total = c.dstWidth * xB;
      c.left = r.Next() % 2 ? r.In(0, xB) : 0;
      if (c.left > total - 1) c.left = total - 1;
      c.srcCols = total - c.left - (r.Next() % 2 ? r.In(0, xB) : 0);
      if (c.srcCols < 1) c.srcCols = 1;
      c.right = total - c.left - c.srcCols;
      if (c.right < 0) c.right = 0;
      c.top = r.Next() % 2 ? r.In(0, yB - 1) : 0;
      c.bottom = r.Next() % 2 ? r.In(0, yB - 1) : 0;
      if (c.dstHeight == 1 && c.top + c.bottom >= yB) c.bottom = 0;
      if (c.dstHeight == 1 && c.top >= yB) c.top = yB - 1;
      c.srcRows = c.dstHeight * yB - c.top - c.bottom;
      c.xRatio = xB;
      c.yRatio = yB;
      c.norm = (1.0 / xB) * (1.0 / yB);
      std::vector<T> rows = RandomSamples<T>(r, static_cast<size_t>(c.srcRows) * c.srcCols * L.S);
      if (L.S == 4 && L.K == 3) {
        // The fourth samples count nowhere, whatever they hold.
        for (size_t i = 3; i < rows.size(); i += 4) {
          if constexpr (std::is_same_v<T, float>)
            rows[i] = std::numeric_limits<float>::quiet_NaN();
          else
            rows[i] = static_cast<T>(r.Next());
        }
      }
      const supermodel::Args a{c.srcCols, c.dstWidth, c.dstHeight, c.top,    c.bottom, c.left,
                               c.right,   0.0,        0.0,         c.xRatio, c.yRatio, c.norm};
      const std::vector<T> expected =
          supermodel::IntPixels(rows, c.srcCols * L.S, c.srcRows, a, L.K, L.S, b);
      // Room for the padded row, or only for a few pixels of it.
      const int64_t rowPixels = int64_t{c.left} + c.srcCols + c.right;
      const int64_t pixels = r.Next() % 3 == 0 ? r.In(1, c.srcCols) : rowPixels;
      const std::vector<T> got =
          RunKernel(b, L, c, rows, (pixels * L.S + 3) / 4 * 4, r.Next() % 2 == 0);
      for (size_t i = 0; i < got.size(); ++i) {
        const bool spare = static_cast<int>(i % L.S) >= L.K;
        const T want = spare ? Canary<T>() : expected[i];
        ASSERT_EQ(0, std::memcmp(&got[i], &want, sizeof(T)))
            << "width " << xB << " height " << yB << " sample " << i << " of " << c.dstWidth << "x"
            << c.dstHeight << " cols " << c.srcCols << " repl " << c.left << "/" << c.right << "/"
            << c.top << "/" << c.bottom << " room " << pixels << " layout " << L.K << "/" << L.S;
      }
    }
  }
}

TEST_P(SuperInt34, KernelsMatchTheBuildsModel) {
  for (const Layout L : kLayouts) {
    const uint64_t seed = 700 + 10 * L.K + L.S;
    CompareWithModel<uint8_t>(build(), L, seed);
    CompareWithModel<uint16_t>(build(), L, seed + 1);
    CompareWithModel<int16_t>(build(), L, seed + 2);
    CompareWithModel<float>(build(), L, seed + 3);
  }
}

// One destination row of one pixel from one row of samples of channel 0
// (the other channels 0), no replicas.
template <class T>
T OnePixel(int b, Layout L, const std::vector<T>& channel0, int32_t rowsOf, double norm) {
  const int32_t n = static_cast<int32_t>(channel0.size()) / rowsOf;
  std::vector<T> rows(channel0.size() * L.S, T(0));
  for (size_t i = 0; i < channel0.size(); ++i) rows[i * L.S] = channel0[i];
  const IntCall c{n, rowsOf, 1, 1, 0, 0, 0, 0, double(n), double(rowsOf), norm};
  return RunKernel(b, L, c, rows, (int64_t{n} * L.S + 3) / 4 * 4)[0];
}

// Where the builds' float block orders part: a value lost or kept by the
// order in which a block's pixels are added.
TEST_P(SuperInt34, FloatBlockOrdersOfEachBuild) {
  const int b = build();
  const float e24 = 16777216.0f;
  // Three channels of pixels three samples apart, four pixels 2^-24, 2^-24,
  // 1, 0: even and odd sums keep the two small values apart from the 1.
  const bool fromTheRight = b == kBase || b == kSsse3;
  const float tiny = std::ldexp(1.0f, -24);
  EXPECT_EQ(OnePixel<float>(b, {3, 3}, {tiny, tiny, 1.0f, 0.0f}, 1, 0.25),
            fromTheRight ? 0.25f : 0.25f + std::ldexp(1.0f, -25));
  // Eight pixels: only SSE4.1's four lanes put both small values in one sum.
  EXPECT_EQ(OnePixel<float>(b, {3, 3}, {tiny, 0, tiny, 0, 1.0f, 0, 0, 0}, 1, 0.125),
            b == kSse41 ? 0.125f : 0.125f + std::ldexp(1.0f, -26));
  // Four channels, ten pixels: the baseline and SSSE3 add 9 before 8.
  std::vector<float> ten(10, 0.0f);
  ten[0] = e24;
  ten[8] = -e24;
  ten[9] = 1.0f;
  const float tenSum = OnePixel<float>(b, {4, 4}, ten, 1, 1.0);
  EXPECT_EQ(tenSum, fromTheRight ? 0.0f : 1.0f);
  // Eight pixels 2^24, 1, 1, 1, 0, 0, 0, 0: the ones survive only where they
  // meet before they meet 2^24 (SSSE3's pairs, SSE4.1's lanes).
  const float eightSum = OnePixel<float>(b, {4, 4}, {e24, 1, 1, 1, 0, 0, 0, 0}, 1, 1.0);
  EXPECT_EQ(eightSum, b == kSsse3 || b == kSse41 ? e24 + 2.0f : e24);
  // A block of -0 gives +0; sums stay float, so 2 x 2 samples near 3e38
  // overflow though their average would fit.
  for (const Layout L : kLayouts) {
    const float z = OnePixel<float>(b, L, {-0.0f, -0.0f, -0.0f, -0.0f}, 2, 0.25);
    EXPECT_EQ(z, 0.0f);
    EXPECT_FALSE(std::signbit(z));
    EXPECT_EQ(OnePixel<float>(b, L, {3e38f, 3e38f, 3e38f, 3e38f}, 2, 0.25),
              std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(OnePixel<float>(
        b, L, {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}, 1,
        0.5)));
  }
}

// The AVX2 build forms sum * norm + 0.5 of unsigned samples in one rounding:
// 45 * (1/6 * 1/15) lies just below 1/2, and only the fused form keeps it
// there. Signed samples round the product first in every build.
TEST_P(SuperInt34, FusedRoundingWindow) {
  const int b = build();
  const double norm = (1.0 / 6) * (1.0 / 15);
  auto block = [](int32_t sum) {
    std::vector<int32_t> v(90, 0);
    for (int32_t i = 0; i < sum; ++i) v[static_cast<size_t>(i % 90)] += 1;
    return v;
  };
  for (const Layout L : kLayouts) {
    for (const int32_t sum : {44, 45, 46}) {
      const std::vector<int32_t> v = block(sum);
      const std::vector<uint8_t> u8(v.begin(), v.end());
      const std::vector<uint16_t> u16(v.begin(), v.end());
      const std::vector<int16_t> s16(v.begin(), v.end());
      const int want = sum == 44 ? 0 : sum == 46 ? 1 : b == kAvx2 ? 0 : 1;
      EXPECT_EQ(OnePixel<uint8_t>(b, L, u8, 15, norm), want) << sum << " " << L.K << "/" << L.S;
      EXPECT_EQ(OnePixel<uint16_t>(b, L, u16, 15, norm), want) << sum;
      EXPECT_EQ(OnePixel<int16_t>(b, L, s16, 15, norm), sum == 44 ? 0 : 1) << sum;
    }
  }
}

// Worked values of the integer conversions: halves up for unsigned samples,
// away from zero for signed ones.
TEST_P(SuperInt34, IntegerWorkedValues) {
  const int b = build();
  for (const Layout L : kLayouts) {
    EXPECT_EQ(OnePixel<uint8_t>(b, L, {1, 1, 0, 0}, 2, 0.25), 1);
    EXPECT_EQ(OnePixel<uint8_t>(b, L, {1, 0, 0, 0}, 2, 0.25), 0);
    EXPECT_EQ(OnePixel<uint16_t>(b, L, {32768, 65535}, 1, 0.5), 49152);
    EXPECT_EQ(OnePixel<uint16_t>(b, L, {65534, 65535}, 1, 0.5), 65535);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-32768, 32767}, 1, 0.5), -1);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {2, 3}, 1, 0.5), 3);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-2, -3}, 1, 0.5), -3);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-1, 1}, 1, 0.5), 0);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-1, -1, -2, -2}, 2, 0.25), -2);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-1, 0, 0, 0}, 2, 0.25), 0);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-3, -3, 0, 0}, 2, 0.25), -2);
  }
}

// Exact halvings of four-channel bytes of every width from 1 to 70 pixels:
// (a + b + c + d + 2) >> 2 per channel.
TEST_P(SuperInt34, HalvingOfEveryWidth) {
  Rng r{17};
  for (int32_t w = 1; w <= 70; ++w) {
    const IntCall c{2 * w, 6, w, 3, 0, 0, 0, 0, 2.0, 2.0, 0.25};
    const std::vector<uint8_t> img = RandomSamples<uint8_t>(r, static_cast<size_t>(8 * w) * 6);
    const std::vector<uint8_t> out = RunKernel<uint8_t>(build(), {4, 4}, c, img, 8 * int64_t{w});
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t i = 0; i < 4 * w; ++i) {
        const uint8_t* p = &img[static_cast<size_t>(2 * y) * 8 * w + 2 * (i - i % 4) + i % 4];
        const int sum = p[0] + p[4] + p[8 * w] + p[8 * w + 4];
        ASSERT_EQ(out[static_cast<size_t>(y) * 4 * w + i], (sum + 2) >> 2)
            << w << " " << i << "," << y;
      }
  }
}

// Regression: averages past the sample's range wrapped; they saturate, and
// a NaN stores the range's lower end.
TEST_P(SuperInt34, ResultsPastTheRangeSaturate) {
  const int b = build();
  for (const Layout L : kLayouts) {
    EXPECT_EQ(OnePixel<uint8_t>(b, L, {255, 255}, 1, 0.51), 255) << L.K << "/" << L.S;
    EXPECT_EQ(OnePixel<uint16_t>(b, L, {40000, 40000}, 1, 1.0), 65535);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {32767, 32767}, 1, 0.6), 32767);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {-32768, -32768}, 1, 0.6), -32768);
    EXPECT_EQ(OnePixel<int16_t>(b, L, {100, 100}, 1, std::nan("")), -32768);
    EXPECT_EQ(OnePixel<uint8_t>(b, L, {100, 100}, 1, std::nan("")), 0);
  }
}

// Regression: 32-bit sums wrapped. A 257 x 256 block of 65535 passes 2^32,
// one of -32768 passes -2^31, and a 70000-row column of 65535 passes 2^32
// within its column sum; all average to the sample.
TEST_P(SuperInt34, SumsDoNotWrap) {
  const int b = build();
  for (const Layout L : kLayouts) {
    const std::vector<uint16_t> bright(257 * 256, 65535);
    EXPECT_EQ(OnePixel<uint16_t>(b, L, bright, 256, 1.0 / (257.0 * 256.0)), 65535)
        << L.K << "/" << L.S;
    const std::vector<int16_t> dark(257 * 256, -32768);
    EXPECT_EQ(OnePixel<int16_t>(b, L, dark, 256, 1.0 / (257.0 * 256.0)), -32768);
    const std::vector<uint16_t> tall(2 * 70000, 65535);
    EXPECT_EQ(OnePixel<uint16_t>(b, L, tall, 70000, 1.0 / 140000.0), 65535);
  }
}

template <class T>
const T* RowOf(const T* first, int32_t step, uint64_t k) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(first) +
                                    static_cast<ptrdiff_t>(k) * step);
}

// The column sums: plain sums over the rows, the fourth entry of a
// three-of-four pixel and everything past the last pixel left alone, rows
// walked upward with a negative step.
template <class T, class Sum, class Fn4, class Fn3>
void CheckColumnSums(Fn4 four, Fn3 three, uint64_t seed) {
  Rng r{seed};
  for (const Layout L : kLayouts)
    for (const uint32_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 13u})
      for (const uint64_t rows : {1u, 3u}) {
        const int32_t rowSamples = static_cast<int32_t>(n) * L.S + 1;
        const std::vector<T> img = RandomSamples<T>(r, static_cast<size_t>(rowSamples) * rows);
        const bool up = r.Next() % 2;
        const T* first = up ? &img[static_cast<size_t>(rows - 1) * rowSamples] : img.data();
        const int32_t step = (up ? -1 : 1) * rowSamples * static_cast<int32_t>(sizeof(T));
        alignas(16) Sum out[64];
        std::memset(out, 0x77, sizeof out);
        if (L.K == 4)
          four(first, step, n, rows, out);
        else
          three(first, step, n, rows, out, L.S);
        Sum canary;
        std::memset(&canary, 0x77, sizeof canary);
        for (uint32_t i = 0; i < 64; ++i) {
          const uint32_t p = i / L.S, c = i % L.S;
          Sum want = canary;
          if (p < n && static_cast<int>(c) < L.K) {
            if constexpr (std::is_same_v<Sum, float>) {
              float s = 0.0f;
              for (uint64_t k = 0; k < rows; ++k)
                s = s + static_cast<float>(RowOf(first, step, k)[p * L.S + c]);
              want = s;
            } else {
              int64_t s = 0;
              for (uint64_t k = 0; k < rows; ++k) s += RowOf(first, step, k)[p * L.S + c];
              want = static_cast<Sum>(s);
            }
          }
          ASSERT_EQ(0, std::memcmp(&out[i], &want, sizeof(Sum)))
              << "entry " << i << " of " << n << " pixels, " << rows << " rows, layout " << L.K
              << "/" << L.S;
        }
      }
}

TEST_P(SuperInt34, ColumnSums) {
  const int b = build();
#define TZ_CHECK_SUMS(Tn, T, Sum)                                                  \
  {                                                                                \
    const std::vector<decltype(&tz_base::ResizeSuperColumnSum_##Tn##_4ch)> four =  \
        TZ_EACH_BUILD_OF(ResizeSuperColumnSum_##Tn##_4ch);                         \
    const std::vector<decltype(&tz_base::ResizeSuperColumnSum_##Tn##_3ch)> three = \
        TZ_EACH_BUILD_OF(ResizeSuperColumnSum_##Tn##_3ch);                         \
    CheckColumnSums<T, Sum>(four[b], three[b], 90 + sizeof(T));                    \
  }
  TZ_SUPER_ONE_PLANE_TYPES(TZ_CHECK_SUMS)
#undef TZ_CHECK_SUMS

  // Signed sums past -2^31 wrap modulo 2^32 (65537 rows of -32768): four
  // channels, and three at stride 3.
  const std::vector<decltype(&tz_base::ResizeSuperColumnSum_S16_4ch)> fours =
      TZ_EACH_BUILD_OF(ResizeSuperColumnSum_S16_4ch);
  const std::vector<decltype(&tz_base::ResizeSuperColumnSum_S16_3ch)> threes =
      TZ_EACH_BUILD_OF(ResizeSuperColumnSum_S16_3ch);
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(int64_t{-32768} * 65537));
  const std::vector<int16_t> tall(4 * 65537, -32768);
  int32_t out[4] = {};
  fours[b](tall.data(), 4 * 2, 1, 65537, out);
  EXPECT_EQ(std::vector<int32_t>(out, out + 4), std::vector<int32_t>(4, wrapped));
  int32_t out3[3] = {};
  threes[b](tall.data(), 3 * 2, 1, 65537, out3, 3);
  EXPECT_EQ(std::vector<int32_t>(out3, out3 + 3), std::vector<int32_t>(3, wrapped));
}

// Through the driver, with source, destination and a work buffer of exactly
// the queried size against guard pages: an interleaved image (four channels,
// three, or three of four) equals the one-channel runs on its separated planes,
// within 1 for integer samples and a relative 1e-6 for float ones.
// Float blocks stay small enough (at most 4 x 4) for the relative 1e-6 of
// two orders of addition.
template <class T>
void CompareWithPlanes(int b, Layout L, uint64_t seed) {
  Rng r{seed};
  int compared = 0;
  for (int iter = 0; iter < 40; ++iter) {
    const RandomCall c = MakeCall(r, true, 90, std::is_same_v<T, float> ? 0.25 : 0.01);
    if (!c.ok) continue;
    const ResizeParams& p = c.p;
    const int32_t W = c.srcSize.width, H = c.srcSize.height;
    std::vector<T> image = RandomSamples<T>(r, static_cast<size_t>(W) * H * L.S);
    if constexpr (std::is_same_v<T, float>)
      for (auto& v : image) v = std::fabs(v) + 1.0f;  // no cancellation
    const int32_t DW = p.dstX + p.dstWidth, DH = p.dstY + p.dstHeight;
    auto run = [&](const T* src, int32_t S, ResizeLayout layout, int32_t channels) {
      tztest::GuardPageBlock s(static_cast<size_t>(W) * H * S * sizeof(T));
      std::memcpy(s.data(), src, static_cast<size_t>(W) * H * S * sizeof(T));
      tztest::GuardPageBlock d(static_cast<size_t>(DW) * DH * S * sizeof(T));
      std::memset(d.data(), 0x5A, static_cast<size_t>(DW) * DH * S * sizeof(T));
      int32_t bytes = 0;
      EXPECT_EQ(
          tz_base::CalcResizeWorkSize(c.srcRoi, c.dstRoi, channels, InterpSuperSample, &bytes),
          StatusOk);
      tztest::GuardPageBlock work(static_cast<size_t>(bytes));
      EXPECT_EQ(kDrivers[b]({.src = s.data(),
                             .srcSize = c.srcSize,
                             .srcStep = W * S * static_cast<int32_t>(sizeof(T)),
                             .dst = d.data(),
                             .dstStep = DW * S * static_cast<int32_t>(sizeof(T)),
                             .dstX = p.dstX,
                             .dstY = p.dstY,
                             .dstWidth = p.dstWidth,
                             .dstHeight = p.dstHeight,
                             .xRatio = p.xRatio,
                             .yRatio = p.yRatio,
                             .xOffset = p.xOffset,
                             .yOffset = p.yOffset,
                             .norm = p.norm,
                             .mode = ResizeMode::SuperSample,
                             .buffer = work.data(),
                             .layout = layout,
                             .sampleType = tztest::kSampleTypeOf<T>}),
                StatusOk);
      const T* o = reinterpret_cast<const T*>(d.data());
      return std::vector<T>(o, o + static_cast<size_t>(DW) * DH * S);
    };
    const ResizeLayout layout = L.K == 4 ? LayoutFour : L.S == 4 ? LayoutThreeOfFour : LayoutThree;
    const std::vector<T> whole = run(image.data(), L.S, layout, L.K);
    for (int ch = 0; ch < L.S; ++ch) {
      std::vector<T> plane(static_cast<size_t>(W) * H);
      for (size_t i = 0; i < plane.size(); ++i) plane[i] = image[i * L.S + ch];
      const std::vector<T> one =
          ch < L.K ? run(plane.data(), 1, LayoutOneChannel, 1) : std::vector<T>();
      for (int32_t y = 0; y < DH; ++y)
        for (int32_t x = 0; x < DW; ++x) {
          const T got = whole[(static_cast<size_t>(y) * DW + x) * L.S + ch];
          const bool inside = x >= p.dstX && y >= p.dstY && ch < L.K;
          if (!inside) {
            const T canary = Canary<T>();
            ASSERT_EQ(0, std::memcmp(&got, &canary, sizeof(T))) << x << "," << y << " " << ch;
            continue;
          }
          const double want = static_cast<double>(one[static_cast<size_t>(y) * DW + x]);
          if constexpr (std::is_same_v<T, float>)
            ASSERT_NEAR(got, want, 1e-6 * std::fabs(want)) << iter << " at " << x << "," << y;
          else
            ASSERT_NEAR(static_cast<double>(got), want, 1.0) << iter << " at " << x << "," << y;
        }
    }
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

TEST_P(SuperInt34, PixelsEqualTheirPlanes) {
  for (const Layout L : kLayouts) {
    CompareWithPlanes<uint8_t>(build(), L, 800 + 10 * L.K + L.S);
    CompareWithPlanes<uint16_t>(build(), L, 900 + 10 * L.K + L.S);
    CompareWithPlanes<int16_t>(build(), L, 1000 + 10 * L.K + L.S);
    CompareWithPlanes<float>(build(), L, 1100 + 10 * L.K + L.S);
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperInt34, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return tztest::BuildName(i.param);
                         });

}  // namespace
