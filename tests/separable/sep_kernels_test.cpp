/*
 * Checks the separable resize kernels of five builds against models written out in plain
 * arithmetic. Seeded random tap tables and images go through a whole kernel, and the result is
 * compared with a double-precision sum, a bit-exact model of the baseline's order, or another
 * build's output. Narrower tests call the stores, the column passes and the one-channel row passes
 * alone, where a rounding or a fused multiply-add can be tied to single values. The build number
 * indexes five-entry function tables, with 0 as the baseline, so the table order and tztest's
 * build constants have to agree.
 */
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
#include "tz_test_builds.h"

namespace {

// Linear congruential generator modulo 2^32. A seed replays the same draws, which is how two
// builds, or a kernel and its model, get equal inputs. The low bits of such a generator repeat
// with short periods, so Unit and Sample use the high ones: Unit drops the bottom 8 bits and
// scales the rest by 2^-24 into [0, 1).
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  int32_t Int(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % uint32_t(hi - lo + 1));
  }
};

template <typename T>
using WeightOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

// Every member of one sample type, per build.
#define TZ_SEP_TEST_MEMBERS(Name, T, W)                                                 \
  template <>                                                                           \
  struct Members<T> {                                                                   \
    static constexpr std::array<void (*)(TZ_SEP_FILTER_ARGS(T, W)), 5> one =            \
        TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_1ch);                                 \
    static constexpr std::array<void (*)(TZ_SEP_FILTER_3CH_ARGS(T, W)), 5> three =      \
        TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_3ch);                                 \
    static constexpr std::array<void (*)(TZ_SEP_FILTER_ARGS(T, W)), 5> four =           \
        TZ_EACH_BUILD_OF(ResizeSepFilter_##Name##_4ch);                                 \
    static constexpr std::array<void (*)(W*, T*, int32_t), 5> store1 =                  \
        TZ_EACH_BUILD_OF(ResizeSepStore_##Name##_1ch);                                  \
    static constexpr std::array<void (*)(W*, T*, int32_t, int32_t), 5> store3 =         \
        TZ_EACH_BUILD_OF(ResizeSepStore_##Name##_3ch);                                  \
    static constexpr std::array<                                                        \
        void (*)(const W*, T*, int32_t, int32_t, const int32_t*, const W*), 5>          \
        column1 = TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_1ch);                   \
    static constexpr std::array<                                                        \
        void (*)(const W*, T*, int32_t, int32_t, const int32_t*, const W*, int32_t), 5> \
        column3 = TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_3ch);                   \
    static constexpr std::array<                                                        \
        void (*)(const W*, T*, int32_t, int32_t, const int32_t*, const W*), 5>          \
        column4 = TZ_EACH_BUILD_OF(ResizeSepColumnPass_##Name##_4ch);                   \
  };
// Declared without a body, so using a sample type that TZ_SEP_TYPES does not list fails to
// compile. The declaration has to precede the expansion below, because each expansion specialises
// it.
template <typename T>
struct Members;
TZ_SEP_TYPES(TZ_SEP_TEST_MEMBERS)

class SepKernels : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  int build() const { return GetParam(); }
  bool baseline() const { return GetParam() == tztest::kBase; }
};

INSTANTIATE_TEST_SUITE_P(AllBuilds, SepKernels, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// The stores' rounding: the baseline adds a hair over a half and truncates,
// the vector builds round half to even; both saturate and clear.
TEST_P(SepKernels, StoresRoundTheirWay) {
  struct Case {
    float acc;
    int32_t base, vector;
  };
  // With a bias of 0.5000001 the baseline turns 0.49999997 into 1.00000007 and stores 1, but
  // 0.49999 into 0.9999901 and stores 0. Half to even sends 2.5 to 2 and 254.5 to 254, while 1.5
  // becomes 2 under both rules.
  const Case u[] = {{0.5f, 1, 0},        {1.5f, 2, 2},       {2.5f, 3, 2},       {254.5f, 255, 254},
                    {0.49999997f, 1, 0}, {300.0f, 255, 255}, {255.5f, 255, 255}, {-3.0f, 0, 0},
                    {-0.6f, 0, 0},       {0.49999f, 0, 0},   {3.25f, 3, 3}};
  for (const Case& c : u) {
    // 29 is 16 + 8 + 4 + 1, so loops over 4, 8 or 16 values leave a remainder, and the leftover
    // values have to round like the others.
    float acc[29];
    uint8_t out[29];
    for (int i = 0; i < 29; ++i) acc[i] = c.acc;
    Members<uint8_t>::store1[build()](acc, out, 29);
    for (int i = 0; i < 29; ++i) {
      EXPECT_EQ(out[i], baseline() ? c.base : c.vector) << c.acc << " at " << i;
      EXPECT_EQ(acc[i], 0.0f);
    }
  }
  // Signed sums at or below zero are biased downwards: -2.5 becomes -3.0000001 and the baseline
  // stores -3. Zero takes that path too and gives -0.5000001, which truncates to 0. 32767.5 would
  // round up to 32768 in either scheme and saturates to 32767.
  const Case s[] = {{-0.5f, -1, 0},
                    {-2.5f, -3, -2},
                    {-1.5f, -2, -2},
                    {-40000.0f, -32768, -32768},
                    {40000.0f, 32767, 32767},
                    {32767.5f, 32767, 32767},
                    {0.0f, 0, 0},
                    {-0.0f, 0, 0},
                    {2.5f, 3, 2}};
  for (const Case& c : s) {
    float acc[3] = {c.acc, c.acc, c.acc};
    int16_t out[3];
    Members<int16_t>::store1[build()](acc, out, 3);
    EXPECT_EQ(out[2], baseline() ? c.base : c.vector) << c.acc;
  }
  const Case w[] = {
      {70000.0f, 65535, 65535}, {-1.0f, 0, 0}, {0.5f, 1, 0}, {65534.5f, 65535, 65534}};
  for (const Case& c : w) {
    float acc[5] = {c.acc, c.acc, c.acc, c.acc, c.acc};
    uint16_t out[5];
    Members<uint16_t>::store1[build()](acc, out, 5);
    EXPECT_EQ(out[4], baseline() ? c.base : c.vector) << c.acc;
  }
  // Three channels at stride 4 keep every fourth sample; storing twice
  // writes zeros.
  float acc[20];
  uint8_t out[20];
  // The fourth sample of a pixel has 0 in its accumulator and 0xFF in its output, so a store that
  // wrote it would change the byte. The second store below sees the accumulators the first one
  // cleared.
  for (int i = 0; i < 20; ++i) acc[i] = i % 4 == 3 ? 0.0f : 9.0f, out[i] = 0xFF;
  Members<uint8_t>::store3[build()](acc, out, 5, 4);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], i % 4 == 3 ? 0xFF : 9) << i;
  Members<uint8_t>::store3[build()](acc, out, 5, 4);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], i % 4 == 3 ? 0xFF : 0) << i;
  // Floats pass bit for bit.
  double dacc[2] = {-0.0, std::numeric_limits<double>::infinity()};
  double dout[2] = {1.0, 1.0};
  Members<double>::store1[build()](dacc, dout, 2);
  EXPECT_TRUE(std::signbit(dout[0]));
  EXPECT_TRUE(std::isinf(dout[1]));
  EXPECT_EQ(dacc[1], 0.0);
}

