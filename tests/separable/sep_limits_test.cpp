// The separable kernels, passes and stores at their limits: empty sizes
// touch nothing, tap counts below 1 give zeros without reading a table, the
// baseline's result does not depend on the edge counts, and the fixed cases
// that tell each build's edge arithmetic apart.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "resize/separable/separable.h"
#include "tz_fma.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

template <typename T>
using WeightOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

// Every member of one sample type, per build.
template <typename T>
struct Family;
#define TZ_SEP_LIMIT_MEMBERS(Name, T, W)                                                        \
  template <>                                                                                   \
  struct Family<T> {                                                                            \
    using Filter = void (*)(TZ_SEP_FILTER_ARGS(T, W));                                          \
    using Filter3 = void (*)(TZ_SEP_FILTER_3CH_ARGS(T, W));                                     \
    using Store = void (*)(W*, T*, int32_t);                                                    \
    using Store3 = void (*)(W*, T*, int32_t, int32_t);                                          \
    using Row = void (*)(const T*, W*, int32_t, int32_t, const int32_t*, const W*);             \
    using Row3 = void (*)(const T*, W*, int32_t, int32_t, const int32_t*, const W*, int32_t);   \
    using Column = void (*)(const W*, T*, int32_t, int32_t, const int32_t*, const W*);          \
    using Column3 = void (*)(const W*, T*, int32_t, int32_t, const int32_t*, const W*, int32_t); \
    static constexpr std::array<Filter, 5> filter1 = TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_1ch); \
    static constexpr std::array<Filter3, 5> filter3 =                                           \
        TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_3ch);                                         \
    static constexpr std::array<Filter, 5> filter4 = TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_4ch); \
    static constexpr std::array<Store, 5> store1 = TZ_EACH_BUILD_OF(ResizeSepStore_##Name##_1ch); \
    static constexpr std::array<Store3, 5> store3 = TZ_EACH_BUILD_OF(ResizeSepStore_##Name##_3ch); \
    static constexpr std::array<Store, 5> store4 = TZ_EACH_BUILD_OF(ResizeSepStore_##Name##_4ch); \
    static constexpr std::array<Row, 5> row1 = TZ_EACH_BUILD_OF(ResizeSepRowPass_##Name##_1ch); \
    static constexpr std::array<Row3, 5> row3 = TZ_EACH_BUILD_OF(ResizeSepRowPass_##Name##_3ch); \
    static constexpr std::array<Row, 5> row4 = TZ_EACH_BUILD_OF(ResizeSepRowPass_##Name##_4ch); \
    static constexpr std::array<Column, 5> column1 =                                            \
        TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_1ch);                                     \
    static constexpr std::array<Column3, 5> column3 =                                           \
        TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_3ch);                                     \
    static constexpr std::array<Column, 5> column4 =                                            \
        TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_4ch);                                     \
  };
TZ_SEP_TYPES(TZ_SEP_LIMIT_MEMBERS)

class SepLimits : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  int build() const { return GetParam(); }
  bool baseline() const { return GetParam() == tztest::kBase; }
};

INSTANTIATE_TEST_SUITE_P(AllBuilds, SepLimits, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

constexpr int32_t kEmpty[] = {0, -1, std::numeric_limits<int32_t>::min()};

// The layouts a kernel serves: (layout, pixelStride).
struct Layout {
  int32_t layout, S;
  int32_t C() const { return layout == 3 ? 3 : layout; }
};
constexpr Layout kLayouts[] = {{1, 1}, {3, 3}, {3, 4}, {4, 4}};

// One kernel call of a layout, every argument given.
template <typename T, typename W = WeightOf<T>>
void CallFilter(int build, const Layout& l, const T* src, T* dst, int32_t srcStep, int32_t dstStep,
                int32_t width, int32_t height, int32_t srcHeight, int32_t tapsX, int32_t tapsY,
                const int32_t* xIndex, const int32_t* yIndex, const W* xWeight, const W* yWeight,
                W* inter, W* rowAcc, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  if (l.layout == 1)
    Family<T>::filter1[build](src, dst, srcStep, dstStep, width, height, srcHeight, tapsX, tapsY,
                              xIndex, yIndex, xWeight, yWeight, inter, rowAcc, left, right, top,
                              bottom);
  else if (l.layout == 3)
    Family<T>::filter3[build](src, dst, srcStep, dstStep, width, height, srcHeight, l.S, tapsX,
                              tapsY, xIndex, yIndex, xWeight, yWeight, inter, rowAcc, left, right,
                              top, bottom);
  else
    Family<T>::filter4[build](src, dst, srcStep, dstStep, width, height, srcHeight, tapsX, tapsY,
                              xIndex, yIndex, xWeight, yWeight, inter, rowAcc, left, right, top,
                              bottom);
}

template <typename T, typename W = WeightOf<T>>
void CallStore(int build, const Layout& l, W* rowAcc, T* dst, int32_t width) {
  if (l.layout == 1) Family<T>::store1[build](rowAcc, dst, width);
  if (l.layout == 3) Family<T>::store3[build](rowAcc, dst, width, l.S);
  if (l.layout == 4) Family<T>::store4[build](rowAcc, dst, width);
}

template <typename T, typename W = WeightOf<T>>
void CallRow(int build, const Layout& l, const T* src, W* inter, int32_t taps, int32_t cols,
             const int32_t* xIndex, const W* xWeight) {
  if (l.layout == 1) Family<T>::row1[build](src, inter, taps, cols, xIndex, xWeight);
  if (l.layout == 3) Family<T>::row3[build](src, inter, taps, cols, xIndex, xWeight, l.S);
  if (l.layout == 4) Family<T>::row4[build](src, inter, taps, cols, xIndex, xWeight);
}

template <typename T, typename W = WeightOf<T>>
void CallColumn(int build, const Layout& l, const W* inter, T* dst, int32_t taps, int32_t width,
                const int32_t* yIndex, const W* yWeight) {
  if (l.layout == 1) Family<T>::column1[build](inter, dst, taps, width, yIndex, yWeight);
  if (l.layout == 3) Family<T>::column3[build](inter, dst, taps, width, yIndex, yWeight, l.S);
  if (l.layout == 4) Family<T>::column4[build](inter, dst, taps, width, yIndex, yWeight);
}

// Every pointer into an inaccessible page: any read or write faults.
template <typename T>
void EmptySizesTouchNothing(int build) {
  using W = WeightOf<T>;
  tztest::GuardPageBlock none(0);
  T* s = reinterpret_cast<T*>(none.data());
  W* w = reinterpret_cast<W*>(none.data());
  int32_t* i = reinterpret_cast<int32_t*>(none.data());
  for (const Layout& l : kLayouts)
    for (int32_t bad : kEmpty) {
      SCOPED_TRACE("layout " + std::to_string(l.layout) + "/" + std::to_string(l.S) + " size " +
                   std::to_string(bad));
      // Edge counts that would send a vector build down each of its paths.
      for (int32_t counts : {0, 1}) {
        CallFilter<T>(build, l, s, s, 64, 64, bad, 4, 4, 3, 3, i, i, w, w, w, w, counts, counts,
                      counts, counts);
        CallFilter<T>(build, l, s, s, 64, 64, 4, bad, 4, 3, 3, i, i, w, w, w, w, counts, counts,
                      counts, counts);
        CallFilter<T>(build, l, s, s, 64, 64, 4, 4, bad, 3, 3, i, i, w, w, w, w, counts, counts,
                      counts, counts);
      }
      CallStore<T>(build, l, w, s, bad);
      CallRow<T>(build, l, s, w, 3, bad, i, w);
      CallColumn<T>(build, l, w, s, 3, bad, i, w);
    }
}

TEST_P(SepLimits, EmptySizesTouchNothing) {
  EmptySizesTouchNothing<uint8_t>(build());
  EmptySizesTouchNothing<uint16_t>(build());
  EmptySizesTouchNothing<int16_t>(build());
  EmptySizesTouchNothing<float>(build());
  EmptySizesTouchNothing<double>(build());
}

template <typename T>
bool PlusZero(T v) {
  if constexpr (std::is_floating_point_v<T>) return v == T(0) && !std::signbit(v);
  return v == T(0);
}

// With no taps on an axis every value of that axis is +0.0 (0 once stored)
// and its table, and what only the table would reach, is never read: those
// pointers lie in an inaccessible page.
template <typename T>
void NoTapsGiveZeros(int build) {
  using W = WeightOf<T>;
  tztest::GuardPageBlock none(0);
  const T* hole = reinterpret_cast<const T*>(none.data());
  const int32_t* holeIndex = reinterpret_cast<const int32_t*>(none.data());
  const W* holeWeight = reinterpret_cast<const W*>(none.data());
  const bool vector = build != tztest::kBase;
  const T sentinel = T(77);
  const W stale = W(-99);
  constexpr int32_t width = 5, height = 3, srcH = 5;
  for (const Layout& l : kLayouts)
    for (int32_t bad : kEmpty) {
      SCOPED_TRACE("layout " + std::to_string(l.layout) + "/" + std::to_string(l.S) + " taps " +
                   std::to_string(bad));
      const int32_t S = l.S, C = l.C(), P = width * S;
      // Rows y .. y + 2 (inside the source, so a column pass may take
      // them) with weights 1/4, 1/2, 1/4; one-tap x tables of
      // weight 1; the x counts make every column an edge column.
      std::vector<int32_t> yIndex, xIndex;
      std::vector<W> yWeight, xWeight;
      for (int32_t y = 0; y < height; ++y)
        for (int32_t t = 0; t < 3; ++t) {
          yIndex.push_back((y + t) * S);
          yWeight.push_back(t == 1 ? W(0.5) : W(0.25));
        }
      for (int32_t x = 0; x < width; ++x) xIndex.push_back(x * S), xWeight.push_back(W(1));
      std::vector<T> src(static_cast<size_t>(srcH) * P, T(9));
      auto check = [&](const std::vector<T>& dst, const std::vector<W>& rowAcc, const char* what) {
        for (size_t e = 0; e < dst.size(); ++e) {
          const bool computed = static_cast<int32_t>(e % S) < C;
          if (computed)
            EXPECT_TRUE(PlusZero(dst[e])) << what << " sample " << e << ": " << +dst[e];
          else
            EXPECT_EQ(dst[e], sentinel) << what << " sample " << e;
        }
        for (size_t e = 0; e < rowAcc.size(); ++e) EXPECT_TRUE(PlusZero(rowAcc[e])) << what << e;
      };
      {
        // No x taps: the source and the x table are never read; the
        // interior rows (one top row counted) go through the column pass.
        std::vector<T> dst(static_cast<size_t>(height) * P, sentinel);
        std::vector<W> inter(static_cast<size_t>(srcH) * P, stale), rowAcc(P, W(0));
        CallFilter<T>(build, l, hole, dst.data(), P, P, width, height, srcH, bad, 3, holeIndex,
                      yIndex.data(), holeWeight, yWeight.data(), inter.data(), rowAcc.data(), 0, 0,
                      1, 0);
        check(dst, rowAcc, "no x taps");
        for (size_t e = 0; e < inter.size(); ++e) {
          const bool computed = static_cast<int32_t>(e % S) < C;
          // The vector builds clear the fourth slot of a stride-4 pixel they
          // fill; the baseline leaves it.
          if (computed || vector)
            EXPECT_TRUE(PlusZero(inter[e])) << "inter " << e;
          else
            EXPECT_EQ(inter[e], stale) << "inter " << e;
        }
      }
      {
        // No y taps: the y table is never read, and no row pass or column
        // pass is asked for what the counts would give it.
        std::vector<T> dst(static_cast<size_t>(height) * P, sentinel);
        std::vector<W> inter(static_cast<size_t>(srcH) * P, stale), rowAcc(P, W(0));
        CallFilter<T>(build, l, src.data(), dst.data(), P, P, width, height, srcH, 1, bad,
                      xIndex.data(), holeIndex, xWeight.data(), holeWeight, inter.data(),
                      rowAcc.data(), width, 0, 0, 0);
        check(dst, rowAcc, "no y taps");
      }
      {
        std::vector<W> inter(static_cast<size_t>(P) + 4, stale);
        CallRow<T>(build, l, hole, inter.data(), bad, width, holeIndex, holeWeight);
        const size_t written = static_cast<size_t>(width) * (l.layout == 1 ? 1 : S);
        for (size_t e = 0; e < inter.size(); ++e) {
          if (e < written)
            EXPECT_TRUE(PlusZero(inter[e])) << "row pass " << e;
          else
            EXPECT_EQ(inter[e], stale) << "row pass, past the row " << e;
        }
        std::vector<T> dst(static_cast<size_t>(P), sentinel);
        CallColumn<T>(build, l, holeWeight, dst.data(), bad, width, holeIndex, holeWeight);
        check(dst, {}, "column pass");
      }
    }
}

TEST_P(SepLimits, NoTapsGiveZerosAndReadNoTable) {
  NoTapsGiveZeros<uint8_t>(build());
  NoTapsGiveZeros<uint16_t>(build());
  NoTapsGiveZeros<int16_t>(build());
  NoTapsGiveZeros<float>(build());
  NoTapsGiveZeros<double>(build());
}

// A linear doubling (ratio 1/2, offset -1/2) of a 4 x 3 source into 8 x 6:
// weights of 1/4 and 3/4, clamped at both edges, so every sum is exact and
// the plain double reference rounded half away from zero is the baseline's
// result. The source ends at an inaccessible page, so a tap read past the
// last row's end faults. Any edge counts give that result.
template <typename T>
void BaselineIgnoresEdgeCounts() {
  using W = WeightOf<T>;
  constexpr int32_t srcW = 4, srcH = 3, width = 8, height = 6;
  const auto ax = tz_base::ResizeSepAxisOf(1.0, 0.5);
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE("layout " + std::to_string(l.layout) + "/" + std::to_string(l.S));
    const int32_t S = l.S, C = l.C(), P = width * S, srcStep = srcW * S;
    std::vector<int32_t> xIndex(static_cast<size_t>(width) * ax.taps),
        yIndex(static_cast<size_t>(height) * ax.taps);
    std::vector<W> xWeight(xIndex.size()), yWeight(yIndex.size());
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    if constexpr (std::is_same_v<W, double>)
      tz_base::ResizeSepTables_F64(0.5, 0.5, -0.5, -0.5, 0, 0, width, height, srcW, srcH, 2, S, 0,
                                   ax.taps, ax.taps, ax.radius, ax.radius, ax.scale, ax.scale,
                                   xIndex.data(), yIndex.data(), xWeight.data(), yWeight.data(),
                                   &left, &right, &top, &bottom);
    else
      tz_base::ResizeSepTables_F32(0.5, 0.5, -0.5, -0.5, 0, 0, width, height, srcW, srcH, 2, S, 0,
                                   ax.taps, ax.taps, ax.radius, ax.radius, ax.scale, ax.scale,
                                   xIndex.data(), yIndex.data(), xWeight.data(), yWeight.data(),
                                   &left, &right, &top, &bottom);
    ASSERT_GT(left, 0);
    ASSERT_GT(right, 0);
    tztest::GuardPageBlock block(sizeof(T) * srcStep * srcH);
    T* src = reinterpret_cast<T*>(block.data());
    auto value = [](int32_t x, int32_t r, int32_t c) {
      const int32_t v = (x * 37 + r * 71 + c * 13) % 200;
      return std::is_signed_v<T> ? v - 100 : v;
    };
    for (int32_t r = 0; r < srcH; ++r)
      for (int32_t x = 0; x < srcW; ++x)
        for (int32_t c = 0; c < S; ++c) src[r * srcStep + x * S + c] = static_cast<T>(value(x, r, c));
    std::vector<T> want;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < C; ++c) {
          double v = 0.0;
          for (int32_t b = 0; b < ax.taps; ++b) {
            double h = 0.0;
            const size_t ey = static_cast<size_t>(y) * ax.taps + b;
            for (int32_t a = 0; a < ax.taps; ++a) {
              const size_t ex = static_cast<size_t>(x) * ax.taps + a;
              h += static_cast<double>(xWeight[ex]) *
                   src[yIndex[ey] / S * srcStep + xIndex[ex] + c];
            }
            v += static_cast<double>(yWeight[ey]) * h;
          }
          if constexpr (std::is_integral_v<T>)
            v = v > 0.0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
          want.push_back(static_cast<T>(v));
        }
    const int32_t counts[][4] = {{left, right, top, bottom}, {0, 0, 0, 0},
                                 {width, width, height, height}, {-7, 3, 100, -1}};
    for (const auto& k : counts) {
      SCOPED_TRACE("counts " + std::to_string(k[0]) + " " + std::to_string(k[1]));
      std::vector<T> dst(static_cast<size_t>(height) * P, T(0));
      std::vector<W> inter(static_cast<size_t>(srcH) * P, W(0)), rowAcc(P, W(0));
      CallFilter<T>(tztest::kBase, l, src, dst.data(), srcStep, P, width, height, srcH, ax.taps,
                    ax.taps, xIndex.data(), yIndex.data(), xWeight.data(), yWeight.data(),
                    inter.data(), rowAcc.data(), k[0], k[1], k[2], k[3]);
      size_t n = 0;
      for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
          for (int32_t c = 0; c < C; ++c, ++n)
            ASSERT_EQ(dst[static_cast<size_t>(y) * P + x * S + c], want[n])
                << "pixel " << x << "," << y << " channel " << c;
    }
  }
}

