// Each build's one-plane kernels against the scalar model of that build's
// order, bit for bit, over random footprints as the front end shapes them;
// the worked values of the scheme; column sums and block averages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "super_model.h"
#include "super_test_support.h"

namespace {

using namespace supertest;

class SuperKernel : public ::testing::TestWithParam<int> {
 protected:
  int build() const { return GetParam(); }
};

// A work row at a fixed offset from a 32-byte boundary, with room for the
// whole row (the model has no pieces).
struct WorkRow {
  std::vector<uint8_t> bytes;
  uint8_t* p;
  int32_t places;
  WorkRow(int64_t minPlaces, size_t offset)
      : bytes(static_cast<size_t>(minPlaces) * 8 + 256, 0xCD) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(bytes.data());
    p = bytes.data() + ((32 - a % 32) % 32) + offset;
    places = static_cast<int32_t>(minPlaces * 2);
  }
};

// K channels of pixels S samples apart (1, 1: one plane).
template <class T>
void CompareWithModel(int b, uint64_t seed, bool whole, int K = 1, int S = 1) {
  Rng r{seed};
  int compared = 0;
  for (int iter = 0; iter < 160; ++iter) {
    const RandomCall c = MakeCall(r, whole, K > 1 ? 120 : 300);
    if (!c.ok) continue;
    const ResizeParams& p = c.p;
    const ResizeSuperGeometry g = kSetups[b](c.srcSize, p.dstX, p.dstY, p.dstWidth, p.dstHeight,
                                             p.xRatio, p.yRatio, p.xOffset, p.yOffset);
    const int32_t W = c.srcSize.width, H = c.srcSize.height;
    const std::vector<T> image = RandomSamples<T>(r, static_cast<size_t>(W) * H * S);
    // The model's view: the rows from the first real one, the columns read.
    const int32_t rows = H - g.firstRow;
    const int32_t viewStride = g.srcCols * S;
    std::vector<T> view(static_cast<size_t>(rows) * viewStride);
    for (int32_t y = 0; y < rows; ++y)
      for (int32_t x = 0; x < viewStride; ++x)
        view[static_cast<size_t>(y) * viewStride + x] =
            image[(static_cast<size_t>(y + g.firstRow) * W + g.firstCol) * S + x];
    supermodel::Args a{g.srcCols,     p.dstWidth, p.dstHeight, g.topRepl,
                       g.bottomRepl,  g.leftRepl, g.rightRepl, g.xFirstCover,
                       g.yFirstCover, p.xRatio,   p.yRatio,    p.norm};
    const int64_t rowLen = int64_t{g.leftRepl} + g.srcCols + g.rightRepl;
    WorkRow work((rowLen + 16) * S, (r.Next() % 2) * 16);
    const size_t outSamples = static_cast<size_t>(p.dstWidth) * p.dstHeight * S;
    tztest::Guarded out(outSamples * sizeof(T));
    std::memset(out.data(), 0, outSamples * sizeof(T));
    const T* src = image.data() + (static_cast<size_t>(g.firstRow) * W + g.firstCol) * S;
    T* dst = reinterpret_cast<T*>(out.data());
    const int32_t srcStep = W * S * static_cast<int32_t>(sizeof(T));
    const int32_t dstStep = p.dstWidth * S * static_cast<int32_t>(sizeof(T));
    std::vector<T> expected;
    try {
      if (g.integerRatio) {
        expected = supermodel::Int(view, viewStride, rows, a, reinterpret_cast<uintptr_t>(work.p),
                                   b, K, S);
        if (K == 1)
          Kernels<T>::whole[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                               g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, p.xRatio, p.yRatio,
                               p.norm, work.p, work.places);
        else if (K == 4)
          Kernels<T>::whole4[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                                g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, p.xRatio,
                                p.yRatio, p.norm, work.p, work.places);
        else
          Kernels<T>::whole3[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                                g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, p.xRatio,
                                p.yRatio, p.norm, S, work.p, work.places);
      } else {
        expected = supermodel::Frac(view, viewStride, rows, a, reinterpret_cast<uintptr_t>(work.p),
                                    b, K, S);
        if (K == 1)
          Kernels<T>::frac[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                              g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover,
                              g.yFirstCover, p.xRatio, p.yRatio, p.norm, work.p, work.places);
        else if (K == 4)
          Kernels<T>::frac4[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                               g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover,
                               g.yFirstCover, p.xRatio, p.yRatio, p.norm, work.p, work.places);
        else
          Kernels<T>::frac3[b](src, dst, srcStep, dstStep, g.srcCols, p.dstWidth, p.dstHeight,
                               g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover,
                               g.yFirstCover, p.xRatio, p.yRatio, p.norm, S, work.p, work.places);
      }
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << "the model read outside the image (" << e.what() << ") at call " << iter;
      continue;
    }
    ASSERT_TRUE(out.Intact()) << iter;
    // A three-channel pixel's fourth sample stays as it was (0 here and in
    // the model).
    ASSERT_EQ(0, std::memcmp(expected.data(), dst, expected.size() * sizeof(T)))
        << "call " << iter << " src " << W << "x" << H << " factors " << c.xFactor << ","
        << c.yFactor << " shifts " << c.xShift << "," << c.yShift << " integer " << g.integerRatio
        << " channels " << K << "/" << S;
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

TEST_P(SuperKernel, FractionalMatchesTheBuildsModel) {
  CompareWithModel<uint8_t>(build(), 11, false);
  CompareWithModel<uint16_t>(build(), 12, false);
  CompareWithModel<int16_t>(build(), 13, false);
  CompareWithModel<float>(build(), 14, false);
}

TEST_P(SuperKernel, PixelsMatchTheBuildsModel) {
  for (int layout = 0; layout < 3; ++layout) {
    const int K = layout == 0 ? 4 : 3, S = layout == 1 ? 3 : 4;
    for (bool whole : {false, true}) {
      const uint64_t seed = 100 + 10 * layout + whole;
      CompareWithModel<uint8_t>(build(), seed, whole, K, S);
      CompareWithModel<uint16_t>(build(), seed + 1, whole, K, S);
      CompareWithModel<int16_t>(build(), seed + 2, whole, K, S);
      CompareWithModel<float>(build(), seed + 3, whole, K, S);
    }
  }
}

TEST_P(SuperKernel, WholeRatioMatchesTheBuildsModel) {
  CompareWithModel<uint8_t>(build(), 21, true);
  CompareWithModel<uint16_t>(build(), 22, true);
  CompareWithModel<int16_t>(build(), 23, true);
  CompareWithModel<float>(build(), 24, true);
}

// One source row through the fractional kernel: ratio, first share 0, no
// replicas, one destination row.
template <class T>
std::vector<T> FracRow(int b, const std::vector<T>& row, int32_t dstWidth, double xRatio,
                       double norm) {
  std::vector<T> out(static_cast<size_t>(dstWidth));
  WorkRow work(static_cast<int64_t>(row.size()) + 16, 0);
  Kernels<T>::frac[b](row.data(), out.data(), 0, 0, static_cast<int32_t>(row.size()), dstWidth, 1,
                      0, 0, 0, 0, 0.0, 0.0, xRatio, 1.0, norm, work.p, work.places);
  return out;
}

TEST_P(SuperKernel, FractionalWorkedValues) {
  EXPECT_EQ(FracRow<uint8_t>(build(), {100, 127, 128, 200}, 4, 1.0, 0.5),
            (std::vector<uint8_t>{50, 64, 64, 100}));
  EXPECT_EQ(FracRow<uint8_t>(build(), {4, 0, 0, 0}, 2, 1.6, 0.625)[0], 3);
  const std::vector<uint16_t> u =
      FracRow<uint16_t>(build(), {3, 7, 20, 11, 65535, 65535, 65535, 65535}, 5, 1.6, 0.625);
  EXPECT_EQ(u[0], 4);
  EXPECT_EQ(u[1], 16);
  EXPECT_EQ(u[3], 65535);
  EXPECT_EQ(u[4], 65535);
  EXPECT_EQ(FracRow<uint16_t>(build(), {65535, 0, 0, 1}, 2, 2.0, 0.5),
            (std::vector<uint16_t>{32768, 1}));
  EXPECT_EQ(FracRow<int16_t>(build(), {5, -5, 1, -1, 0, 3, -3, 32767, -32768}, 9, 1.0, 0.5),
            (std::vector<int16_t>{3, -3, 1, -1, 0, 2, -2, 16384, -16384}));
  const std::vector<int16_t> s =
      FracRow<int16_t>(build(), {-3, -7, 20, 11, 32767, 32767, 32767, 32767}, 5, 1.6, 0.625);
  EXPECT_EQ(s[0], -4);
  EXPECT_EQ(s[1], 12);
  EXPECT_EQ(s[4], 32767);
}

// Regression: a result past the sample's range wrapped (255.67 stored as
// 0); it saturates, and a NaN stores the lower end.
TEST_P(SuperKernel, ResultsPastTheRangeSaturate) {
  EXPECT_EQ(FracRow<uint8_t>(build(), {255, 255}, 2, 1.0, 1.00263)[0], 255);
  EXPECT_EQ(FracRow<uint16_t>(build(), {40000, 40000}, 1, 2.0, 1.0)[0], 65535);
  EXPECT_EQ(FracRow<int16_t>(build(), {32767, 32767}, 1, 2.0, 0.6)[0], 32767);
  EXPECT_EQ(FracRow<int16_t>(build(), {-32768, -32768}, 1, 2.0, 0.6)[0], -32768);
  EXPECT_EQ(FracRow<int16_t>(build(), {100, 100}, 1, 2.0, std::nan(""))[0], -32768);
  EXPECT_EQ(FracRow<uint8_t>(build(), {100, 100}, 1, 2.0, std::nan(""))[0], 0);
}

// One float plane through the fractional kernel without replicas: cols
// columns of img's rows, the first shares and ratios given, a work row of
// `places` places (small ones walk the columns again in every row, or load
// the row in pieces).
std::vector<float> FracPlane(int b, const std::vector<float>& img, int32_t cols, int32_t dstWidth,
                             int32_t dstHeight, double xFirst, double yFirst, double xRatio,
                             double yRatio, int32_t places) {
  std::vector<float> out(static_cast<size_t>(dstWidth) * dstHeight, -1.0f);
  std::vector<float> work(static_cast<size_t>(places));
  Kernels<float>::frac[b](img.data(), out.data(), cols * 4, dstWidth * 4, cols, dstWidth, dstHeight,
                          0, 0, 0, 0, xFirst, yFirst, xRatio, yRatio, 1.0, work.data(), places);
  return out;
}

// A share of 1e-7 or less is left out, first or last: at a ratio of
// 2.99999995 the second destination row (column) passes over the third
// source row with a share of 5e-8, and at 2.00000005 the first one ends on
// it with a remainder of 5e-8. Only that row holds a value, so each of
// those destination values is 0 exactly. Columns are tried with the spans
// tabled, walked in every row, and with the row loaded in pieces.
TEST_P(SuperKernel, SmallSharesAreLeftOut) {
  const std::vector<float> line = {0, 0, 1000, 0, 0, 0};
  const float kept = static_cast<float>(1000.0 * (2.99999995 - 2.0));
  std::vector<float> out = FracPlane(build(), line, 1, 1, 2, 0.0, 0.0, 1.0, 2.99999995, 64);
  EXPECT_EQ(out[0], kept);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(FracPlane(build(), line, 1, 1, 2, 0.0, 0.0, 1.0, 2.00000005, 64)[0], 0.0f);
  for (int32_t places : {64, 6, 2}) {
    SCOPED_TRACE(places);
    out = FracPlane(build(), line, 6, 2, 1, 0.0, 0.0, 2.99999995, 1.0, places);
    EXPECT_EQ(out[0], kept);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(FracPlane(build(), line, 6, 2, 1, 0.0, 0.0, 2.00000005, 1.0, places)[0], 0.0f);
  }
}

// The very first share counts from above 1e-10 on: a first share of 5e-8
// weighs the first row (column) and shifts the whole ones after it, so
// 1000, 0, 0 at a ratio of 2 averages to 1000 * 5e-8, not 1000.
TEST_P(SuperKernel, FirstShareCountsAboveTheStartTolerance) {
  const std::vector<float> line = {1000, 0, 0};
  const float share = static_cast<float>(1000.0 * 5e-8);
  EXPECT_EQ(FracPlane(build(), line, 1, 1, 1, 0.0, 5e-8, 1.0, 2.0, 64)[0], share);
  for (int32_t places : {64, 4, 2}) {
    SCOPED_TRACE(places);
    EXPECT_EQ(FracPlane(build(), line, 3, 1, 1, 5e-8, 0.0, 2.0, 1.0, places)[0], share);
  }
}

// Signed 16-bit values round half away from zero as v - 0.5 (v + 0.5)
// truncated: v = -1 * (the double below 1/2) lies just above -0.5, yet
// v - 0.5 rounds to -1 exactly, so -1 is stored (and 1 for +1). Every
// kernel of the type, the four-channel vector stores included.
TEST_P(SuperKernel, SignedOutputJustAboveMinusHalf) {
  const double norm = std::nextafter(0.5, 0.0);
  const std::vector<int16_t> px = {-1, 1, -1, 1}, want = {-1, 1, -1, 1};
  std::vector<float> work(64);
  auto run = [&](auto call, int32_t samples) {
    std::vector<int16_t> out(4, 7);
    call(out.data());
    for (int32_t c = 0; c < samples; ++c) EXPECT_EQ(out[c], want[c]) << "sample " << c;
    for (int32_t c = samples; c < 4; ++c) EXPECT_EQ(out[c], 7) << "sample " << c;
  };
  const int b = build();
  using K = Kernels<int16_t>;
  run(
      [&](int16_t* o) {
        K::frac[b](px.data(), o, 0, 0, 2, 2, 1, 0, 0, 0, 0, 0.0, 0.0, 1.0, 1.0, norm, work.data(),
                   64);
      },
      2);
  run(
      [&](int16_t* o) {
        K::whole[b](px.data(), o, 0, 0, 2, 2, 1, 0, 0, 0, 0, 1.0, 1.0, norm, work.data(), 64);
      },
      2);
  run(
      [&](int16_t* o) {
        K::frac4[b](px.data(), o, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0.0, 0.0, 1.0, 1.0, norm, work.data(),
                    64);
      },
      4);
  run(
      [&](int16_t* o) {
        K::whole4[b](px.data(), o, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1.0, 1.0, norm, work.data(), 64);
      },
      4);
  for (int32_t stride : {3, 4}) {
    SCOPED_TRACE(stride);
    run(
        [&](int16_t* o) {
          K::frac3[b](px.data(), o, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0.0, 0.0, 1.0, 1.0, norm, stride,
                      work.data(), 64);
        },
        3);
    run(
        [&](int16_t* o) {
          K::whole3[b](px.data(), o, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1.0, 1.0, norm, stride, work.data(),
                       64);
        },
        3);
  }
}

template <class T>
std::vector<T> IntBlock(int b, const std::vector<T>& img, int32_t w, int32_t h, int32_t dstWidth,
                        int32_t dstHeight, double xRatio, double yRatio, double norm,
                        int32_t top = 0, int32_t bottom = 0, int32_t left = 0, int32_t right = 0) {
  std::vector<T> out(static_cast<size_t>(dstWidth) * dstHeight);
  WorkRow work(w + left + right + 16, 0);
  Kernels<T>::whole[b](img.data(), out.data(), w * static_cast<int32_t>(sizeof(T)),
                       dstWidth * static_cast<int32_t>(sizeof(T)), w, dstWidth, dstHeight, top,
                       bottom, left, right, xRatio, yRatio, norm, work.p, work.places);
  (void)h;
  return out;
}

TEST_P(SuperKernel, WholeRatioWorkedValues) {
  // 2 x 2 blocks summing to 0, 1, 2, 6 and 1020.
  const std::vector<uint8_t> img = {0, 0, 1, 0, 1, 1, 3, 3, 255, 255,
                                    0, 0, 0, 0, 0, 0, 0, 0, 255, 255};
  EXPECT_EQ(IntBlock<uint8_t>(build(), img, 10, 2, 5, 1, 2.0, 2.0, 0.25),
            (std::vector<uint8_t>{0, 0, 1, 2, 255}));
  const std::vector<int16_t> s = {10, 0, -10, 0, 2, 0, -2, 0, -1, 0, 0, 0, 7, 0,
                                  0,  0, 0,   0, 0, 0, 0,  0, 0,  0, 0, 0, 0, 0};
  EXPECT_EQ(IntBlock<int16_t>(build(), s, 14, 2, 7, 1, 2.0, 2.0, 0.25),
            (std::vector<int16_t>{3, -3, 1, -1, 0, 0, 2}));
  // Edge columns again: a, a, b, c, d, d in pairs over 2 rows.
  const std::vector<uint16_t> e = {1, 2, 3, 4, 1, 2, 3, 4};
  EXPECT_EQ(IntBlock<uint16_t>(build(), e, 4, 2, 3, 1, 2.0, 2.0, 0.25, 0, 0, 1, 1),
            (std::vector<uint16_t>{1, 3, 4}));
  // One row: row 0 twice (top replica) and row 1 once.
  const std::vector<uint8_t> t = {10, 40, 70};
  EXPECT_EQ(IntBlock<uint8_t>(build(), t, 1, 3, 1, 1, 1.0, 3.0, 1.0 / 3, 1, 0),
            (std::vector<uint8_t>{20}));
}

// Exact 8-bit halvings of every width: (a + b + c + d + 2) >> 2.
TEST_P(SuperKernel, HalvingOfEveryWidth) {
  Rng r{9};
  for (int32_t w = 1; w <= 70; ++w) {
    const std::vector<uint8_t> img = RandomSamples<uint8_t>(r, static_cast<size_t>(4 * w) * 3);
    const std::vector<uint8_t> out =
        IntBlock<uint8_t>(build(), img, 2 * w, 6, w, 3, 2.0, 2.0, 0.25);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* a = &img[static_cast<size_t>(2 * y) * 2 * w + 2 * x];
        const int sum = a[0] + a[1] + a[2 * w] + a[2 * w + 1];
        ASSERT_EQ(out[static_cast<size_t>(y) * w + x], (sum + 2) >> 2) << w << " " << x << "," << y;
      }
  }
}

// Halvings whose source reaches 16 MiB store their output past the caches:
// one plane and four channels, either side of that size, with padded steps
// and destinations off their 16-byte alignment by whole and by partial
// pixels, give (a + b + c + d + 2) >> 2 and touch nothing beside the rows.
TEST_P(SuperKernel, LargeHalvingsMatchReference) {
  const struct {
    int32_t channels, dstWidth, dstHeight, srcPad, dstPad, dstOffset;
  } cases[] = {
      {1, 2048, 2047, 0, 0, 0},    // a source just under 16 MiB
      {1, 2048, 2048, 0, 0, 0},    // exactly 16 MiB
      {1, 2051, 2060, 16, 5, 7},   // odd offsets and steps
      {4, 1024, 1023, 0, 0, 4},    // four channels, just under 16 MiB
      {4, 1024, 1024, 0, 0, 4},    // four channels, one pixel off the boundary
      {4, 1027, 1030, 32, 12, 2},  // off by half a pixel: no boundary is reachable
  };
  Rng r{31};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " x " << c.dstWidth << "x" << c.dstHeight
                                    << " at " << c.dstOffset);
    const int32_t rowOut = c.channels * c.dstWidth;
    const int32_t srcStep = 2 * rowOut + c.srcPad, dstStep = rowOut + c.dstPad;
    const std::vector<uint8_t> img =
        RandomSamples<uint8_t>(r, static_cast<size_t>(srcStep) * 2 * c.dstHeight);
    const size_t span = static_cast<size_t>(dstStep) * (c.dstHeight - 1) + rowOut;
    tztest::Guarded dst(span + c.dstOffset);
    uint8_t* d = dst.data() + c.dstOffset;
    std::vector<uint8_t> before(d, d + span);
    WorkRow work(2 * static_cast<int64_t>(rowOut) + 16, 0);
    if (c.channels == 1)
      Kernels<uint8_t>::whole[build()](img.data(), d, srcStep, dstStep, 2 * c.dstWidth, c.dstWidth,
                                       c.dstHeight, 0, 0, 0, 0, 2.0, 2.0, 0.25, work.p,
                                       work.places);
    else
      Kernels<uint8_t>::whole4[build()](img.data(), d, srcStep, dstStep, 2 * c.dstWidth, c.dstWidth,
                                        c.dstHeight, 0, 0, 0, 0, 2.0, 2.0, 0.25, work.p,
                                        work.places);
    EXPECT_TRUE(dst.Intact());
    int64_t wrong = 0;
    for (int32_t y = 0; y < c.dstHeight; ++y) {
      for (int32_t i = 0; i < rowOut; ++i) {
        const int32_t ch = i % c.channels, x = i / c.channels;
        const uint8_t* p = &img[static_cast<size_t>(2 * y) * srcStep + 2 * x * c.channels + ch];
        const int sum = p[0] + p[c.channels] + p[srcStep] + p[srcStep + c.channels];
        wrong += d[static_cast<size_t>(y) * dstStep + i] != (sum + 2) >> 2;
      }
      for (int32_t i = rowOut; i < dstStep && y + 1 < c.dstHeight; ++i)
        wrong +=
            d[static_cast<size_t>(y) * dstStep + i] != before[static_cast<size_t>(y) * dstStep + i];
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Regression: block sums wrapped at 32 bits (an 8192 x 8192 block of 255
// averaged to 63).
TEST_P(SuperKernel, BlockSumsDoNotWrap) {
  const int32_t n = 8192;
  const std::vector<uint8_t> img(static_cast<size_t>(n) * n, 255);
  const double norm = 1.0 / (8192.0 * 8192.0);
  EXPECT_EQ(IntBlock<uint8_t>(build(), img, n, n, 1, 1, n, n, norm)[0], 255);
  // Columns of 16-bit samples taller than 32-bit sums hold.
  const int32_t tall = 70000;
  const std::vector<uint16_t> col(static_cast<size_t>(tall) * 2, 65535);
  EXPECT_EQ(IntBlock<uint16_t>(build(), col, 2, tall, 1, 1, 2.0, tall, 1.0 / (2.0 * tall))[0],
            65535);
  const std::vector<int16_t> neg(static_cast<size_t>(tall) * 2, -32768);
  EXPECT_EQ(IntBlock<int16_t>(build(), neg, 2, tall, 1, 1, 2.0, tall, 1.0 / (2.0 * tall))[0],
            -32768);
}

// The float block averages: square blocks in their fixed orders (the AVX2
// build's balanced column trees), rectangular ones left to right.
TEST_P(SuperKernel, BlockAverageWindows) {
  auto block = [&](int32_t x, int32_t y, std::vector<float> img, double norm) {
    return IntBlock<float>(build(), img, x, y, 1, 1, x, y, norm)[0];
  };
  std::vector<float> b8(64, 0.0f);
  b8[0] = 16777216.0f;
  for (int r = 1; r < 8; ++r) b8[static_cast<size_t>(r) * 8] = 1.0f;
  EXPECT_EQ(block(8, 8, b8, 0.0), build() == tztest::kAvx2 ? 262144.09375f : 262144.0f);
  std::vector<float> b16(256, 0.0f);
  b16[0] = 16777216.0f;
  for (int r = 1; r < 16; ++r) b16[static_cast<size_t>(r) * 16] = 1.0f;
  EXPECT_EQ(block(16, 16, b16, 0.0), build() == tztest::kAvx2 ? 65536.0546875f : 65536.0f);
  // 8 x 2 with 1e8 over 0 in the first column and 3 over 0 in the others:
  // every 3 is lost left to right.
  std::vector<float> r8(16, 0.0f);
  r8[0] = 1e8f;
  for (int k = 1; k < 8; ++k) r8[k] = 3.0f;
  EXPECT_EQ(block(8, 2, r8, 1.0 / 16), static_cast<float>(1e8 / 16));
  std::vector<float> r16(32, 0.0f);
  r16[0] = 16777216.0f;
  for (int k = 1; k < 16; ++k) r16[k] = 1.0f;
  EXPECT_EQ(block(16, 2, r16, 1.0 / 32), 524288.0f);
  // A 4 x 8 block of i + 100 k.
  std::vector<float> r48(8 * 8);
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 8; ++i)
      r48[static_cast<size_t>(k) * 8 + i] = static_cast<float>(i + 100 * k);
  const std::vector<float> two = IntBlock<float>(build(), r48, 8, 8, 2, 1, 4.0, 8.0, 1.0 / 32);
  EXPECT_EQ(two[0], 351.5f);
  EXPECT_EQ(two[1], 355.5f);
  // A block of -0 stays -0 in the square kernels.
  const float z = block(2, 2, {-0.0f, -0.0f, -0.0f, -0.0f}, 0.25);
  EXPECT_TRUE(std::signbit(z));
}

// The 4 x 4 block adds its outputs in pairs, ((s0 + s1) + (s2 + s3)) of
// columns summed (a + b) + (c + d), and an odd last output of a row as
// ((s0 + s2) + (s1 + s3)) of columns summed ((a + b) + c) + d. Block A
// (a column 2^24, 0, 1, 1) keeps its two 1s only in the pair order, block
// B (a row 2^24, 1, 0, 1) only in the odd last one.
TEST_P(SuperKernel, FourByFourPairAndOddLastOrders) {
  const float t24 = 16777216.0f;
  auto row = [&](bool blockA) {
    std::vector<float> img(4 * 12, 0.0f);
    for (int j = 0; j < 3; ++j) {
      float* block = &img[static_cast<size_t>(4 * j)];
      if (blockA) {
        block[0] = t24;
        block[2 * 12] = 1.0f;
        block[3 * 12] = 1.0f;
      } else {
        block[0] = t24;
        block[1] = 1.0f;
        block[3] = 1.0f;
      }
    }
    return IntBlock<float>(build(), img, 12, 4, 3, 1, 4.0, 4.0, 0.0);
  };
  const float kept = 1048576.125f, lost = 1048576.0f;
  EXPECT_EQ(row(true), (std::vector<float>{kept, kept, lost}));
  EXPECT_EQ(row(false), (std::vector<float>{lost, lost, kept}));
}

// Float blocks of three- and four-channel whole ratios add in each build's
// order: a one-row block of 1, 2^24, -2^24 (four channels) keeps the 1 only
// from the right end; 2^-24, 2^-24, 1, 0 (three channels) keeps its two
// small values only left to right; eight columns 2^-24, 0, 2^-24, 0, 1, 0,
// 0, 0 lose them only in four lanes.
TEST_P(SuperKernel, PixelBlockOrders) {
  const float t24 = 16777216.0f, e = 1.0f / 16777216.0f;
  auto four = [&](std::vector<float> values) {
    std::vector<float> img;
    for (float v : values) img.insert(img.end(), {v, v, v, v});
    std::vector<float> out(4);
    WorkRow work(static_cast<int64_t>(img.size()) + 16, 0);
    Kernels<float>::whole4[build()](
        img.data(), out.data(), 0, 0, static_cast<int32_t>(values.size()), 1, 1, 0, 0, 0, 0,
        static_cast<double>(values.size()), 1.0, 1.0, work.p, work.places);
    return out[0];
  };
  auto three = [&](std::vector<float> values, double norm) {
    std::vector<float> img;
    for (float v : values) img.insert(img.end(), {v, v, v, 7.0f});
    std::vector<float> out(4, 9.0f);
    WorkRow work(static_cast<int64_t>(img.size()) + 16, 0);
    Kernels<float>::whole3[build()](
        img.data(), out.data(), 0, 0, static_cast<int32_t>(values.size()), 1, 1, 0, 0, 0, 0,
        static_cast<double>(values.size()), 1.0, norm, 4, work.p, work.places);
    EXPECT_EQ(out[3], 9.0f);  // the fourth sample is not written
    return out[0];
  };
  const bool fromRight = build() <= tztest::kSsse3;
  EXPECT_EQ(four({1.0f, t24, -t24}), fromRight ? 1.0f : 0.0f);
  const bool evenOdd = build() <= tztest::kSsse3;
  EXPECT_EQ(three({e, e, 1.0f, 0.0f}, 0.25), evenOdd ? 0.25f : 0.25f + e / 2);
  EXPECT_EQ(three({e, 0, e, 0, 1.0f, 0, 0, 0}, 0.125),
            build() == tztest::kSse41 ? 0.125f : 0.125f + e / 4);
}

// The AVX2 build forms sum * norm + 0.5 of 8- and 16-bit unsigned samples
// with one rounding: a sum of 100 with norm the largest double below 0.005
// stores 0 there and 1 in the builds that round the product first; with the
// double nearest 0.005 every build stores 1. Every layout and both kinds of
// kernel alike; 16-bit signed samples never fuse.
template <class T>
void CheckFusedWindow(int b) {
  const double below = std::nextafter(0.005, 0.0);
  for (double norm : {below, 0.005}) {
    const T expected = b == tztest::kAvx2 && norm == below ? 0 : 1;
    std::vector<T> px(4, T(100)), out(4, T(0));
    WorkRow work(64, 0);
    Kernels<T>::frac[b](px.data(), out.data(), 0, 0, 1, 1, 1, 0, 0, 0, 0, 0.0, 0.0, 1.0, 1.0, norm,
                        work.p, work.places);
    EXPECT_EQ(out[0], expected) << "fractional, one channel, norm " << norm;
    Kernels<T>::whole[b](px.data(), out.data(), 0, 0, 1, 1, 1, 0, 0, 0, 0, 1.0, 1.0, norm, work.p,
                         work.places);
    EXPECT_EQ(out[0], expected) << "whole, one channel";
    Kernels<T>::frac4[b](px.data(), out.data(), 0, 0, 1, 1, 1, 0, 0, 0, 0, 0.0, 0.0, 1.0, 1.0, norm,
                         work.p, work.places);
    EXPECT_EQ(out[3], expected) << "fractional, four channels";
    Kernels<T>::whole3[b](px.data(), out.data(), 0, 0, 1, 1, 1, 0, 0, 0, 0, 1.0, 1.0, norm, 4,
                          work.p, work.places);
    EXPECT_EQ(out[2], expected) << "whole, three channels";
  }
}

TEST_P(SuperKernel, FusedOutputWindow) {
  CheckFusedWindow<uint8_t>(build());
  CheckFusedWindow<uint16_t>(build());
  // Signed: v = 100 * norm just below 0.5, v + 0.5 rounded: 1 in every build.
  std::vector<int16_t> px(4, 100), out(4, 0);
  WorkRow work(64, 0);
  Kernels<int16_t>::whole4[build()](px.data(), out.data(), 0, 0, 1, 1, 1, 0, 0, 0, 0, 1.0, 1.0,
                                    std::nextafter(0.005, 0.0), work.p, work.places);
  EXPECT_EQ(out[0], 1);
}

// Four-channel fractional pixels: the worked row 10, 20, 30, 40, 50 at 2.5
// (18 and 42; 22 with a first share of 0.5), and the builds' groupings of a
// whole run of 1 and seven 2^-24 (ratio 8.5) or 1 and six (ratio 7.5).
TEST_P(SuperKernel, FourChannelWorkedValues) {
  auto row4 = [](std::vector<float> v) {
    std::vector<float> px;
    for (float x : v) px.insert(px.end(), {x, x, x, x});
    return px;
  };
  const std::vector<float> worked = row4({10, 20, 30, 40, 50});
  std::vector<uint8_t> bytes(worked.begin(), worked.end());
  std::vector<uint8_t> out(8, 0);
  WorkRow work(64, 0);
  Kernels<uint8_t>::frac4[build()](bytes.data(), out.data(), 0, 0, 5, 2, 1, 0, 0, 0, 0, 0.0, 0.0,
                                   2.5, 1.0, 0.4, work.p, work.places);
  EXPECT_EQ(out, (std::vector<uint8_t>{18, 18, 18, 18, 42, 42, 42, 42}));
  Kernels<uint8_t>::frac4[build()](bytes.data(), out.data(), 0, 0, 5, 1, 1, 0, 0, 0, 0, 0.5, 0.0,
                                   2.5, 1.0, 0.4, work.p, work.places);
  EXPECT_EQ(out[0], 22);

  const float e = 1.0f / 16777216.0f;
  auto grouped = [&](double ratio, int32_t cols) {
    std::vector<float> v(static_cast<size_t>(cols), e);
    v[0] = 1.0f;
    v[static_cast<size_t>(cols) - 1] = 0.0f;
    const std::vector<float> px = row4(v);
    std::vector<float> o(4);
    WorkRow w(static_cast<int64_t>(px.size()) + 16, 0);
    Kernels<float>::frac4[build()](px.data(), o.data(), 0, 0, cols, 1, 1, 0, 0, 0, 0, 0.0, 0.0,
                                   ratio, 1.0, 1.0, w.p, w.places);
    return o[0];
  };
  const float pairwise = 1.0f + 4 * e, lanes = 1.0f + 6 * e;
  EXPECT_EQ(grouped(8.5, 9), build() <= tztest::kSsse3 ? pairwise : lanes);
  EXPECT_EQ(grouped(7.5, 8), build() <= tztest::kSse41 ? pairwise : 1.0f);
}

// Three channels of four-sample pixels: the fourth sample, even a NaN, has
// no effect and the fourth destination sample is not written.
TEST_P(SuperKernel, FourthSampleOfThreeChannelPixels) {
  Rng r{77};
  for (bool whole : {false, true}) {
    std::vector<float> px = RandomSamples<float>(r, 4 * 12 * 6);
    std::vector<float> clean = px;
    for (size_t i = 3; i < px.size(); i += 4) {
      px[i] = std::nanf("");
      clean[i] = 0.0f;
    }
    auto run = [&](const std::vector<float>& img) {
      std::vector<float> out(4 * 4 * 2, 5.0f);
      WorkRow work(4 * 12 + 64, 0);
      if (whole)
        Kernels<float>::whole3[build()](img.data(), out.data(), 12 * 16, 4 * 16, 12, 4, 2, 0, 0, 0,
                                        0, 3.0, 3.0, 1.0 / 9, 4, work.p, work.places);
      else
        Kernels<float>::frac3[build()](img.data(), out.data(), 12 * 16, 4 * 16, 12, 4, 2, 0, 0, 0,
                                       0, 0.25, 0.0, 2.5, 2.5, 0.16, 4, work.p, work.places);
      return out;
    };
    const std::vector<float> a = run(px), b = run(clean);
    EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << whole;
    for (size_t i = 3; i < a.size(); i += 4) EXPECT_EQ(a[i], 5.0f) << i;
  }
}

TEST_P(SuperKernel, RatioCodesAndTable) {
  const int32_t* codes[] = {tz_base::ResizeSuperRatioCodeTable, tz_ssse3::ResizeSuperRatioCodeTable,
                            tz_sse41::ResizeSuperRatioCodeTable, tz_avx::ResizeSuperRatioCodeTable,
                            tz_avx2::ResizeSuperRatioCodeTable};
  for (int i = 0; i <= 16; ++i) {
    const int32_t expected = i == 2 ? 0 : i == 4 ? 1 : i == 8 ? 2 : i == 16 ? 3 : -1;
    EXPECT_EQ(codes[build()][i], expected) << i;
  }
}

// Each build's block-average table holds its own members, but BuildSse41's
// rectangular entries, which are the baseline's.
TEST(SuperBlockAverageTable, EntriesAndTheirOwners) {
  using Fn = ResizeSuperBlockAverageFn;
  const Fn* tables[] = {
      tz_base::ResizeSuperBlockAverageTable, tz_ssse3::ResizeSuperBlockAverageTable,
      tz_sse41::ResizeSuperBlockAverageTable, tz_avx::ResizeSuperBlockAverageTable,
      tz_avx2::ResizeSuperBlockAverageTable};
  struct Entry {
    int index;
    bool square;
    std::vector<Fn> members;
  };
  // The entry of block X x Y: 4 * code(X) + code(Y).
  auto code = [](int r) { return r == 2 ? 0 : r == 4 ? 1 : r == 8 ? 2 : 3; };
#define TZ_TABLE_ENTRY(X, Y, square) \
  Entry { 4 * code(X) + code(Y), square, TZ_EACH_BUILD_OF(TZ_SUPER_BLOCK_AVERAGE(X, Y)) }
#define TZ_SQUARE_ENTRY(X, Y) TZ_TABLE_ENTRY(X, Y, true),
#define TZ_RECT_ENTRY(X, Y) TZ_TABLE_ENTRY(X, Y, false),
  const std::vector<Entry> entries = {TZ_SUPER_SQUARE_BLOCKS(TZ_SQUARE_ENTRY)
                                          TZ_SUPER_RECT_BLOCKS(TZ_RECT_ENTRY)};
#undef TZ_RECT_ENTRY
#undef TZ_SQUARE_ENTRY
#undef TZ_TABLE_ENTRY
  ASSERT_EQ(entries.size(), 16u);
  for (const Entry& e : entries)
    for (int b = 0; b < tz::kBuildCount; ++b) {
      EXPECT_EQ(tables[b][e.index], e.members[static_cast<size_t>(b)])
          << "entry " << e.index << " build " << b;
      const bool shared = b == tztest::kSse41 && !e.square;
      EXPECT_EQ(tables[b][e.index] == tables[tztest::kBase][e.index], b == tztest::kBase || shared)
          << "entry " << e.index << " build " << b;
    }
}

// Each one-plane column sum against plain sums in its type: integers
// widened (zero-extended for the unsigned types), floats from +0 in row
// order; rows walked upward with a negative step; nothing written past
// `count`. Counts on both sides of the vector steps.
template <class T, class Sum, class F>
void CheckColumnSums(const F& sum, uint64_t seed) {
  Rng r{seed};
  for (uint32_t count : {0u, 1u, 5u, 8u, 13u, 16u, 17u, 37u})
    for (uint64_t rows : {1u, 3u, 7u})
      for (bool upward : {false, true}) {
        const std::vector<T> a = RandomSamples<T>(r, static_cast<size_t>(count) * rows + 1);
        std::vector<Sum> out(count + 4);
        std::memset(out.data(), 0xCD, out.size() * sizeof(Sum));
        const Sum canary = out[count];
        const int32_t step = static_cast<int32_t>(count * sizeof(T)) * (upward ? -1 : 1);
        const T* first = a.data() + (upward ? static_cast<size_t>(count) * (rows - 1) : 0);
        sum(first, step, count, rows, out.data());
        for (uint32_t i = 0; i < count; ++i) {
          Sum want{0};
          for (uint64_t k = 0; k < rows; ++k) {
            const int64_t row = upward ? -static_cast<int64_t>(k) : static_cast<int64_t>(k);
            want = static_cast<Sum>(want + static_cast<Sum>(first[row * count + i]));
          }
          ASSERT_EQ(0, std::memcmp(&out[i], &want, sizeof(Sum)))
              << "count " << count << " rows " << rows << " upward " << upward << " at " << i;
        }
        ASSERT_EQ(0, std::memcmp(&out[count], &canary, sizeof(Sum))) << count;
      }
}

TEST_P(SuperKernel, ColumnSums) {
  const int b = build();
  using U8 = decltype(&tz_base::ResizeSuperColumnSum_U8_1ch);
  using U16 = decltype(&tz_base::ResizeSuperColumnSum_U16_1ch);
  using S16 = decltype(&tz_base::ResizeSuperColumnSum_S16_1ch);
  using F32 = decltype(&tz_base::ResizeSuperColumnSum_F32_1ch);
  const std::vector<U8> u8 = TZ_EACH_BUILD_OF(ResizeSuperColumnSum_U8_1ch);
  const std::vector<U16> u16 = TZ_EACH_BUILD_OF(ResizeSuperColumnSum_U16_1ch);
  const std::vector<S16> s16 = TZ_EACH_BUILD_OF(ResizeSuperColumnSum_S16_1ch);
  const std::vector<F32> f32 = TZ_EACH_BUILD_OF(ResizeSuperColumnSum_F32_1ch);
  CheckColumnSums<uint8_t, uint32_t>(u8[b], 5);
  CheckColumnSums<uint16_t, uint32_t>(u16[b], 6);
  CheckColumnSums<int16_t, int32_t>(s16[b], 7);
  CheckColumnSums<float, float>(f32[b], 8);

  // Bytes of 257 rows of 255 still fit 16 bits (65535); 258 rows do not.
  for (uint64_t rows : {257u, 258u}) {
    const std::vector<uint8_t> full(37 * rows, 255);
    std::vector<uint32_t> out(37);
    u8[b](full.data(), 37, 37, rows, out.data());
    EXPECT_EQ(out, std::vector<uint32_t>(37, static_cast<uint32_t>(255 * rows))) << rows;
  }
  const std::vector<int16_t> m(3, -32768);
  int32_t low = 0;
  s16[b](m.data(), 2, 1, 3, &low);
  EXPECT_EQ(low, -98304);
  // Past -2^31 the signed sums wrap modulo 2^32, in the vector columns and
  // the scalar one alike (65537 rows of -32768).
  const std::vector<int16_t> tall(9 * 65537, -32768);
  std::vector<int32_t> wrapped(9);
  s16[b](tall.data(), 9 * 2, 9, 65537, wrapped.data());
  EXPECT_EQ(wrapped, std::vector<int32_t>(
                         9, static_cast<int32_t>(static_cast<uint32_t>(int64_t{-32768} * 65537))));
  // Floats: each addition rounds, in row order (1e8 then fifteen 1s stays
  // 1e8), and a single row of -0 sums to +0.
  std::vector<float> col(16 * 17, 1.0f);
  for (int i = 0; i < 17; ++i) col[static_cast<size_t>(i)] = 1e8f;
  std::vector<float> sums(17);
  f32[b](col.data(), 17 * 4, 17, 16, sums.data());
  EXPECT_EQ(sums, std::vector<float>(17, 1e8f));
  const std::vector<float> zeros(17, -0.0f);
  f32[b](zeros.data(), 0, 17, 1, sums.data());
  for (float v : sums) EXPECT_FALSE(std::signbit(v));
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperKernel, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return tztest::BuildName(i.param);
                         });

}  // namespace