// Two sums that land a hair either side of a half once the AVX2 build fuses
// them, and exactly on it otherwise.
TEST_P(SepKernels, ColumnPassFusesWhereTheAvx2BuildDoes) {
  const bool avx2 = build() == tztest::kAvx2;
  if (baseline()) GTEST_SKIP() << "the baseline has no column pass";
  {
    // Three taps: 0.1 * 0 + 0.3 * 25 + 0.6 * 5 = 10.5.
    const float w[3] = {0.1f, 0.3f, 0.6f};
    std::vector<float> inter;
    for (float v : {0.0f, 25.0f, 5.0f})
      for (int i = 0; i < 15; ++i) inter.push_back(v);
    const int32_t idx[3] = {0, 1, 2};
    uint8_t one[6] = {0, 0, 0, 0, 0, 0xAA};
    // A 1ch row of 5 reads its three tap rows 5 values apart.
    std::vector<float> inter1;
    for (float v : {0.0f, 25.0f, 5.0f})
      for (int i = 0; i < 5; ++i) inter1.push_back(v);
    Members<uint8_t>::column1[build()](inter1.data(), one, 3, 5, idx, w);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(one[i], avx2 ? 11 : 10) << i;
    // Only the first four of the five columns fuse in the AVX2 build. The fifth is summed with
    // plain adds, so it gives 10 in every build tested here.
    EXPECT_EQ(one[4], 10);
    EXPECT_EQ(one[5], 0xAA);
    uint8_t three[16];
    std::memset(three, 0xAA, sizeof three);
    // Just the first tap row is given. The three- and four-channel passes have to take the other
    // rows as following on in inter, each w * stride values further, whereas the one-channel call
    // above is handed an index for each tap.
    const int32_t idx3[1] = {0};
    Members<uint8_t>::column3[build()](inter.data(), three, 3, 5, idx3, w, 3);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(three[i], avx2 ? 11 : 10) << i;
    EXPECT_EQ(three[15], 0xAA);
  }
  {
    // Five taps: 0.1 * 20 + 0.1 * 0 + 0.3 * 85 + 0.1 * 50 + 0.4 * 100 = 72.5.
    const float w[5] = {0.1f, 0.1f, 0.3f, 0.1f, 0.4f};
    std::vector<float> inter;
    for (float v : {20.0f, 0.0f, 85.0f, 50.0f, 100.0f})
      for (int i = 0; i < 20; ++i) inter.push_back(v);
    const int32_t idx[1] = {0};
    int16_t four[20];
    Members<int16_t>::column4[build()](inter.data(), four, 5, 5, idx, w);
    // A row is 5 pixels of 4 samples. Its first 16 values store 72 in all the vector builds, and
    // only the last four pass the half in the AVX2 build, so a change in how a pass divides its
    // row shows up here. The three-channel call at stride 4 follows the same split.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(four[i], 72) << i;
    for (int i = 16; i < 20; ++i) EXPECT_EQ(four[i], avx2 ? 73 : 72) << i;
    uint16_t three[20];
    for (auto& v : three) v = 0xFFFF;
    Members<uint16_t>::column3[build()](inter.data(), three, 5, 5, idx, w, 4);
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(three[i], i % 4 == 3 ? 0xFFFF : (i >= 16 && avx2 ? 73 : 72)) << i;
  }
}