TEST(SepLimitsBaseline, ResultDoesNotDependOnTheEdgeCounts) {
  BaselineIgnoresEdgeCounts<uint8_t>();
  BaselineIgnoresEdgeCounts<uint16_t>();
  BaselineIgnoresEdgeCounts<int16_t>();
  BaselineIgnoresEdgeCounts<float>();
  BaselineIgnoresEdgeCounts<double>();
}

// Destination rows from three taps of two source rows (rows 0, 1, 0 with
// weights w0, w1, 0), all of them edge rows, after one-tap x tables of
// weight 1 that copy the source into `inter`. Returns every computed sample.
template <typename T>
std::vector<T> EdgeRows(int build, const Layout& l, T r0, T r1, WeightOf<T> w0, WeightOf<T> w1) {
  using W = WeightOf<T>;
  constexpr int32_t width = 5, height = 2, srcH = 2;
  const int32_t S = l.S, C = l.C(), P = width * S;
  std::vector<T> src(static_cast<size_t>(srcH) * P);
  for (int32_t e = 0; e < P; ++e) src[e] = r0, src[P + e] = r1;
  std::vector<int32_t> xIndex, yIndex;
  std::vector<W> xWeight, yWeight;
  for (int32_t x = 0; x < width; ++x) xIndex.push_back(x * S), xWeight.push_back(W(1));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t r : {0, 1, 0}) yIndex.push_back(r * S);
    for (W w : {w0, w1, W(0)}) yWeight.push_back(w);
  }
  std::vector<T> dst(static_cast<size_t>(height) * P, T(0));
  std::vector<W> inter(static_cast<size_t>(srcH) * P, W(0)), rowAcc(P, W(0));
  CallFilter<T>(build, l, src.data(), dst.data(), P, P, width, height, srcH, 1, 3, xIndex.data(),
                yIndex.data(), xWeight.data(), yWeight.data(), inter.data(), rowAcc.data(), width,
                0, height, 0);
  std::vector<T> out;
  for (int32_t e = 0; e < height * P; ++e)
    if (e % S < C) out.push_back(dst[static_cast<size_t>(e)]);
  return out;
}

