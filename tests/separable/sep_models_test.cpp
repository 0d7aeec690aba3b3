/*
 * Runs the separable resize's row and column passes, and the 16-bit one-channel filter, on small
 * pseudo-random inputs and compares the results for exact equality with scalar sums spelled out
 * here. A case takes the function of the build under test from a five-entry array indexed by the
 * test parameter, calls it, then recomputes each output value in the expected order of additions.
 * Floating-point addition is not associative, so regrouping a sum can change its last bit: a pass
 * and its model have to change together. One extra output element with a marker value shows writes
 * just past the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "resize/separable/separable.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

// Plain models of the vector builds' summation orders: every pass and edge
// loop against them, bit for bit, per build.
namespace {

// A linear congruential generator modulo 2^32; the unsigned wrap-around is part of the step. Each
// test seeds its own, so inputs are the same on every run and in every build, whichever tests ran
// before.
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Drops the low 8 bits and scales the other 24 by 2^-24. The result lies in [0, 1) and has at
  // most 24 significant bits, so a float holds it exactly.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

class SepModels : public ::testing::TestWithParam<int> {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running. No pass is then called on
  // a machine that lacks its instructions, and the bodies can leave the baseline out of their case
  // splits.
  void SetUp() override {
    if (GetParam() == tztest::kBase) GTEST_SKIP() << "the baseline has no passes";
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "build not supported here";
  }
  int build() const { return GetParam(); }
  bool fused() const { return GetParam() == tztest::kAvx2; }
};
INSTANTIATE_TEST_SUITE_P(VectorBuilds, SepModels, ::testing::Range(0, 5),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// The one-channel float row pass: 32-bit floats in four lanes, joined as J
// or K; 64-bit floats in two lanes. No build fuses here.
float F32Model(const std::vector<float>& p, int n, bool block) {
  // Joins lanes 0 and 2, then 1 and 3, then the two halves, unlike a left-to-right sum of the
  // four.
  auto J = [](float a, float b, float c, float d) { return (a + c) + (b + d); };
  // p holds the n products in tap order. block says whether the column was computed together with
  // its neighbours; it changes the tree for 5, 9 and 11 taps and is not read for the other counts.
  switch (n) {
    case 3:
      return (p[0] + p[1]) + p[2];
    case 5:
      return block ? ((p[0] + p[1]) + (p[2] + p[3])) + p[4]
                   : ((p[0] + p[4]) + p[2]) + (p[1] + p[3]);
    case 7:
      return J(p[0] + p[4], p[1] + p[5], p[2] + p[6], p[3]);
    case 9: {
      const float l1 = p[1] + p[5], l2 = p[2] + p[6], l3 = p[3] + p[7];
      return block ? (((p[0] + p[4]) + l1) + p[8]) + (l2 + l3)
                   : ((p[0] + (p[4] + p[8])) + l2) + (l1 + l3);
    }
    case 11:
      if (block)
        return (((p[0] + p[4]) + p[8]) + ((p[1] + p[5]) + p[9])) +
               (((p[2] + p[6]) + p[10]) + (p[3] + p[7]));
      return J(p[0] + (p[4] + p[8]), p[1] + (p[5] + p[9]), p[2] + (p[6] + p[10]), p[3] + p[7]);
    case 13:
      return J((p[0] + p[4]) + (p[8] + p[12]), (p[1] + p[5]) + p[9], (p[2] + p[6]) + p[10],
               (p[3] + p[7]) + p[11]);
    case 15:
      return J((p[0] + p[4]) + (p[8] + p[12]), (p[1] + p[5]) + (p[9] + p[13]),
               (p[2] + p[6]) + (p[10] + p[14]), (p[3] + p[7]) + p[11]);
    case 17:
      return J((p[0] + p[4]) + ((p[8] + p[12]) + p[16]), (p[1] + p[5]) + (p[9] + p[13]),
               (p[2] + p[6]) + (p[10] + p[14]), (p[3] + p[7]) + (p[11] + p[15]));
    default: {
      float a0 = p[0] + p[8], a1 = p[1] + p[9];
      // From 19 taps on, the taps after the 17th go in pairs to lanes 0 and 1. With 19 taps p[17]
      // joins a0 and p[18] joins a1, while p[16] waits until the lanes are joined. n must be odd,
      // or the last tap would be dropped.
      for (int k = 17; k + 1 < n; k += 2) a0 = a0 + p[k], a1 = a1 + p[k + 1];
      return J(a0 + (p[4] + p[12]), a1 + (p[5] + p[13]), (p[2] + p[10]) + (p[6] + p[14]),
               (p[3] + p[11]) + (p[7] + p[15])) +
             p[16];
    }
  }
}

// pos is the column's place in its block, or -1 for a column computed alone. Within a block only
// its parity matters: with 3 taps column 1 gives (p[1] + p[2]) + p[0] and column 2 gives (p[0] +
// p[1]) + p[2]. From 9 taps on pos is not read.
double F64Model(const std::vector<double>& p, int n, int pos) {
  switch (n) {
    case 3:
      if (pos < 0) return (p[0] + p[2]) + p[1];
      return pos & 1 ? (p[1] + p[2]) + p[0] : (p[0] + p[1]) + p[2];
    case 5:
      if (pos < 0) return ((p[0] + p[2]) + p[4]) + (p[1] + p[3]);
      return pos & 1 ? ((p[1] + p[3]) + (p[2] + p[4])) + p[0]
                     : ((p[0] + p[2]) + (p[1] + p[3])) + p[4];
    case 7:
      if (pos < 0) return ((p[0] + p[2]) + (p[4] + p[6])) + ((p[1] + p[3]) + p[5]);
      return pos & 1 ? (((p[1] + p[3]) + p[5]) + ((p[2] + p[4]) + p[6])) + p[0]
                     : (((p[0] + p[2]) + p[4]) + ((p[1] + p[3]) + p[5])) + p[6];
    case 9:
      return (((p[0] + p[2]) + p[8]) + (p[4] + p[6])) + ((p[1] + p[3]) + (p[5] + p[7]));
    default: {
      double a0 = p[0] + p[4], a1 = p[1] + p[5];
      // With 11 taps p[9] joins a0 and p[10] joins a1; p[8] is left for the very last addition.
      for (int k = 9; k + 1 < n; k += 2) a0 = a0 + p[k], a1 = a1 + p[k + 1];
      return ((a0 + (p[2] + p[6])) + (a1 + (p[3] + p[7]))) + p[8];
    }
  }
}

template <typename W>
using RowFn = void (*)(const W*, W*, int32_t, int32_t, const int32_t*, const W*);

TEST_P(SepModels, FloatRowPassTrees) {
  const std::array<RowFn<float>, 5> f32 = TZ_EACH_BUILD_OF(ResizeSepRowPass_F32_1ch);
  const std::array<RowFn<double>, 5> f64 = TZ_EACH_BUILD_OF(ResizeSepRowPass_F64_1ch);
  Rng rng{3};
  // Odd counts from 3 to 23 reach every case of both models, with several counts in each default
  // branch. One to nine columns give full blocks, leftover columns after them, and rows too short
  // for a block.
  for (int n = 3; n <= 23; n += 2)
    for (int cols = 1; cols <= 9; ++cols) {
      std::vector<float> rowf(static_cast<size_t>(cols + n)), wf(static_cast<size_t>(cols) * n);
      std::vector<double> rowd(rowf.size()), wd(wf.size());
      // The double inputs are the float values widened, so both passes work on the same numbers.
      for (size_t i = 0; i < rowf.size(); ++i)
        rowd[i] = rowf[i] = static_cast<float>(rng.Unit() * 2 - 1);
      for (size_t i = 0; i < wf.size(); ++i)
        wd[i] = wf[i] = static_cast<float>(rng.Unit() * 0.3 - 0.05);
      // Only a column's first entry holds a position; the rest are -1. The model takes tap k from
      // c + k, so a pass that looked up the later entries would read the wrong place.
      std::vector<int32_t> idx(wf.size(), -1);
      for (int c = 0; c < cols; ++c) idx[static_cast<size_t>(c) * n] = c;
      std::vector<float> outf(static_cast<size_t>(cols) + 1, 7.0f);
      std::vector<double> outd(static_cast<size_t>(cols) + 1, 7.0);
      f32[build()](rowf.data(), outf.data(), n, cols, idx.data(), wf.data());
      f64[build()](rowd.data(), outd.data(), n, cols, idx.data(), wd.data());
      // Columns per block by tap count, 1 meaning no blocks. With 5 float taps and 6 columns bf is
      // 4, so columns 0 to 3 use the block tree and 4 and 5 the single-column one.
      const int bf = n <= 5 ? 4 : n <= 13 ? 2 : 1, bd = n == 3 ? 4 : n <= 7 ? 2 : 1;
      for (int c = 0; c < cols; ++c) {
        std::vector<float> pf(static_cast<size_t>(n));
        std::vector<double> pd(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
          // The product is rounded to float before any addition, as in a pass that does not fuse;
          // the double model below multiplies in double.
          pf[k] = rowf[c + k] * wf[static_cast<size_t>(c) * n + k];
          pd[k] = rowd[c + k] * wd[static_cast<size_t>(c) * n + k];
        }
        EXPECT_EQ(outf[c], F32Model(pf, n, bf > 1 && c < cols / bf * bf))
            << n << " " << cols << " " << c;
        EXPECT_EQ(outd[c], F64Model(pd, n, bd > 1 && c < cols / bd * bd ? c % bd : -1))
            << n << " " << cols << " " << c;
      }
      EXPECT_EQ(outf[cols], 7.0f);
      EXPECT_EQ(outd[cols], 7.0);
    }
}

// Three and four channels: one pixel a step, each channel in tap order;
// the AVX2 build's integer passes fuse taps 0 and 2 and each pair's second.
template <typename T>
void CheckPixelPasses(int build, bool fused) {
  using W = std::conditional_t<std::is_same_v<T, double>, double, float>;
  using Fn3 = void (*)(const T*, W*, int32_t, int32_t, const int32_t*, const W*, int32_t);
  using Fn4 = void (*)(const T*, W*, int32_t, int32_t, const int32_t*, const W*);
  Fn3 three;
  Fn4 four;
  // The branches must be resolved at compile time: each names functions for its own sample type,
  // whose pointers do not convert to Fn3 and Fn4 of another T.
  if constexpr (std::is_same_v<T, uint8_t>) {
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_U8_3ch))[build];
    four = std::array<Fn4, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_U8_4ch))[build];
  } else if constexpr (std::is_same_v<T, int16_t>) {
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_S16_3ch))[build];
    four = std::array<Fn4, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_S16_4ch))[build];
  } else if constexpr (std::is_same_v<T, float>) {
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_F32_3ch))[build];
    four = std::array<Fn4, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_F32_4ch))[build];
  } else {
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_F64_3ch))[build];
    four = std::array<Fn4, 5>(TZ_EACH_BUILD_OF(ResizeSepRowPass_F64_4ch))[build];
  }
  // Fusing is expected only for integer samples; the float and double passes keep separate
  // multiplications and additions even in the AVX2 build.
  const bool fuse = fused && std::is_integral_v<T>;
  Rng rng{11};
  for (int S : {3, 4})
    for (int layout : {3, 4}) {
      // The four-channel pass has no stride argument, so it is tried only on rows of four values a
      // pixel.
      if (layout == 4 && S == 3) continue;
      for (int n = 3; n <= 11; n += 2) {
        const int cols = 5;
        // Exactly as many pixels as the last column needs: it starts at cols - 1 and spans n taps.
        std::vector<T> row(static_cast<size_t>((cols + n - 1) * S));
        // Integer samples are the top 7 bits, 0 to 127, which fit both uint8_t and int16_t.
        for (auto& v : row)
          v = static_cast<T>(std::is_integral_v<T> ? (rng.Next() >> 25) : rng.Unit());
        std::vector<int32_t> idx(static_cast<size_t>(cols) * n, -1);
        std::vector<W> w(static_cast<size_t>(cols) * n);
        // Positions count values, not pixels, hence the factor S. Later entries stay -1, as the
        // taps follow one another S values apart.
        for (int c = 0; c < cols; ++c) idx[static_cast<size_t>(c) * n] = c * S;
        for (auto& v : w) v = static_cast<W>(rng.Unit() * 0.3 - 0.05);
        std::vector<W> out(static_cast<size_t>(cols * S) + 1, W(9));
        if (layout == 3)
          three(row.data(), out.data(), n, cols, idx.data(), w.data(), S);
        else
          four(row.data(), out.data(), n, cols, idx.data(), w.data());
        const int written = S;  // at stride 4 the fourth value is filtered too
        for (int c = 0; c < cols; ++c)
          for (int j = 0; j < written; ++j) {
            auto s = [&](int k) {
              return static_cast<W>(row[static_cast<size_t>((c + k) * S + j)]);
            };
            auto p = [&](int k) { return s(k) * w[static_cast<size_t>(c) * n + k]; };
            W a;
            if (fuse) {
              // Leaves the fused code out of the double instantiation, where fuse is false anyway.
              if constexpr (std::is_same_v<W, float>) {
                // Tap 1 is the one rounded product at the start; taps 0 and 2 are fused onto it.
                // With 5 taps the loop then adds the rounded p(3) and fuses tap 4.
                a = tztest::Fma(s(0), w[static_cast<size_t>(c) * n], p(1));
                a = tztest::Fma(s(2), w[static_cast<size_t>(c) * n + 2], a);
                for (int k = 3; k + 1 < n; k += 2)
                  a = tztest::Fma(s(k + 1), w[static_cast<size_t>(c) * n + k + 1], a + p(k));
              }
            } else {
              a = p(0);
              for (int k = 1; k < n; ++k) a = a + p(k);
            }
            EXPECT_EQ(out[static_cast<size_t>(c * S + j)], a)
                << "S " << S << " taps " << n << " col " << c << " ch " << j;
          }
        EXPECT_EQ(out[static_cast<size_t>(cols * S)], W(9));
      }
    }
}

TEST_P(SepModels, PixelRowPassesSumInTapOrder) {
  CheckPixelPasses<uint8_t>(build(), fused());
  CheckPixelPasses<int16_t>(build(), fused());
  CheckPixelPasses<float>(build(), fused());
  CheckPixelPasses<double>(build(), fused());
}

// The integer column pass: (p0 + p1) + p2 + ... in f32, or in the AVX2
// build its folds: A in the 3-channel packed walk and the four-pixel steps
// of the others, B in the one-channel vector steps and the remainder pixels
// at four values a pixel, unfused in the one-channel remainder.
TEST_P(SepModels, IntegerColumnPassFolds) {
  using Fn = void (*)(const float*, uint8_t*, int32_t, int32_t, const int32_t*, const float*);
  using Fn3 =
      void (*)(const float*, uint8_t*, int32_t, int32_t, const int32_t*, const float*, int32_t);
  const Fn one = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_U8_1ch))[build()];
  const Fn3 three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_U8_3ch))[build()];
  const Fn four = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_U8_4ch))[build()];
  enum Fold { Plain, A, B };
  // r holds one output value's samples, one per source row, and w the row weights. Plain folding
  // also serves every build that does not fuse.
  auto model = [&](const std::vector<float>& r, const float* w, int n, Fold fold) {
    auto p = [&](int t) { return r[t] * w[t]; };
    auto F = [&](int t, float x) { return tztest::Fma(w[t], r[t], x); };
    if (!fused() || fold == Plain) {
      float a = p(0) + p(1);
      for (int t = 2; t < n; ++t) a = a + p(t);
      return a;
    }
    // Both folds start with tap 1 rounded and taps 0 and 2 fused. With 7 taps, A then adds p(3),
    // fuses 4, adds p(5) and fuses 6; B fuses 3 and 4 first, then adds p(5) and fuses 6. With 3
    // taps they are the same.
    float a = F(2, F(0, p(1)));
    int t = 3;
    if (fold == B && n > 3) a = F(4, F(3, a)), t = 5;
    for (; t + 1 < n; t += 2) a = F(t + 1, a + p(t));
    return a;
  };
  Rng rng{21};
  for (int n = 3; n <= 11; n += 2)
    for (int layout : {1, 33, 34, 4})
      for (int width = 1; width <= 21; width += 2) {
        // Layout 33 is three channels at stride 3, and 34 is three channels at stride 4. S is the
        // stride and C the number of channels written.
        const int S = layout == 1 ? 1 : layout == 33 ? 3 : 4;
        const int C = layout == 34 ? 3 : S;
        const size_t vals = static_cast<size_t>(width) * S;
        std::vector<float> inter(vals * n);
        // Samples from -20 to below 280 with some negative weights let sums fall below 0 and above
        // 255, so both clamps are exercised.
        for (auto& v : inter) v = static_cast<float>(rng.Unit() * 300.0 - 20.0);
        std::vector<float> w(static_cast<size_t>(n));
        for (auto& v : w) v = static_cast<float>(rng.Unit() * 0.4 - 0.05);
        // The pass gets a single row offset. The model reads tap t at t * vals, so the rows must
        // lie directly one after another.
        const int32_t idx[1] = {0};
        std::vector<uint8_t> out(vals + 1, 0xEE);
        if (layout == 1)
          one(inter.data(), out.data(), n, width, idx, w.data());
        else if (layout == 4)
          four(inter.data(), out.data(), n, width, idx, w.data());
        else
          three(inter.data(), out.data(), n, width, idx, w.data(), S);
        for (int x = 0; x < width; ++x)
          for (int c = 0; c < S; ++c) {
            const size_t i = static_cast<size_t>(x) * S + c;
            // At stride 4 the three-channel pass must leave the fourth byte of each pixel as it
            // was.
            if (c >= C) {
              EXPECT_EQ(out[i], 0xEE);
              continue;
            }
            // At width 7 pixels 0 to 3 form a four-pixel step and 4 to 6 are the remainder. In the
            // fusing build pixel 5 then takes Plain at one value a pixel, A at three and B at
            // four.
            const bool step = x < width / 4 * 4;
            const Fold fold = S == 1 ? (step ? B : Plain) : S == 3 ? A : (step ? A : B);
            std::vector<float> r(static_cast<size_t>(n));
            for (int t = 0; t < n; ++t) r[t] = inter[static_cast<size_t>(t) * vals + i];
            const float v = model(r, w.data(), n, fold);
            // lrint follows the current rounding mode, by default to nearest with ties to even, so
            // 2.5 gives 2. Clamping comes after rounding.
            const long q = std::lrint(v);
            EXPECT_EQ(out[i], q < 0     ? 0
                              : q > 255 ? 255
                                        : q)
                << "layout " << layout << " taps " << n << " width " << width << " at " << i;
          }
        EXPECT_EQ(out[vals], 0xEE);
      }
}

// The float column passes: acc = r0 w0, then + r_t w_t in tap order, in the
// weight type, in every vector build (none fuses); three channels at stride
// 4 keep the fourth sample.
template <typename W>
void CheckFloatColumns(int build) {
  using Fn = void (*)(const W*, W*, int32_t, int32_t, const int32_t*, const W*);
  using Fn3 = void (*)(const W*, W*, int32_t, int32_t, const int32_t*, const W*, int32_t);
  Fn one, four;
  Fn3 three;
  if constexpr (std::is_same_v<W, float>) {
    one = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F32_1ch))[build];
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F32_3ch))[build];
    four = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F32_4ch))[build];
  } else {
    one = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F64_1ch))[build];
    three = std::array<Fn3, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F64_3ch))[build];
    four = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepColumnPass_F64_4ch))[build];
  }
  Rng rng{41};
  for (int n = 3; n <= 9; n += 2)
    for (int layout : {1, 33, 34, 4})
      for (int width = 1; width <= 11; ++width) {
        const int S = layout == 1 ? 1 : layout == 33 ? 3 : 4, C = layout == 34 ? 3 : S;
        const size_t vals = static_cast<size_t>(width) * S;
        // n rows of vals values, stored without gaps, with one marker element after the output.
        std::vector<W> inter(vals * n), w(static_cast<size_t>(n)), out(vals + 1, W(5));
        for (auto& v : inter) v = static_cast<W>(rng.Unit() * 2 - 1);
        for (auto& v : w) v = static_cast<W>(rng.Unit() * 0.4 - 0.05);
        const int32_t idx[1] = {0};
        if (layout == 1)
          one(inter.data(), out.data(), n, width, idx, w.data());
        else if (layout == 4)
          four(inter.data(), out.data(), n, width, idx, w.data());
        else
          three(inter.data(), out.data(), n, width, idx, w.data(), S);
        for (size_t i = 0; i < vals; ++i) {
          if (static_cast<int>(i % S) >= C) {
            EXPECT_EQ(out[i], W(5));
            continue;
          }
          // Starts from the first product, not from zero, and rounds after every multiplication
          // and every addition.
          W acc = inter[i] * w[0];
          for (int t = 1; t < n; ++t) acc = acc + inter[static_cast<size_t>(t) * vals + i] * w[t];
          EXPECT_EQ(out[i], acc) << "layout " << layout << " taps " << n << " width " << width
                                 << " at " << i;
        }
        EXPECT_EQ(out[vals], W(5));
      }
}

TEST_P(SepModels, FloatColumnPassesInTapOrder) {
  CheckFloatColumns<float>(build());
  CheckFloatColumns<double>(build());
}

// The 16-bit one-channel edge columns add their exact double products in
// the order of their build's lanes: even and odd partial sums (SSSE3), tap
// order below 8 taps then eight partials (SSE4.1), partials from the first
// weight on a 32-byte boundary from 16 taps on (AVX, AVX2 with its own block
// order). A column counted at both edges goes wholly through that loop.
TEST_P(SepModels, SixteenBitEdgeColumnsFollowTheirBuildsOrder) {
  using Fn = void (*)(TZ_SEP_FILTER_ARGS(uint16_t, float));
  const Fn fn = std::array<Fn, 5>(TZ_EACH_BUILD_OF(ResizeSepFilter_U16_1ch))[build()];
  Rng rng{31};
  // The counts sit on both sides of the switches at 8 and 16 taps and leave tails of different
  // lengths.
  for (int n : {3, 5, 7, 8, 9, 15, 16, 17, 20, 24, 25, 31, 33, 40})
    for (int shift = 0; shift < 8; ++shift) {
      // One destination column, one row; the weights start `shift` floats
      // past a 32-byte boundary.
      alignas(32) float wbuf[64 + 8];
      float* w = wbuf + shift;
      std::vector<uint16_t> src(static_cast<size_t>(n));
      std::vector<int32_t> xi(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        src[k] = static_cast<uint16_t>(rng.Next() >> 16);
        xi[k] = k;
        w[k] = static_cast<float>(rng.Unit() * 0.2 - 0.02);
      }
      // The horizontal sum is checked where it is stored, in inter[0]; inter[1] is the marker. The
      // output pixel in dst is not compared.
      float inter[2] = {0, 5.0f}, rowAcc[2] = {0, 0}, yw[3] = {1, 0, 0};
      int32_t yi[3] = {0, 0, 0};
      uint16_t dst[2] = {0, 0};
      fn(src.data(), dst, n, 1, 1, 1, 1, n, 3, xi.data(), yi, w, yw, inter, rowAcc, 1, 1, 1, 1);
      // A 16-bit sample times a 24-bit float significand needs at most 40 bits, so the double
      // product is exact and only the order of additions can change the sum.
      auto p = [&](int k) { return static_cast<double>(src[k]) * static_cast<double>(w[k]); };
      double t = 0.0;
      const int b = build();
      // Weights before the first 32-byte boundary. Shift 3 is 12 bytes past one, leaving 20 bytes
      // or 5 weights; the outer remainder turns 32 into 0 when w is already aligned.
      const int a = static_cast<int>(((32 - reinterpret_cast<uintptr_t>(w) % 32) % 32) / 4);
      if (b == tztest::kSsse3) {
        double e = 0, o = 0;
        for (int j = 0; j < n / 2; ++j) e = e + p(2 * j), o = o + p(2 * j + 1);
        t = e + o;
        // An odd count leaves one tap without a partner, added after the two partial sums are
        // joined.
        if (n & 1) t = t + p(n - 1);
      } else if (b == tztest::kSse41) {
        if (n < 8) {
          for (int k = 0; k < n; ++k) t = t + p(k);
        } else {
          double P[8] = {};
          const int blocks = n / 8 * 8;
          // Tap k goes to partial k % 8. With 20 taps the first 16 fill the partials twice, and
          // taps 16 to 19 are added singly after the join.
          for (int k = 0; k < blocks; ++k) P[k % 8] = P[k % 8] + p(k);
          t = ((P[0] + P[2]) + (P[4] + P[6])) + ((P[1] + P[3]) + (P[5] + P[7]));
          for (int k = blocks; k < n; ++k) t = t + p(k);
        }
      } else if (n < a + 16) {
        for (int k = 0; k < n; ++k) t = t + p(k);
      } else {
        // End of the last whole block of 16 counted from the boundary. With 24 taps and a = 5 that
        // is 21, so taps 21 to 23 form the tail.
        const int E = n - (n - a) % 16;
        double h = 0;
        for (int k = 0; k < a; ++k) h = h + p(k);
        // The taps before the boundary are summed in order and seed partial 0, so they enter the
        // total through that lane.
        double P[8] = {h, 0, 0, 0, 0, 0, 0, 0};
        if (b == tztest::kAvx) {
          for (int k = a; k < E; ++k) P[(k - a) % 8] = P[(k - a) % 8] + p(k);
        } else {
          for (int bb = a; bb < E; bb += 16)
            for (int j = 0; j < 4; ++j) {
              // In each block of 16 the later product is added to the partial first and the
              // earlier one second, the reverse of the AVX order above.
              P[j] = p(bb + j) + (p(bb + 8 + j) + P[j]);
              P[4 + j] = p(bb + 4 + j) + (p(bb + 12 + j) + P[4 + j]);
            }
        }
        // Pairs partials four apart first, whereas the SSE4.1 join pairs those two apart.
        t = ((P[0] + P[4]) + (P[2] + P[6])) + ((P[1] + P[5]) + (P[3] + P[7]));
        int k = E;
        // A tail of four or more taps runs through four lanes, with the total so far in lane 0.
        // With 25 taps and a = 0, E is 16: taps 16 to 23 go through Q and tap 24 is added last.
        if (b == tztest::kAvx2 && n - E >= 4) {
          double Q[4] = {t, 0, 0, 0};
          const int end = E + (n - E) / 4 * 4;
          for (; k < end; ++k) Q[(k - E) % 4] = Q[(k - E) % 4] + p(k);
          t = (Q[0] + Q[2]) + (Q[1] + Q[3]);
        }
        for (; k < n; ++k) t = t + p(k);
      }
      // The sum is kept in double throughout and rounded to float once, when it is stored.
      EXPECT_EQ(inter[0], static_cast<float>(t)) << "taps " << n << " shift " << shift;
      EXPECT_EQ(inter[1], 5.0f);
    }
}

}  // namespace