// Synthetic tap tables of any count (odd or even, 1 to 20): column x's taps
// start near x * ratio and run on consecutively, clamped at both edges; the
// edge counts follow the first tap as the builders count it.
template <typename W>
struct Tables {
  // The first `left` columns reach before sample 0 and the last `right` columns reach past the
  // end. The first tap never moves back as x grows, so these two counts are enough to mark off the
  // interior, where a kernel may read consecutive samples from a column's first index alone.
  int32_t taps = 0, left = 0, right = 0;
  // Both vectors hold n * taps entries, one column's taps after another's. An index is already
  // multiplied by the pixel stride, which makes it a sample offset and not a pixel number.
  std::vector<int32_t> index;
  std::vector<W> weight;
};

template <typename W>
Tables<W> MakeTables(Rng& rng, int32_t taps, int32_t n, int32_t size, int32_t scale) {
  Tables<W> t;
  t.taps = taps;
  const double ratio = static_cast<double>(size) / n;
  for (int32_t j = 0; j < n; ++j) {
    // With size 10, n 5 and 3 taps the ratio is 2 and the first taps are 0, 2, 4, 6 and 8. The
    // last column wants samples 8, 9 and 10, gets 8, 9 and 9 after clamping, and counts as a right
    // edge because 8 > 10 - 3.
    const int32_t first = static_cast<int32_t>(std::floor((j + 0.5) * ratio)) - taps / 2;
    double sum = 0.0;
    std::vector<double> w(static_cast<size_t>(taps));
    for (auto& v : w) sum += v = rng.Unit() + 0.02;  // positive: a sum far from 0
    for (int32_t k = 0; k < taps; ++k) {
      const int32_t p = first + k;
      t.index.push_back((p < 0 ? 0 : p >= size ? size - 1 : p) * scale);
      t.weight.push_back(static_cast<W>(w[static_cast<size_t>(k)] / sum));
    }
    if (first < 0) ++t.left;
    if (first > size - taps) ++t.right;
  }
  return t;
}

template <typename T>
T Sample(Rng& r) {
  // Each type spends exactly one draw per sample. For int16_t the top 16 bits, 0 to 65535, move
  // down by 32768 to span -32768 to 32767, and floating samples land in [-1, 1).
  if constexpr (std::is_same_v<T, uint8_t>) return static_cast<T>(r.Next() >> 24);
  if constexpr (std::is_same_v<T, uint16_t>) return static_cast<T>(r.Next() >> 16);
  if constexpr (std::is_same_v<T, int16_t>)
    return static_cast<T>(static_cast<int32_t>(r.Next() >> 16) - 32768);
  return static_cast<T>(r.Unit() * 2.0 - 1.0);
}

// Layout 3 with stride 4 means three filtered channels in pixels of four samples, where the
// destination's fourth sample has to stay as it was.
struct KernelCase {
  int32_t layout, pixelStride;
};
constexpr KernelCase kKernelLayouts[] = {{1, 1}, {3, 3}, {3, 4}, {4, 4}};