// The edge rows of 32-bit floats: the baseline rounds each product to f32
// and adds in f32; the vector builds add the exact double product and round
// once per tap. Tap 1 is 3 x 0.008824219: the two rules give neighbouring
// floats.
TEST_P(SepLimits, EdgeRowsOfFloatsRoundOncePerTap) {
  const float w1 = 0.008824219f;
  const float a = 1.0f * 0.5f;
  const float byProducts = a + 3.0f * w1;
  const float perTap = static_cast<float>(static_cast<double>(a) + 3.0 * static_cast<double>(w1));
  ASSERT_NE(byProducts, perTap);
  const float want = baseline() ? byProducts : perTap;
  for (const Layout& l : kLayouts)
    for (float v : EdgeRows<float>(build(), l, 1.0f, 3.0f, 0.5f, w1))
      ASSERT_EQ(v, want) << "layout " << l.layout << "/" << l.S;
}

// The edge rows of 64-bit floats: one fused multiply-add per tap in the
// AVX2 build, product and sum rounded apart elsewhere. -1 + (1 + 2^-30)^2
// keeps its 2^-60 only when fused.
TEST_P(SepLimits, EdgeRowsOfDoublesFuseOnlyInTheAvx2Build) {
  const double r = 1.0 + std::ldexp(1.0, -30);
  const double plain = -1.0 + r * r;
  const double fused = tztest::Fma(r, r, -1.0);
  ASSERT_NE(plain, fused);
  const double want = build() == tztest::kAvx2 ? fused : plain;
  for (const Layout& l : kLayouts)
    for (double v : EdgeRows<double>(build(), l, 1.0, r, -1.0, r))
      ASSERT_EQ(v, want) << "layout " << l.layout << "/" << l.S;
}

