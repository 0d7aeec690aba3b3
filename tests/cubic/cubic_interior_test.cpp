/*
 * Checks the cubic interior kernels bit for bit against a model that repeats each build's order of
 * floating-point operations. Scene makes a source, offset tables and weights whose taps stay
 * inside the image; RunTable runs a kernel on them and compares its output with Scene::Expected,
 * which filters rows with ModelRow, combines them with ModelColumn and rounds with Store. The
 * kernel keeps filtered rows in a four-row ring while the model filters them afresh, so a stale or
 * misplaced ring row shows as a difference. Later tests cover ring contents, empty sizes, unusual
 * steps and single passes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "tz_fma.h"
#include "cubic_model.h"
#include "resize/cubic/cubic.h"
#include "tz_test_builds.h"

namespace {

using cubicmodel::kAvx;
using cubicmodel::kAvx2;

struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Bits below 8 are dropped because the lowest bit of this generator simply alternates, and
  // Below(2) would flip on each call. n must be positive.
  int Below(int n) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(n)); }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

template <class T>
using Ring = std::conditional_t<std::is_same_v<T, double>, double, float>;

template <class T>
struct Kernels;
// Binds a sample type to its two kernel families, one-channel and three-or-four-channel, as lists
// indexed by build. The primary template has no body, so a type without an instance here does not
// compile.
#define TZ_KERNELS(T, Tn)                                         \
  template <>                                                     \
  struct Kernels<T> {                                             \
    static std::vector<ResizeCubicInteriorFn> One() {             \
      return TZ_EACH_BUILD_OF(ResizeCubicInterior_##Tn##_1ch);    \
    }                                                             \
    static std::vector<ResizeCubicInteriorFn> Many() {            \
      return TZ_EACH_BUILD_OF(ResizeCubicInterior_##Tn##_3or4ch); \
    }                                                             \
  };
TZ_KERNELS(uint8_t, U8)
TZ_KERNELS(uint16_t, U16)
TZ_KERNELS(int16_t, S16)
TZ_KERNELS(float, F32)
TZ_KERNELS(double, F64)
#undef TZ_KERNELS

template <class T>
T Sample(Rng& r, bool extreme) {
  if constexpr (std::is_floating_point_v<T>) {
    // Neighbouring values are 8 apart at 1e8 in float and 16 apart at 1e17 in double, so a 1 added
    // to one of these vanishes and the order of additions becomes visible.
    const double big = std::is_same_v<T, float> ? 1e8 : 1e17;
    if (extreme && r.Below(2)) return T(r.Below(2) ? big : -big);
    return T(r.Unit() * 512.0 - 128.0);
  } else {
    if (extreme && r.Below(2))
      return r.Below(2) ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
    const double lo = double(std::numeric_limits<T>::lowest()),
                 hi = double(std::numeric_limits<T>::max());
    return T(lo + std::floor(r.Unit() * (hi - lo + 1)));
  }
}

// The model of one ring value: ring index i of the row starting at `row`.
template <class T, class R>
R ModelRow(int b, const T* row, int32_t width, int32_t ps, int32_t ch, const int32_t* colOfs,
           const R* xW, int32_t i) {
  constexpr bool f64 = std::is_same_v<T, double>;
  constexpr bool f32 = std::is_same_v<T, float>;
  if (ch == 1) {
    const int32_t x = i;
    const R* w = xW + 4 * x;
    R p[4], t[4];
    // One-channel taps are the samples at colOfs - 1 to colOfs + 2. The products are rounded here;
    // where the model uses Fma it passes p and w again so that one product stays unrounded.
    for (int k = 0; k < 4; ++k) p[k] = R(row[colOfs[x] - 1 + k]), t[k] = p[k] * w[k];
    if constexpr (f64) {
      // Double columns go in pairs: with width 5, columns 0 to 3 are paired and column 4 is left
      // over with its own grouping.
      const bool pair = x < (width & ~1);
      if (b == tztest::kBase || !pair) {
        if (b == kAvx2) return tztest::Fma(p[0], w[0], t[2]) + tztest::Fma(p[1], w[1], t[3]);
        return (t[0] + t[2]) + (t[1] + t[3]);
      }
      return (t[0] + t[1]) + (t[2] + t[3]);
    }
    // The other types go in blocks of four: with width 7, columns 0 to 3 add neighbouring products
    // first and columns 4 to 6 add alternate ones first.
    if (x < (width & ~3)) return (t[0] + t[1]) + (t[2] + t[3]);
    return (t[0] + t[2]) + (t[1] + t[3]);
  }
  // The ring is packed with n values per pixel, even when the source has four samples and three
  // are filtered: i = 7 with n = 3 is pixel 2, sample 1.
  const int32_t n = ch == 3 ? 3 : 4;
  const int32_t x = i / n, s = i % n;
  // Distance between taps in source samples. It is 3 only for packed three-sample pixels.
  const int32_t d = ch == 3 ? (ps == 3 ? 3 : 4) : 4;
  const R* w = xW + 4 * x;
  R p[4], t[4];
  for (int k = 0; k < 4; ++k) p[k] = R(row[colOfs[x] + d * (k - 1) + s]), t[k] = p[k] * w[k];
  if constexpr (f64) {
    // The fused chain covers four-sample pixels and samples 0 and 1 of three-sample ones; sample 2
    // takes the plain left-to-right sum, even in the AVX2 build.
    if (b == kAvx2 && (n == 4 || s < 2))
      return tztest::Fma(p[3], w[3], tztest::Fma(p[2], w[2], tztest::Fma(p[0], w[0], t[1])));
    return ((t[0] + t[1]) + t[2]) + t[3];
  }
  if (b == kAvx2) {
    if (f32 && n == 4) return tztest::Fma(p[0], w[0], t[2]) + tztest::Fma(p[1], w[1], t[3]);
    if (f32 && d == 3)
      return tztest::Fma(p[1], w[1], tztest::Fma(p[2], w[2], tztest::Fma(p[0], w[0], t[3])));
    return tztest::Fma(p[0], w[0], t[3]) + tztest::Fma(p[1], w[1], t[2]);
  }
  if (f32 && n == 4 && b == kAvx) return (t[0] + t[2]) + (t[1] + t[3]);
  return (t[0] + t[3]) + (t[1] + t[2]);
}

// The model of one column-pass value at ring index i; `vector` says whether
// the value falls in the pass's vector steps.
template <class R>
R ModelColumn(int b, bool f64, bool threeOfFour, bool vector, const R* w, R q0, R q1, R q2, R q3) {
  const R u0 = q0 * w[0], u1 = q1 * w[1], u2 = q2 * w[2], u3 = q3 * w[3];
  if (f64 && threeOfFour) {
    if (b == kAvx2) return tztest::Fma(q1, w[1], u2) + tztest::Fma(q0, w[0], u3);
    return ((u0 + u1) + u2) + u3;
  }
  // The AVX2 tail falls through to the unfused sum, so equal inputs can round differently on
  // either side of the vector limit.
  if (b == kAvx2 && vector) return tztest::Fma(q0, w[0], u1) + tztest::Fma(q2, w[2], u3);
  return (u0 + u1) + (u2 + u3);
}

template <class T>
T Store(Ring<T> v) {
  if constexpr (std::is_floating_point_v<T>)
    return T(v);
  else
    return cubicmodel::InteriorStore<T>(v);
}

struct Layout {
  int32_t ps, ch;
  const char* name;
};
const Layout kLayouts[] = {{1, 1, "1ch"}, {3, 3, "3ch"}, {4, 3, "3of4"}, {4, 4, "4ch"}};

// The input of one kernel call and its expected output. Steps and offsets count samples, not
// bytes. src points into srcBuf, so a copy of a Scene would still read the first one's buffer.
template <class T>
struct Scene {
  using R = Ring<T>;
  int32_t width, height, ps, ch, srcStep, dstStep, srcW, srcH, n;
  std::vector<T> srcBuf;
  const T* src;
  std::vector<int32_t> rowOfs, colOfs, centres;
  std::vector<R> xW, yW;

  Scene(Rng& r, int32_t w, int32_t h, Layout L, int stepSign, bool extreme)
      : width(w), height(h), ps(L.ps), ch(L.ch) {
    n = ch == 1 ? 1 : ch;
    std::vector<int32_t> cx(w);
    // Starting at 1 puts the first column's leftmost tap on pixel 0. Later centres move by 0 to 2
    // pixels, so columns repeat and skip.
    int32_t c = 1;
    for (int32_t x = 0; x < w; ++x) {
      cx[x] = c;
      c += r.Below(3);
    }
    srcW = cx[w - 1] + 3;  // the last column's taps end at the last pixel
    centres.resize(h);
    // How far the centre row moves between destination rows. A move of 0 keeps all four source
    // rows, 1 to 3 keeps some, and 4 or more keeps none, so the table reaches each amount of ring
    // reuse.
    const int adv[] = {0, 0, 1, 1, 2, 3, 4, 5, 7};
    c = 1;
    for (int32_t y = 0; y < h; ++y) {
      c += y ? adv[r.Below(9)] : 0;
      centres[y] = c;
    }
    srcH = stepSign == 0 ? 1 : centres[h - 1] + 3;
    const int32_t rowLen = srcW * ps;
    srcBuf.resize(static_cast<size_t>(rowLen) * srcH);
    for (auto& v : srcBuf) v = Sample<T>(r, extreme);
    srcStep = stepSign * rowLen;
    // For a negative step src is the last stored row and offsets run backwards: with 6 rows of 10
    // samples src is at 50, and centre 1 lies at 50 - 10 = 40.
    src = stepSign < 0 ? srcBuf.data() + static_cast<size_t>(rowLen) * (srcH - 1) : srcBuf.data();
    for (int32_t y = 0; y < h; ++y) rowOfs.push_back(centres[y] * srcStep);
    for (int32_t x = 0; x < w; ++x) colOfs.push_back(cx[x] * ps);
    // With extreme samples, half the coordinates get large weights of
    // opposite signs, whose rounding shows every difference of order.
    auto weights = [&](std::vector<R>& out, int32_t count) {
      for (int32_t i = 0; i < count; ++i) {
        if (extreme && r.Below(2)) {
          const double a = 2e4 + r.Unit() * 1e5, c = 2e4 + r.Unit() * 1e5;
          const float q[4] = {float(a), float(-a + r.Unit()), float(c), float(-c + r.Unit() * 0.5)};
          // The rotation moves the nearly cancelling pairs: at 0 or 2 they sit in slots 0-1 and
          // 2-3, at 1 or 3 in slots 1-2 and 3-0, so different groupings are put to the test.
          const int rot = r.Below(4);
          for (int k = 0; k < 4; ++k) out.push_back(R(q[(k + rot) % 4]));
        } else {
          for (int k = 0; k < 4; ++k) out.push_back(R(float(r.Unit() * 2.0 - 0.6)));
        }
      }
    };
    weights(xW, w);
    weights(yW, h);
    // Three spare samples after each row show whether a kernel writes past its width.
    dstStep = width * ps + 3;
  }

  // What the kernel must leave in a destination that held `before`.
  std::vector<uint8_t> Expected(int b, const std::vector<uint8_t>& before) const {
    std::vector<uint8_t> out = before;
    T* d = reinterpret_cast<T*>(out.data());
    const bool threeOfFour = ch != 1 && ps != ch;
    const int32_t count = width * n;
    const bool f64 = std::is_same_v<T, double>;
    // A vector step takes two doubles or four floats; of 15 float values the first 12 are vector
    // and 3 are tail.
    const int32_t vecLimit = f64 ? (count & ~1) : (count & ~3);
    std::vector<R> rows[4];
    for (int32_t y = 0; y < height; ++y) {
      for (int k = 0; k < 4; ++k) {
        rows[k].resize(count);
        const T* row =
            src + static_cast<ptrdiff_t>(rowOfs[y]) + static_cast<ptrdiff_t>(k - 1) * srcStep;
        for (int32_t i = 0; i < count; ++i)
          rows[k][i] = ModelRow<T, R>(b, row, width, ps, ch, colOfs.data(), xW.data(), i);
      }
      for (int32_t i = 0; i < count; ++i) {
        const R v = ModelColumn<R>(b, f64, threeOfFour, i < vecLimit, yW.data() + 4 * y, rows[0][i],
                                   rows[1][i], rows[2][i], rows[3][i]);
        // Packed index 4 is pixel 1, sample 1, and goes to 4 * 1 + 1 = 5; the last sample of each
        // group of four is never a target.
        const int32_t at = threeOfFour ? 4 * (i / 3) + i % 3 : i;
        d[static_cast<ptrdiff_t>(y) * dstStep + at] = Store<T>(v);
      }
    }
    return out;
  }
};

// Runs each layout, step sign and size on all supported builds. Widths up to 40 pass through every
// remainder of two, four and eight, and heights up to 6 make the ring advance several times.
template <class T>
void RunTable(bool extreme) {
  using R = Ring<T>;
  const auto one = Kernels<T>::One();
  const auto many = Kernels<T>::Many();
  Rng rng{extreme ? 99u : 17u};
  for (const Layout& L : kLayouts) {
    for (int stepSign : {1, 0, -1}) {
      for (int32_t h = 1; h <= 6; ++h) {
        for (int32_t w = 1; w <= 40; ++w) {
          Scene<T> s(rng, w, h, L, stepSign, extreme);
          const size_t bytes = static_cast<size_t>(s.dstStep) * h * sizeof(T);
          for (int b : tztest::SupportedBuilds()) {
            tztest::Guarded dst(bytes);
            const std::vector<uint8_t> before(dst.data(), dst.data() + bytes);
            std::vector<R> ring[4];
            // A recognisable filler, so a ring row used before it was filtered spoils the output
            // instead of reading as zero.
            for (auto& rr : ring) rr.assign(static_cast<size_t>(w) * s.n, R(-12345));
            (L.ch == 1 ? one : many)[b](s.src, dst.data(), s.srcStep, s.dstStep, w, h,
                                        s.rowOfs.data(), s.colOfs.data(), s.yW.data(), s.xW.data(),
                                        ring[0].data(), ring[1].data(), ring[2].data(),
                                        ring[3].data(), L.ps, L.ch);
            ASSERT_TRUE(dst.Intact()) << L.name << " w=" << w << " h=" << h;
            const std::vector<uint8_t> expect = s.Expected(b, before);
            // Comparing bytes is stricter than comparing values: it covers the padding and tells
            // -0 from +0.
            ASSERT_EQ(0, std::memcmp(expect.data(), dst.data(), bytes))
                << tztest::BuildName(b) << " " << L.name << " step " << stepSign << " w=" << w
                << " h=" << h;
          }
        }
      }
    }
  }
}

TEST(CubicInterior, U8MatchesEachBuildsOrder) {
  RunTable<uint8_t>(false);
  RunTable<uint8_t>(true);
}
TEST(CubicInterior, U16MatchesEachBuildsOrder) {
  RunTable<uint16_t>(false);
  RunTable<uint16_t>(true);
}
TEST(CubicInterior, S16MatchesEachBuildsOrder) {
  RunTable<int16_t>(false);
  RunTable<int16_t>(true);
}
TEST(CubicInterior, F32MatchesEachBuildsOrder) {
  RunTable<float>(false);
  RunTable<float>(true);
}
TEST(CubicInterior, F64MatchesEachBuildsOrder) {
  RunTable<double>(false);
  RunTable<double>(true);
}

// After one destination row the ring holds rows centre - 1, centre,
// centre + 1 in ring1..ring3 and the one row filtered in the loop,
// centre + 2, in ring0.
TEST(CubicInterior, FirstRowFillsRingInOrder) {
  Rng rng{5};
  Scene<float> s(rng, 9, 1, kLayouts[0], 1, false);
  const auto fns = Kernels<float>::One();
  for (int b : tztest::SupportedBuilds()) {
    std::vector<float> ring[4], dst(s.dstStep);
    for (auto& rr : ring) rr.assign(9, -1.0f);
    // The last two arguments are 0 here, where RunTable passes 1 for both; the one-channel kernel
    // has to give the same result.
    fns[b](s.src, dst.data(), s.srcStep, s.dstStep, 9, 1, s.rowOfs.data(), s.colOfs.data(),
           s.yW.data(), s.xW.data(), ring[0].data(), ring[1].data(), ring[2].data(), ring[3].data(),
           0, 0);
    const int order[4] = {1, 2, 3, 0};
    for (int k = 0; k < 4; ++k) {
      const float* row = s.src + s.rowOfs[0] + (k - 1) * s.srcStep;
      for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(ring[order[k]][i],
                  (ModelRow<float, float>(b, row, 9, 1, 1, s.colOfs.data(), s.xW.data(), i)));
    }
  }
}

// An empty rectangle filters nothing and writes nothing.
TEST(CubicInterior, EmptyRectangleTouchesNothing) {
  Rng rng{6};
  Scene<uint8_t> s(rng, 8, 3, kLayouts[0], 1, false);
  const auto fns = Kernels<uint8_t>::One();
  for (int b : tztest::SupportedBuilds()) {
    for (auto wh : {std::pair{0, 3}, std::pair{8, 0}, std::pair{-1, 3}, std::pair{8, -2}}) {
      std::vector<float> ring[4];
      for (auto& rr : ring) rr.assign(8, -1.0f);
      tztest::Guarded dst(s.dstStep * 3);
      fns[b](s.src, dst.data(), s.srcStep, s.dstStep, wh.first, wh.second, s.rowOfs.data(),
             s.colOfs.data(), s.yW.data(), s.xW.data(), ring[0].data(), ring[1].data(),
             ring[2].data(), ring[3].data(), 0, 0);
      for (auto& rr : ring)
        for (float v : rr) EXPECT_EQ(v, -1.0f);
      for (int i = 0; i < s.dstStep * 3; ++i) EXPECT_EQ(dst.data()[i], 0xA5);
    }
  }
}

TEST(CubicInterior, BottomUpSourceGivesTheTopDownResult) {
  Rng rng{8};
  Scene<uint16_t> down(rng, 13, 5, kLayouts[3], 1, false);
  // The same rows stored in reverse order, read with the negative step.
  std::vector<uint16_t> flipped(down.srcBuf.size());
  const int32_t rowLen = down.srcStep;
  for (int32_t r = 0; r < down.srcH; ++r)
    std::memcpy(&flipped[static_cast<size_t>(down.srcH - 1 - r) * rowLen],
                &down.srcBuf[static_cast<size_t>(r) * rowLen], rowLen * 2);
  std::vector<int32_t> upOfs;
  // Row offsets are negated because the walk now starts at the last stored row, where source row 0
  // lies.
  for (int32_t c : down.centres) upOfs.push_back(-c * rowLen);
  const auto fns = Kernels<uint16_t>::Many();
  for (int b : tztest::SupportedBuilds()) {
    std::vector<uint16_t> a(down.dstStep * 5), c(down.dstStep * 5);
    std::vector<float> ring[4];
    for (auto& rr : ring) rr.resize(13 * 4);
    fns[b](down.src, a.data(), rowLen, down.dstStep, 13, 5, down.rowOfs.data(), down.colOfs.data(),
           down.yW.data(), down.xW.data(), ring[0].data(), ring[1].data(), ring[2].data(),
           ring[3].data(), 4, 4);
    fns[b](flipped.data() + static_cast<size_t>(down.srcH - 1) * rowLen, c.data(), -rowLen,
           down.dstStep, 13, 5, upOfs.data(), down.colOfs.data(), down.yW.data(), down.xW.data(),
           ring[0].data(), ring[1].data(), ring[2].data(), ring[3].data(), 4, 4);
    EXPECT_EQ(a, c) << tztest::BuildName(b);
  }
}

// The grouping of the four products is visible in a cancelling sum.
TEST(CubicInterior, GroupingOfRowPassesShowsInCancellingSums) {
  const std::vector<float> row = {1e8f, 1.0f, -1e8f, 1.0f, 1e8f, 1.0f, -1e8f, 1.0f};
  const int32_t colOfs[5] = {1, 1, 1, 1, 1};
  std::vector<float> w(20, 1.0f);
  const std::vector<decltype(&tz_base::ResizeCubicRowPass_F32_1ch)> f32 =
      TZ_EACH_BUILD_OF(ResizeCubicRowPass_F32_1ch);
  for (int b : tztest::SupportedBuilds()) {
    float out[5];
    f32[b](row.data(), 5, colOfs, w.data(), out);
    // Neighbours first: 1e8 + 1 rounds to 1e8 and -1e8 + 1 to -1e8, which leaves 0. The fifth
    // column is the tail, where 1e8 - 1e8 and 1 + 1 leave 2.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[3], 0.0f);
    EXPECT_EQ(out[4], 2.0f) << tztest::BuildName(b);
  }
  const std::vector<double> drow = {1e17, 1.0, -1e17, 1.0};
  std::vector<double> dw(20, 1.0);
  const std::vector<decltype(&tz_base::ResizeCubicRowPass_F64_1ch)> f64 =
      TZ_EACH_BUILD_OF(ResizeCubicRowPass_F64_1ch);
  for (int b : tztest::SupportedBuilds()) {
    double out[5];
    f64[b](drow.data(), 5, colOfs, dw.data(), out);
    // The base build adds alternate products and keeps the 2; the others add neighbours first and
    // lose both ones.
    EXPECT_EQ(out[0], b == tztest::kBase ? 2.0 : 0.0) << tztest::BuildName(b);
    EXPECT_EQ(out[4], 2.0) << tztest::BuildName(b);
  }
  // Four- and three-sample double passes accumulate from the left: 1.
  std::vector<double> pix(16);
  for (int k = 0; k < 4; ++k)
    for (int s = 0; s < 4; ++s) pix[4 * k + s] = drow[k];
  // The centre is pixel 1 of four-sample pixels, so the taps are pixels 0 to 3. From the left,
  // 1e17 + 1 - 1e17 is 0 and the last 1 survives.
  const int32_t c4[1] = {4};
  double o4[4], o3[3];
  tz_base::ResizeCubicRowPass_F64_4ch(pix.data(), 1, c4, dw.data(), o4);
  tz_base::ResizeCubicRowPass_F64_3ch(pix.data(), 1, 4, c4, dw.data(), o3);
  for (double v : o4) EXPECT_EQ(v, 1.0);
  for (double v : o3) EXPECT_EQ(v, 1.0);
  // Column passes: pairs give 0, the three-of-four chain 1.
  const double q0 = 1e17, q1 = 1.0, q2 = -1e17, q3 = 1.0;
  double c[1], c34[4] = {7, 7, 7, 7};
  const double qs[4][3] = {{q0, q0, q0}, {q1, q1, q1}, {q2, q2, q2}, {q3, q3, q3}};
  tz_base::ResizeCubicColumnPass_F64(c, 1, dw.data(), qs[0], qs[1], qs[2], qs[3]);
  tz_base::ResizeCubicColumnPass_F64_3of4ch(c34, 1, dw.data(), qs[0], qs[1], qs[2], qs[3]);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c34[0], 1.0);
  EXPECT_EQ(c34[3], 7.0);
}

// Column-pass stores: nearest with ties to even, saturated; NaN and sums
// beyond int32 saturate by sign in every build.
template <class T, class Fn>
void CheckStores(const std::vector<Fn>& fns, const std::vector<std::pair<float, double>>& cases) {
  // A weight of 1 on the second row and 0 elsewhere passes the value through unchanged. The other
  // rows hold zeros because 0 times infinity would be NaN.
  const float w[4] = {0.0f, 1.0f, 0.0f, 0.0f};
  for (int b : tztest::SupportedBuilds()) {
    for (int32_t count : {1, 4, 8, 13, 16, 37}) {
      for (const auto& c : cases) {
        std::vector<float> z(count, 0.0f), q(count, c.first);
        std::vector<T> d(count);
        fns[b](d.data(), count, w, z.data(), q.data(), z.data(), z.data());
        for (int32_t i = 0; i < count; ++i)
          EXPECT_EQ(double(d[i]), c.second)
              << tztest::BuildName(b) << " v=" << c.first << " count=" << count;
      }
    }
  }
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// 2.5 and 254.5 fall to the even neighbour and 3.5 rises to it. 0.49999997 catches rounding done
// by adding 0.5 and truncating, since that sum rounds to 1 in float. 2147483648 is the first value
// beyond int32 and must still saturate upwards.
TEST(CubicInterior, U8ColumnStoresRoundToEvenAndSaturate) {
  CheckStores<uint8_t>(std::vector<decltype(&tz_base::ResizeCubicColumnPass_U8)>(
                           TZ_EACH_BUILD_OF(ResizeCubicColumnPass_U8)),
                       {{2.5f, 2},
                        {3.5f, 4},
                        {254.5f, 254},
                        {-0.7f, 0},
                        {300.2f, 255},
                        {0.49999997f, 0},
                        {1e10f, 255},
                        {-1e10f, 0},
                        {kInf, 255},
                        {-kInf, 0},
                        {kNaN, 0},
                        {2147483648.0f, 255}});
}
// 65535.6 rounds to 65536 before it is clamped. -2147450000 still fits in int32, close to its
// lower end, and has to become 0 like the other negatives.
TEST(CubicInterior, U16ColumnStoresRoundToEvenAndSaturate) {
  CheckStores<uint16_t>(std::vector<decltype(&tz_base::ResizeCubicColumnPass_U16)>(
                            TZ_EACH_BUILD_OF(ResizeCubicColumnPass_U16)),
                        {{2.5f, 2},
                         {3.5f, 4},
                         {-0.5f, 0},
                         {-3.2f, 0},
                         {65535.6f, 65535},
                         {1e10f, 65535},
                         {-1e10f, 0},
                         {-2147450000.0f, 0},
                         {kInf, 65535},
                         {-kInf, 0},
                         {kNaN, 0}});
}
// 32767.5 ties to 32768, the even side, and is then clamped. NaN goes to the type's lowest value,
// which is -32768 here and 0 for the unsigned types.
TEST(CubicInterior, S16ColumnStoresRoundToEvenAndSaturate) {
  CheckStores<int16_t>(std::vector<decltype(&tz_base::ResizeCubicColumnPass_S16)>(
                           TZ_EACH_BUILD_OF(ResizeCubicColumnPass_S16)),
                       {{-2.5f, -2},
                        {-32768.7f, -32768},
                        {32767.5f, 32767},
                        {1e10f, 32767},
                        {-1e10f, -32768},
                        {kInf, 32767},
                        {-kInf, -32768},
                        {kNaN, -32768}});
}

TEST(CubicInterior, ThreeOfFourColumnPassesKeepTheFourthSample) {
  const std::vector<decltype(&tz_base::ResizeCubicColumnPass_U8_3of4ch)> u8 =
      TZ_EACH_BUILD_OF(ResizeCubicColumnPass_U8_3of4ch);
  const std::vector<decltype(&tz_base::ResizeCubicColumnPass_F32_3of4ch)> f32 =
      TZ_EACH_BUILD_OF(ResizeCubicColumnPass_F32_3of4ch);
  // Four equal rows at weight 1/4 give back the row itself, and exactly, since quarters of these
  // small integers are exact in float.
  const float w[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  for (int b : tztest::SupportedBuilds()) {
    for (int32_t width : {1, 2, 3, 5}) {
      std::vector<float> q(3 * width);
      for (int32_t j = 0; j < 3 * width; ++j) q[j] = float(j + 1);
      tztest::Guarded d8(4 * width);
      u8[b](d8.data(), width, w, q.data(), q.data(), q.data(), q.data());
      std::vector<float> d32(4 * width, -9.0f);
      f32[b](d32.data(), width, w, q.data(), q.data(), q.data(), q.data());
      EXPECT_TRUE(d8.Intact());
      for (int32_t x = 0; x < width; ++x) {
        for (int s = 0; s < 3; ++s) {
          EXPECT_EQ(d8.data()[4 * x + s], 3 * x + s + 1);
          EXPECT_EQ(d32[4 * x + s], float(3 * x + s + 1));
        }
        EXPECT_EQ(d8.data()[4 * x + 3], 0xA5);
        EXPECT_EQ(d32[4 * x + 3], -9.0f);
      }
    }
  }
}

}  // namespace

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

// Source rows 2^29 bytes apart, only their first bytes backed by memory.
class SparseRows {
 public:
  // Four of these steps make 2^31, one more than int32 can hold, while three still fit.
  static constexpr int64_t kStep = int64_t{1} << 29;
  explicit SparseRows(int rows) : size_(size_t(kStep) * (rows - 1) + 4096) {
#ifdef _WIN32
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, size_, MEM_RESERVE, PAGE_NOACCESS));
    // Reserved addresses cannot be touched until they are committed, so the first 4096 bytes of
    // each row are; the loop does nothing if the reservation failed.
    for (int r = 0; base_ && r < rows; ++r)
      VirtualAlloc(base_ + size_t(kStep) * r, 4096, MEM_COMMIT, PAGE_READWRITE);
#else
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, while ok() tests for null.
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
#endif
  }
  ~SparseRows() {
#ifdef _WIN32
    // MEM_RELEASE requires size 0 and gives up the whole reservation, whereas munmap needs the
    // length.
    if (base_) VirtualFree(base_, 0, MEM_RELEASE);
#else
    if (base_) munmap(base_, size_);
#endif
  }
  uint8_t* Row(int r) { return base_ + size_t(kStep) * r; }
  bool ok() const { return base_ != nullptr; }

 private:
  size_t size_;
  uint8_t* base_ = nullptr;
};

// A step so large that four of them pass the int32 range: the ring's
// advance tests must not overflow (the sanitizer tree traps a signed
// overflow), and the result is still that of the rows filtered plainly.
TEST(CubicInterior, HugeStepsKeepTheRingBookkeepingInRange) {
  SparseRows rows(4);
  if (!rows.ok()) GTEST_SKIP() << "no address space for the sparse source";
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 8; ++c) rows.Row(r)[c] = uint8_t(17 * r + 5 * c);
  const int32_t step = int32_t(SparseRows::kStep);
  // Both destination rows are centred on source row 1, so the taps are rows 0 to 3 and the second
  // row needs no new source row.
  const int32_t rowOfs[2] = {step, step};
  const int32_t colOfs[4] = {1, 2, 3, 4};
  std::vector<float> xW(16), yW(8);
  // The weights are uneven, so a swapped tap or row changes the result; values stay at or below
  // about 86 * 1.05 * 1.62 = 146, so saturation hides nothing.
  for (int i = 0; i < 16; ++i) xW[i] = 0.125f * float(i % 4 + 1) - 0.05f;
  for (int i = 0; i < 8; ++i) yW[i] = 0.25f * float(i % 4) + 0.03f;
  const auto fns = Kernels<uint8_t>::One();
  for (int b : tztest::SupportedBuilds()) {
    std::vector<float> ring[4];
    for (auto& rr : ring) rr.resize(4);
    uint8_t dst[8] = {};
    fns[b](rows.Row(0), dst, step, 4, 4, 2, rowOfs, colOfs, yW.data(), xW.data(), ring[0].data(),
           ring[1].data(), ring[2].data(), ring[3].data(), 0, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        float q[4];
        for (int k = 0; k < 4; ++k)
          q[k] = ModelRow<uint8_t, float>(b, rows.Row(k), 4, 1, 1, colOfs, xW.data(), x);
        const float v =
            ModelColumn<float>(b, false, false, true, yW.data() + 4 * y, q[0], q[1], q[2], q[3]);
        EXPECT_EQ(dst[4 * y + x], cubicmodel::InteriorStore<uint8_t>(v)) << tztest::BuildName(b);
      }
  }
}

}  // namespace