// One kernel call on synthetic tables; the destination rectangle sits in a
// larger block whose other bytes must survive, and rowAcc must end zero.
template <typename T>
std::vector<T> RunKernel(int build, const KernelCase& kc, int32_t tx, int32_t ty, int32_t w,
                         int32_t h, int32_t srcW, int32_t srcH, uint32_t seed,
                         std::vector<double>* ref, std::vector<T>* baseline = nullptr) {
  using W = WeightOf<T>;
  // The draws come in a fixed order: x table, y table, then source samples with their row padding.
  // TallImagesMatchTheirRowsFilteredOneByOne repeats that order from the same seed, so a draw
  // added or moved here must be matched there.
  Rng rng{seed};
  const int32_t S = kc.pixelStride, C = kc.layout == 3 ? 3 : kc.layout;
  const auto xt = MakeTables<W>(rng, tx, w, srcW, S);
  const auto yt = MakeTables<W>(rng, ty, h, srcH, S);
  // Steps count samples, not bytes. Source padding is filled with random samples like the rest, so
  // a kernel that reads past a row's end gets plausible wrong data instead of zeros.
  const int32_t srcStep = srcW * S + 5, dstStep = w * S + 3;
  std::vector<T> src(static_cast<size_t>(srcStep) * srcH);
  for (auto& v : src) v = Sample<T>(rng);
  // For floating types -5 lies outside the sample range of [-1, 1), so an untouched value cannot
  // pass for a result.
  const T sentinel = static_cast<T>(std::is_signed_v<T> ? -5 : 55);
  std::vector<T> dst(static_cast<size_t>(dstStep) * (h + 2), sentinel);
  std::vector<W> inter(static_cast<size_t>(srcH) * w * S + 8, W(-99));
  std::vector<W> rowAcc(static_cast<size_t>(w) * S + 4, W(0));
  // One whole guard row stays above the rectangle and one below it, which is why dst has h + 2
  // rows.
  T* d = dst.data() + dstStep;
  if (kc.layout == 1)
    Members<T>::one[build](src.data(), d, srcStep, dstStep, w, h, srcH, tx, ty, xt.index.data(),
                           yt.index.data(), xt.weight.data(), yt.weight.data(), inter.data(),
                           rowAcc.data(), xt.left, xt.right, yt.left, yt.right);
  else if (kc.layout == 3)
    Members<T>::three[build](src.data(), d, srcStep, dstStep, w, h, srcH, S, tx, ty,
                             xt.index.data(), yt.index.data(), xt.weight.data(), yt.weight.data(),
                             inter.data(), rowAcc.data(), xt.left, xt.right, yt.left, yt.right);
  else
    Members<T>::four[build](src.data(), d, srcStep, dstStep, w, h, srcH, tx, ty, xt.index.data(),
                            yt.index.data(), xt.weight.data(), yt.weight.data(), inter.data(),
                            rowAcc.data(), xt.left, xt.right, yt.left, yt.right);
  for (size_t i = 0; i < rowAcc.size(); ++i) EXPECT_EQ(rowAcc[i], W(0)) << "rowAcc " << i;
  for (size_t i = static_cast<size_t>(srcH) * w * S; i < inter.size(); ++i)
    EXPECT_EQ(inter[i], W(-99)) << "past inter";
  // The baseline's order as a plain model: each column's products exact in
  // double (one channel: even and odd taps apart, then the last; three and
  // four channels: in tap order), rounded once to the weight type; each
  // destination value from +0 adding its rounded products in tap order;
  // integers stored with the bias and truncation.
  if (baseline) {
    baseline->clear();
    std::vector<W> model(static_cast<size_t>(srcH) * w * S, W(0));
    for (int32_t r = 0; r < srcH; ++r)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t c = 0; c < C; ++c) {
          auto p = [&](int32_t a) {
            const size_t e = static_cast<size_t>(x) * tx + a;
            return static_cast<double>(src[static_cast<size_t>(r) * srcStep + xt.index[e] + c]) *
                   static_cast<double>(xt.weight[e]);
          };
          double t = 0.0;
          // Floating-point grouping decides the last bits. With 5 taps one channel gives ((p0 +
          // p2) + (p1 + p3)) + p4, while the other layouts add p0 to p4 one after another.
          if (kc.layout == 1) {
            double ev = 0.0, od = 0.0;
            for (int32_t j = 0; j < tx / 2; ++j) ev = ev + p(2 * j), od = od + p(2 * j + 1);
            t = ev + od;
            if (tx & 1) t = t + p(tx - 1);
          } else {
            for (int32_t a = 0; a < tx; ++a) t = t + p(a);
          }
          model[(static_cast<size_t>(r) * w + x) * S + c] = static_cast<W>(t);
        }
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t c = 0; c < C; ++c) {
          W acc = W(0);
          for (int32_t b = 0; b < ty; ++b) {
            const size_t e = static_cast<size_t>(y) * ty + b;
            // The y index already contains S, so multiplying by w gives the start of a model row:
            // at w 5 and S 4, source row 2 has index 8, and 8 * 5 = 40 is two rows of 20 values.
            acc =
                acc + model[static_cast<size_t>(yt.index[e]) * w + static_cast<size_t>(x) * S + c] *
                          yt.weight[e];
          }
          if constexpr (std::is_integral_v<T>) {
            const double d = acc;
            // Unsigned types always use the upward bias: -0.6 becomes -0.0999999 and truncates to
            // 0. Clamping follows truncation, so for 8 bits 255.5 first becomes 256 and then 255.
            const double v =
                std::is_signed_v<T> && !(acc > 0) ? (d - 0.0000001) - 0.5 : d + 0.5000001;
            const double q = std::trunc(v);
            const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
            baseline->push_back(static_cast<T>(q < lo ? lo : q > hi ? hi : q));
          } else {
            baseline->push_back(static_cast<T>(acc));
          }
        }
  }
  // The plain double reference over the same tables.
  ref->clear();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < C; ++c) {
        double s = 0.0;
        for (int32_t b = 0; b < ty; ++b) {
          // Dividing by S turns the scaled y index back into a source row number.
          const int32_t row = yt.index[static_cast<size_t>(y) * ty + b] / S;
          double r = 0.0;
          for (int32_t a = 0; a < tx; ++a)
            r += static_cast<double>(xt.weight[static_cast<size_t>(x) * tx + a]) *
                 src[static_cast<size_t>(row) * srcStep +
                     xt.index[static_cast<size_t>(x) * tx + a] + c];
          s += static_cast<double>(yt.weight[static_cast<size_t>(y) * ty + b]) * r;
        }
        ref->push_back(s);
      }
  // Everything outside the rectangle's written samples is as it was.
  for (int32_t y = -1; y <= h; ++y)
    for (int32_t i = 0; i < dstStep; ++i) {
      const bool written = y >= 0 && y < h && i < w * S && (i % S) < C;
      if (!written) {
        EXPECT_EQ(dst[static_cast<size_t>(y + 1) * dstStep + i], sentinel) << y << "," << i;
      }
    }
  std::vector<T> out;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < C; ++c)
        out.push_back(d[static_cast<ptrdiff_t>(y) * dstStep + x * S + c]);
  return out;
}

// Brings the plain reference into the sample type's range before it is compared, because integer
// stores saturate. Floating types are returned unchanged.
template <typename T>
double Clamp(double v) {
  if constexpr (std::is_integral_v<T>) {
    const double lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
    return v < lo ? lo : v > hi ? hi : v;
  }
  return v;
}