// Three channels at stride 4: the vector builds' edge columns store 0.0 in
// the fourth slot of every pixel they fill, with the columns split or not;
// the baseline leaves it as it was.
template <typename T>
void FourthSlotOfEdgeColumns(int build) {
  using W = WeightOf<T>;
  constexpr int32_t width = 4, height = 1, srcW = 6, srcH = 2, taps = 3;
  const Layout l{3, 4};
  const int32_t P = width * 4;
  std::vector<T> src(static_cast<size_t>(srcH) * srcW * 4, T(5));
  std::vector<int32_t> xIndex, yIndex = {0, 0, 4};
  std::vector<W> xWeight, yWeight = {W(0.25), W(0.5), W(0.25)};
  for (int32_t x = 0; x < width; ++x)
    for (int32_t k = 0; k < taps; ++k) {
      // Column 0 clamps at the left, column 3 at the right.
      const int32_t p = x + k - 1;
      xIndex.push_back((p < 0 ? 0 : p > srcW - 1 ? srcW - 1 : p) * 4);
      xWeight.push_back(k == 1 ? W(0.5) : W(0.25));
    }
  const W stale = W(-99);
  for (const auto& counts : {std::array<int32_t, 2>{width, 0}, std::array<int32_t, 2>{1, 1}}) {
    std::vector<T> dst(static_cast<size_t>(P), T(0));
    std::vector<W> inter(static_cast<size_t>(srcH) * P, stale), rowAcc(P, W(0));
    CallFilter<T>(build, l, src.data(), dst.data(), srcW * 4, P, width, height, srcH, taps, 3,
                  xIndex.data(), yIndex.data(), xWeight.data(), yWeight.data(), inter.data(),
                  rowAcc.data(), counts[0], counts[1], height, 0);
    for (int32_t r = 0; r < srcH; ++r)
      for (int32_t x = 0; x < width; ++x) {
        const bool edge = x < counts[0] || x >= width - counts[1];
        if (!edge) continue;
        const W fourth = inter[static_cast<size_t>(r) * P + x * 4 + 3];
        if (build == tztest::kBase)
          EXPECT_EQ(fourth, stale) << "row " << r << " column " << x;
        else
          EXPECT_TRUE(PlusZero(fourth)) << "row " << r << " column " << x << ": " << fourth;
      }
  }
}

TEST_P(SepLimits, ThreeChannelEdgeColumnsClearTheFourthSlot) {
  FourthSlotOfEdgeColumns<uint8_t>(build());
  FourthSlotOfEdgeColumns<uint16_t>(build());
  FourthSlotOfEdgeColumns<int16_t>(build());
  FourthSlotOfEdgeColumns<float>(build());
  FourthSlotOfEdgeColumns<double>(build());
}

}  // namespace