template <typename T>
void CheckKernels(int build) {
  uint32_t seed = 1;
  for (const KernelCase& kc : kKernelLayouts)
    for (int32_t taps = 1; taps <= 20; ++taps)
      for (int32_t w : {1, 2, 3, 5, 8, 13, 40}) {
        SCOPED_TRACE("layout " + std::to_string(kc.layout) + "/" + std::to_string(kc.pixelStride) +
                     " taps " + std::to_string(taps) + " width " + std::to_string(w));
        // The source is at least 3 samples wider than the tap count, which leaves room for
        // interior columns, and a width of 40 with few taps reads 21 samples, an enlargement. At
        // 20 taps across, 19 are used down, so unequal counts, one even and one odd, are covered
        // as well.
        const int32_t srcW = std::max(taps + 3, w / 2 + 1), srcH = taps + 4, h = 6;
        std::vector<double> ref;
        const auto got =
            RunKernel<T>(build, kc, taps, taps == 20 ? 19 : taps, w, h, srcW, srcH, seed++, &ref);
        double scale = std::is_integral_v<T> ? 1.0 : 1e-5;
        for (size_t i = 0; i < got.size(); ++i) {
          const double want = Clamp<T>(ref[i]);
          // Integers may differ by one whole step, which takes in the store's rounding of about a
          // half under either tie rule and the error of the float sums. Both floating types are
          // held to 4e-5. The first miss ends the run for this sample type only.
          ASSERT_NEAR(static_cast<double>(got[i]), want, std::is_integral_v<T> ? 1.0 : scale * 4.0)
              << "value " << i;
        }
      }
}

TEST_P(SepKernels, KernelsMatchThePlainSumOverTheirTables) {
  CheckKernels<uint8_t>(build());
  CheckKernels<uint16_t>(build());
  CheckKernels<int16_t>(build());
  CheckKernels<float>(build());
  CheckKernels<double>(build());
}

// The baseline kernel follows its order bit for bit: every type and layout,
// tap counts 1 to 20, widths 1 to 40.
template <typename T>
void CheckBaselineOrder() {
  uint32_t seed = 7;
  for (const KernelCase& kc : kKernelLayouts)
    for (int32_t taps = 1; taps <= 20; ++taps)
      for (int32_t w : {1, 2, 3, 5, 8, 13, 40}) {
        std::vector<double> ref;
        std::vector<T> model;
        const int32_t srcW = std::max(taps + 3, w / 2 + 1), srcH = taps + 4;
        // Build 0 is the baseline. Passing `model` makes RunKernel fill it from the very tables
        // and image the kernel was given, so the comparison below can ask for equality instead of
        // a tolerance.
        const auto got = RunKernel<T>(0, kc, taps, taps, w, 6, srcW, srcH, seed++, &ref, &model);
        ASSERT_EQ(got.size(), model.size());
        for (size_t i = 0; i < got.size(); ++i) {
          if (got[i] != model[i]) {
            // The unary plus promotes uint8_t to int, so the message shows a number instead of a
            // character.
            ADD_FAILURE() << "layout " << kc.layout << "/" << kc.pixelStride << " taps " << taps
                          << " width " << w << " value " << i << ": " << +got[i] << " vs "
                          << +model[i];
            return;
          }
        }
      }
}

TEST(SepKernelBuilds, BaselineFollowsItsOrderBitForBit) {
  CheckBaselineOrder<uint8_t>();
  CheckBaselineOrder<uint16_t>();
  CheckBaselineOrder<int16_t>();
  CheckBaselineOrder<float>();
  CheckBaselineOrder<double>();
}

// The SSSE3, SSE4.1 and AVX builds compute every float value and every
// 8-bit sample with the same operations in the same order.
template <typename T>
void CheckVectorBuildsAgree() {
  uint32_t seed = 99;
  for (const KernelCase& kc : kKernelLayouts)
    for (int32_t taps : {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 25})
      for (int32_t w : {3, 7, 30}) {
        std::vector<double> ref;
        // Build 1 gives the answer that builds 2 and 3 must repeat exactly. The seed moves on only
        // after all of them have run, so they share tables and image. The AVX2 build is left out
        // because its fused steps round differently.
        const auto a = RunKernel<T>(1, kc, taps, taps, w, 5, taps + w, taps + 5, seed, &ref);
        for (int b : {2, 3}) {
          if (!tztest::BuildSupported(b)) continue;
          EXPECT_EQ(RunKernel<T>(b, kc, taps, taps, w, 5, taps + w, taps + 5, seed, &ref), a)
              << "build " << b << " taps " << taps << " width " << w;
        }
        ++seed;
      }
}

TEST(SepKernelBuilds, VectorBuildsWithoutFusionAgree) {
  if (!tztest::BuildSupported(1)) GTEST_SKIP();
  CheckVectorBuildsAgree<uint8_t>();
  CheckVectorBuildsAgree<float>();
  CheckVectorBuildsAgree<double>();
}

}  // namespace

namespace {

// The one-channel integer row pass's summation trees, as a plain model:
// products rounded to f32, F(k, x) tap k's product fused into x in the AVX2
// build (p(k) + x elsewhere), the grouping fixed per tap count and, for 5, 9
// and 11 taps, by whether the column lies in a block.
float TreeModel(const std::vector<float>& s, const std::vector<float>& w, int n, bool block,
                bool fused) {
  // n has to be odd and at least 3. An ordinary step rounds the product and then the sum, while a
  // fused F rounds once, so which tap goes through F is part of the expected bits. Three taps use
  // no F at all, and the vector builds therefore agree on them.
  auto p = [&](int k) { return s[k] * w[k]; };
  auto F = [&](int k, float x) { return fused ? tztest::Fma(s[k], w[k], x) : p(k) + x; };
  switch (n) {
    case 3:
      return (p(0) + p(1)) + p(2);
    case 5:
      return block ? F(4, (p(0) + p(1)) + (p(2) + p(3))) : (F(0, p(4)) + p(2)) + (p(1) + p(3));
    case 7:
      return (F(0, p(4)) + F(2, p(6))) + (F(1, p(5)) + p(3));
    case 9:
      return block ? F(8, F(0, p(4)) + F(1, p(5))) + (F(2, p(6)) + F(3, p(7)))
                   : (F(0, F(4, p(8))) + F(2, p(6))) + (F(1, p(5)) + F(3, p(7)));
    case 11:
      return block ? (F(8, F(0, p(4))) + F(9, F(1, p(5)))) + (F(10, F(2, p(6))) + F(3, p(7)))
                   : (F(0, F(4, p(8))) + F(2, F(6, p(10)))) + (F(1, F(5, p(9))) + F(3, p(7)));
    case 13:
      return ((F(0, p(4)) + F(8, p(12))) + (F(2, p(6)) + p(10))) +
             ((F(1, p(5)) + p(9)) + (F(3, p(7)) + p(11)));
    case 15:
      return ((F(0, p(4)) + F(8, p(12))) + (F(2, p(6)) + F(10, p(14)))) +
             ((F(1, p(5)) + F(9, p(13))) + (F(3, p(7)) + p(11)));
    default: {
      // For 17 taps and more, taps 0 to 15 feed four running sums, later taps join the first two
      // in pairs, and tap 16 is added last. With 21 taps the loop adds 17 and 18, then 19 and 20.
      // The pairs go in before taps 4, 12, 5 and 13, and moving them would change the rounding.
      float l0 = F(0, p(8)), l1 = F(1, p(9));
      for (int k = 17; k + 1 < n; k += 2) l0 = l0 + p(k), l1 = l1 + p(k + 1);
      l0 = l0 + F(4, p(12));
      l1 = l1 + F(5, p(13));
      const float l2 = F(2, p(10)) + F(6, p(14)), l3 = F(3, p(11)) + F(7, p(15));
      return ((l0 + l2) + (l1 + l3)) + p(16);
    }
  }
}

class SepRowPass : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == tztest::kBase) GTEST_SKIP() << "the baseline has no row pass";
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
};
INSTANTIATE_TEST_SUITE_P(VectorBuilds, SepRowPass, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

template <typename T>
void CheckRowPassTrees(int build) {
  using Fn = void (*)(const T*, float*, int32_t, int32_t, const int32_t*, const float*);
  // One branch per integer sample type picks the row pass, so a further type needs a branch of its
  // own.
  Fn fn;
  if constexpr (std::is_same_v<T, uint8_t>)
    fn = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_U8_1ch))[build];
  if constexpr (std::is_same_v<T, uint16_t>)
    fn = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_U16_1ch))[build];
  if constexpr (std::is_same_v<T, int16_t>)
    fn = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_S16_1ch))[build];
  Rng rng{static_cast<uint32_t>(build) * 77u + 5u};
  for (int n = 3; n <= 21; n += 2)
    for (int cols = 1; cols <= 9; ++cols) {
      // Each column starts one sample on; the row ends right after the last
      // column's taps.
      std::vector<T> row(static_cast<size_t>(cols + n - 1));
      for (auto& v : row) v = Sample<T>(rng);
      // Just the first index of each column is filled in. A row pass has to continue through
      // consecutive samples from there, and one that looked up a later tap would meet -1 and miss
      // the expected sum.
      std::vector<int32_t> idx(static_cast<size_t>(cols) * n, -1);
      std::vector<float> w(static_cast<size_t>(cols) * n);
      for (int c = 0; c < cols; ++c) idx[static_cast<size_t>(c) * n] = c;
      // Weights run from -0.05 up to 0.35 and do not add up to 1, so products of both signs partly
      // cancel and a different grouping is more likely to change the bits.
      for (auto& v : w) v = static_cast<float>(rng.Unit() * 0.4 - 0.05);
      std::vector<float> out(static_cast<size_t>(cols) + 1, -1.0f);
      fn(row.data(), out.data(), n, cols, idx.data(), w.data());
      const int block = n <= 5 ? 4 : n <= 13 ? 2 : 1;
      for (int c = 0; c < cols; ++c) {
        std::vector<float> s(static_cast<size_t>(n)), wc(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          s[k] = static_cast<float>(row[static_cast<size_t>(c + k)]);
          wc[k] = w[static_cast<size_t>(c) * n + k];
        }
        // With 5 taps and 7 columns, 7 / 4 * 4 is 4, so columns 0 to 3 lie in a block and 4 to 6
        // are summed singly. At 15 taps and more the block size is 1, and no column counts as
        // lying in one.
        const bool inBlock = block > 1 && c < cols / block * block;
        const float want = TreeModel(s, wc, n, inBlock, build == tztest::kAvx2);
        EXPECT_EQ(out[c], want) << "taps " << n << " columns " << cols << " column " << c;
      }
      EXPECT_EQ(out[cols], -1.0f);
    }
}

TEST_P(SepRowPass, OneChannelIntegerTreesBitForBit) {
  CheckRowPassTrees<uint8_t>(GetParam());
  CheckRowPassTrees<uint16_t>(GetParam());
  CheckRowPassTrees<int16_t>(GetParam());
}

}  // namespace

namespace {

// Whole 8-bit one-channel images, wide enough that the horizontal pass
// takes its columns in several pieces and with row counts that leave a
// partial group: every value of `inter` is the row walk's, bit for bit.
// The baseline's and every edge column's value is the even and odd double
// sum over the table; a vector build's interior column is its tree over
// the consecutive samples from the column's first index.
TEST_P(SepKernels, EightBitOneChannelImagesFilterEveryRowAsOneRowAlone) {
  // pad: every third column's last two taps are the table's fill (index
  // 0, weight 0), as where a column has fewer taps than the table.
  struct Case {
    int32_t srcW, w, taps, srcH;
    bool pad;
  };
  const Case cases[] = {
      {2900, 700, 19, 21, false}, {2900, 640, 25, 11, true}, {800, 1700, 3, 13, false},
      {1200, 1190, 5, 3, true},   {500, 130, 9, 9, false},   {3000, 790, 13, 1, false},
      {700, 333, 8, 7, true},     {4100, 300, 45, 5, false}, {60, 61, 1, 6, false}};
  Rng rng{2024};
  for (const Case& k : cases) {
    SCOPED_TRACE("srcW " + std::to_string(k.srcW) + " w " + std::to_string(k.w) + " taps " +
                 std::to_string(k.taps) + " srcH " + std::to_string(k.srcH));
    auto xt = MakeTables<float>(rng, k.taps, k.w, k.srcW, 1);
    // The fill overwrites only the last two taps, so a column's first index stays valid. An
    // interior column still reads consecutive samples there instead of sample 0, and the zero
    // weight makes both readings contribute nothing.
    if (k.pad)
      for (int32_t x = 0; x < k.w; x += 3)
        for (int32_t t = k.taps - 2; t < k.taps; ++t) {
          xt.index[static_cast<size_t>(x) * k.taps + t] = 0;
          xt.weight[static_cast<size_t>(x) * k.taps + t] = 0.0f;
        }
    // One vertical tap and two destination rows keep the column stage small, as the checks look at
    // `inter`. Those rows use at most two source rows, yet all srcH rows of `inter` must be
    // filled.
    const auto yt = MakeTables<float>(rng, 1, 2, k.srcH, 1);
    const int32_t srcStep = k.srcW + 9;
    std::vector<uint8_t> src(static_cast<size_t>(srcStep) * k.srcH);
    for (auto& v : src) v = static_cast<uint8_t>(rng.Next() >> 24);
    std::vector<float> inter(static_cast<size_t>(k.srcH) * k.w + 8, -99.0f);
    std::vector<float> rowAcc(static_cast<size_t>(k.w), 0.0f);
    std::vector<uint8_t> dst(static_cast<size_t>(k.w) * 2);
    Members<uint8_t>::one[build()](src.data(), dst.data(), srcStep, k.w, k.w, 2, k.srcH, k.taps, 1,
                                   xt.index.data(), yt.index.data(), xt.weight.data(),
                                   yt.weight.data(), inter.data(), rowAcc.data(), xt.left, xt.right,
                                   yt.left, yt.right);
    // A vector build treats edges and interior apart only if some interior column exists. When the
    // two edge counts cover the whole width, each column follows the edge formula, and `cols`
    // below is not used.
    const bool split = !baseline() && xt.left + xt.right < k.w;
    const int32_t cols = k.w - xt.left - xt.right;
    // These are the block sizes of CheckRowPassTrees, extended to even tap counts and a single
    // tap, which have no block form.
    const int32_t block = k.taps == 3 || k.taps == 5                    ? 4
                          : k.taps >= 7 && k.taps <= 13 && (k.taps & 1) ? 2
                                                                        : 1;
    // Reporting stops after five mismatches per case, since one wrong grouping can spoil thousands
    // of values.
    int failures = 0;
    for (int32_t r = 0; r < k.srcH && failures < 5; ++r)
      for (int32_t x = 0; x < k.w && failures < 5; ++x) {
        const uint8_t* row = src.data() + static_cast<size_t>(r) * srcStep;
        const size_t b = static_cast<size_t>(x) * k.taps;
        float want;
        // Blocks are counted from the first interior column, not from column 0: with left 2 and a
        // block of 4, the first block covers columns 2 to 5.
        if (split && x >= xt.left && x < k.w - xt.right && (k.taps & 1) && k.taps >= 3) {
          std::vector<float> s(static_cast<size_t>(k.taps)), wc(static_cast<size_t>(k.taps));
          for (int32_t t = 0; t < k.taps; ++t) {
            s[t] = static_cast<float>(row[xt.index[b] + t]);
            wc[t] = xt.weight[b + t];
          }
          const int32_t c = x - xt.left;
          want = TreeModel(s, wc, k.taps, block > 1 && c < cols / block * block,
                           build() == tztest::kAvx2);
        } else if (split && x >= xt.left && x < k.w - xt.right) {
          // Interior columns with an even tap count, or with one tap, are summed from left to
          // right in f32. Nothing is fused here, not even in the AVX2 build.
          float acc = static_cast<float>(row[xt.index[b]]) * xt.weight[b];
          for (int32_t t = 1; t < k.taps; ++t)
            acc = acc + static_cast<float>(row[xt.index[b] + t]) * xt.weight[b + t];
          want = acc;
        } else {
          // Clamped taps repeat a sample and are not consecutive, so edge columns look up each
          // index. The sum stays in double and is rounded to float once, at the end, the same as
          // in the baseline.
          double e = 0.0, o = 0.0;
          auto p = [&](int32_t t) {
            return static_cast<double>(row[xt.index[b + t]]) *
                   static_cast<double>(xt.weight[b + t]);
          };
          for (int32_t j = 0; j < k.taps / 2; ++j) e = e + p(2 * j), o = o + p(2 * j + 1);
          double t = e + o;
          if (k.taps & 1) t = t + p(k.taps - 1);
          want = static_cast<float>(t);
        }
        const float got = inter[static_cast<size_t>(r) * k.w + x];
        if (got != want) {
          ++failures;
          ADD_FAILURE() << "row " << r << " column " << x << ": " << got << " vs " << want;
        }
      }
    for (size_t i = static_cast<size_t>(k.srcH) * k.w; i < inter.size(); ++i)
      EXPECT_EQ(inter[i], -99.0f) << "past inter";
  }
}

}  // namespace

namespace {

// Tall one-channel images, whose destination rows each read a short window
// of rows: every destination sample is what the rows filtered one by one
// and then combined give. The baseline against its plain model; a vector
// build against its own members: each source row filtered alone by the
// kernel, interior rows through its column pass, edge rows through the
// per-tap double sums rounded once per tap, stored to nearest even.
TEST_P(SepKernels, TallImagesMatchTheirRowsFilteredOneByOne) {
  struct Case {
    int32_t tx, ty, w, h, srcW, srcH;
  };
  const Case cases[] = {{3, 3, 37, 150, 20, 75},   {9, 9, 40, 60, 150, 230},
                        {25, 25, 21, 40, 90, 300}, {5, 7, 30, 200, 40, 200},
                        {4, 6, 19, 90, 30, 140},   {1, 1, 17, 64, 17, 200}};
  using ColumnFn = void (*)(const float*, uint8_t*, int32_t, int32_t, const int32_t*, const float*);
  const ColumnFn column = Members<uint8_t>::column1[build()];
  uint32_t seed = 500;
  for (const Case& k : cases) {
    SCOPED_TRACE("taps " + std::to_string(k.tx) + "/" + std::to_string(k.ty) + " " +
                 std::to_string(k.w) + "x" + std::to_string(k.h) + " from " +
                 std::to_string(k.srcW) + "x" + std::to_string(k.srcH));
    std::vector<double> ref;
    // The baseline has no column pass to call, so it is held to RunKernel's model. Both this path
    // and the vector path advance the seed once per case.
    if (baseline()) {
      std::vector<uint8_t> model;
      const auto got = RunKernel<uint8_t>(0, kKernelLayouts[0], k.tx, k.ty, k.w, k.h, k.srcW,
                                          k.srcH, seed++, &ref, &model);
      EXPECT_EQ(got, model);
      continue;
    }
    const auto got = RunKernel<uint8_t>(build(), kKernelLayouts[0], k.tx, k.ty, k.w, k.h, k.srcW,
                                        k.srcH, seed, &ref);
    // RunKernel's inputs again, from the same seed.
    Rng rng{seed++};
    const auto xt = MakeTables<float>(rng, k.tx, k.w, k.srcW, 1);
    const auto yt = MakeTables<float>(rng, k.ty, k.h, k.srcH, 1);
    // This has to equal RunKernel's source step at stride 1; with another padding the same draws
    // would land in different columns.
    const int32_t srcStep = k.srcW + 5;
    std::vector<uint8_t> src(static_cast<size_t>(srcStep) * k.srcH);
    for (auto& v : src) v = Sample<uint8_t>(rng);
    std::vector<float> inter(static_cast<size_t>(k.srcH) * k.w);
    // Every source row is filtered as an image of its own: one row high, one vertical tap of
    // weight 1, no vertical edges. The kernel's intermediate row is written straight into its
    // place in `inter`, and the 8-bit output is thrown away.
    for (int32_t r = 0; r < k.srcH; ++r) {
      const int32_t zero = 0;
      const float one = 1.0f;
      std::vector<float> rowAcc(static_cast<size_t>(k.w), 0.0f);
      std::vector<uint8_t> out(static_cast<size_t>(k.w));
      Members<uint8_t>::one[build()](
          src.data() + static_cast<size_t>(r) * srcStep, out.data(), srcStep, k.w, k.w, 1, 1, k.tx,
          1, xt.index.data(), &zero, xt.weight.data(), &one,
          inter.data() + static_cast<size_t>(r) * k.w, rowAcc.data(), xt.left, xt.right, 0, 0);
    }
    std::vector<uint8_t> want;
    // Rows divide as columns do: without a single interior row, all of them take the edge path.
    const bool split = yt.left + yt.right < k.h;
    for (int32_t y = 0; y < k.h; ++y) {
      const int32_t* idx = yt.index.data() + static_cast<size_t>(y) * k.ty;
      const float* wt = yt.weight.data() + static_cast<size_t>(y) * k.ty;
      std::vector<uint8_t> row(static_cast<size_t>(k.w));
      if (split && y >= yt.left && y < k.h - yt.right) {
        // One destination row per call, with the tables moved on to row y, so no neighbouring row
        // can influence the result.
        column(inter.data(), row.data(), k.ty, k.w, idx, wt);
      } else {
        for (int32_t x = 0; x < k.w; ++x) {
          float a = 0.0f;
          // Each step adds the exact product in double and then rounds to float, so the running
          // sum is rounded once per tap. Keeping it in double to the end, or rounding the products
          // first, could give other bits.
          for (int32_t t = 0; t < k.ty; ++t)
            a = static_cast<float>(
                static_cast<double>(a) +
                static_cast<double>(inter[static_cast<size_t>(idx[t]) * k.w + x]) *
                    static_cast<double>(wt[t]));
          // In the default rounding mode nearbyint sends ties to the even neighbour, so 254.5
          // becomes 254 and 2.5 becomes 2, as in the vector stores. Clamping to 0 and 255 comes
          // before the cast, which could not represent values outside that range.
          const double q = std::nearbyint(static_cast<double>(a));
          row[x] = static_cast<uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
        }
      }
      want.insert(want.end(), row.begin(), row.end());
    }
    EXPECT_EQ(got, want);
  }
}

}  // namespace
