/*
 * Checks the supported builds of the cubic resize border pass in two ways: bit for bit against a
 * scalar model of each build's arithmetic, and within a tolerance against a plain clamped 4x4
 * stencil. A Scene maps the destination onto the source and fills image, offsets, weights and
 * strip counts. RunBorder hands these tables to the function under test, and Expected computes the
 * same pixels through Value. The build number selects both the function pointer and the order of
 * operations in Value, so the two must agree. Further tests check that border and interior writes
 * complement each other, and how single values round and saturate.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "tz_fma.h"
#include "cubic_model.h"
#include "resize/cubic/cubic.h"
#include "tz_test_builds.h"

namespace {

using cubicmodel::kAvx2;

struct Rng {
  uint32_t s;
  // Unsigned arithmetic wraps modulo 2^32, so a seed fixes the whole sequence. Adding or moving
  // one draw changes the data of the scenes built after it from the same generator.
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Drops the low eight bits, which have short periods in a generator modulo a power of two. n
  // must be positive.
  int Below(int n) { return static_cast<int>((Next() >> 8) % static_cast<uint32_t>(n)); }
  // Scales 24 bits by 2^-24, so the result lies in [0, 1) and 1 itself is not reached.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

template <class T>
using BorderFn1 = void (*)(TZ_CUBIC_BORDER_1CH_ARGS(T));
template <class T>
using BorderFnN = void (*)(TZ_CUBIC_BORDER_1CH_ARGS(T), int32_t, int32_t);

// Lets the templated tests pick entry points by sample type. The lists are indexed by build
// number, so their order has to match the numbers from SupportedBuilds and kAvx2.
template <class T>
struct Members;
#define TZ_MEMBERS(T, Tn)                                         \
  template <>                                                     \
  struct Members<T> {                                             \
    static std::vector<BorderFn1<T>> One() {                      \
      return TZ_EACH_BUILD_OF(ResizeCubicBorder_##Tn##_1ch);      \
    }                                                             \
    static std::vector<BorderFnN<T>> Many() {                     \
      return TZ_EACH_BUILD_OF(ResizeCubicBorder_##Tn##_3or4ch);   \
    }                                                             \
    static std::vector<ResizeCubicInteriorFn> Interior1() {       \
      return TZ_EACH_BUILD_OF(ResizeCubicInterior_##Tn##_1ch);    \
    }                                                             \
    static std::vector<ResizeCubicInteriorFn> InteriorN() {       \
      return TZ_EACH_BUILD_OF(ResizeCubicInterior_##Tn##_3or4ch); \
    }                                                             \
  };
TZ_MEMBERS(uint8_t, U8)
TZ_MEMBERS(uint16_t, U16)
TZ_MEMBERS(int16_t, S16)
TZ_MEMBERS(float, F32)
#undef TZ_MEMBERS

struct Counts {
  // Suffix 0 counts rows or columns whose centre lies before the first source sample, or at or
  // past the last. Suffix 1 counts those with at least one tap outside the source, so it includes
  // the suffix 0 ones.
  int32_t top0 = 0, bottom0 = 0, left0 = 0, right0 = 0, top1 = 0, bottom1 = 0, left1 = 0,
          right1 = 0;
};

// A destination axis mapped onto a source axis: centres and counts.
void MapAxis(int32_t srcN, int32_t dstN, double ratio, double offset, std::vector<int32_t>& centre,
             int32_t& lo0, int32_t& hi0, int32_t& lo1, int32_t& hi1) {
  lo0 = hi0 = lo1 = hi1 = 0;
  for (int32_t d = 0; d < dstN; ++d) {
    // Pixel centres sit at half coordinates. For 4 source and 8 destination samples c runs -0.25,
    // 0.25, 0.75, 1.25 and so on up to 3.25, giving lo0 = 1, lo1 = 3, hi0 = 1 and hi1 = 3.
    const double c = (d + 0.5) * ratio + offset - 0.5;
    // floor is needed because c = -0.25 must give centre -1. A bare cast would truncate to 0 and
    // select the wrong clamping case.
    centre.push_back(static_cast<int32_t>(std::floor(c)));
    lo0 += c < 0;
    lo1 += c < 1;
    hi0 += c >= srcN - 1;
    // From srcN = 3 upwards, c < 1 and c >= srcN - 2 exclude each other, so no index is counted at
    // both ends.
    hi1 += c >= srcN - 2;
  }
}

// ps is the distance between pixels in elements and ch the number of samples in use. With ps 4 and
// ch 3 the fourth element of a pixel must keep its old value.
struct Layout {
  int32_t ps, ch;
  bool interleaved;
};
const Layout kLayouts[] = {{1, 1, false}, {3, 3, true}, {4, 3, true}, {4, 4, true}};

// Steps and offsets count elements of T, not bytes. src points into srcBuf, so the buffer must not
// be resized after construction, and scenes are passed by reference.
template <class T>
struct Scene {
  int32_t srcW, srcH, width, height, srcStep, dstStep;
  Layout L;
  std::vector<T> srcBuf;
  const T* src;
  std::vector<int32_t> rowOfs, colOfs;
  std::vector<float> xW, yW;
  Counts n;

  // cubicWeights: one fixed cubic set; cancel: large weights of opposite
  // signs whose rounding shows every difference of order in the result.
  Scene(Rng& r, Layout layout, int32_t sw, int32_t sh, int32_t w, int32_t h, int stepSign,
        bool cubicWeights, bool cancel = false)
      : srcW(sw), srcH(sh), width(w), height(h), L(layout) {
    std::vector<int32_t> cy, cx;
    MapAxis(sh, h, double(sh) / h, 0.0, cy, n.top0, n.bottom0, n.top1, n.bottom1);
    MapAxis(sw, w, double(sw) / w, 0.0, cx, n.left0, n.right0, n.left1, n.right1);
    const int32_t rowLen = sw * L.ps;
    srcBuf.resize(static_cast<size_t>(rowLen) * sh);
    // Cancelling weights on a constant image leave sums in range whose value
    // is all rounding.
    const T flat = T(std::is_signed_v<T> ? -150 : 150);
    for (auto& v : srcBuf) {
      if (cancel) {
        v = flat;
        continue;
      }
      // Floats come from [-200, 400). Integers cover their whole range: for uint8_t, floor(Unit *
      // 256) gives 0 to 255.
      if constexpr (std::is_floating_point_v<T>)
        v = T(r.Unit() * 600.0 - 200.0);
      else
        v = T(double(std::numeric_limits<T>::lowest()) +
              std::floor(r.Unit() * (double(std::numeric_limits<T>::max()) -
                                     double(std::numeric_limits<T>::lowest()) + 1)));
    }
    srcStep = stepSign * rowLen;
    // With a negative step, row 0 is the last one in the buffer and later rows lie at lower
    // addresses, so Row works for both signs.
    src = stepSign < 0 ? srcBuf.data() + static_cast<size_t>(rowLen) * (sh - 1) : srcBuf.data();
    // Centre -1 is stored as minus one step. It marks a clamping case and is not an offset to read
    // from directly.
    for (int32_t c : cy) rowOfs.push_back(c * srcStep);
    for (int32_t c : cx) colOfs.push_back(c * L.ps);
    auto weights = [&](std::vector<float>& out, int32_t count) {
      for (int32_t i = 0; i < count; ++i) {
        if (cubicWeights) {
          // These are multiples of 1/128, exact in float, and add up to exactly 1.
          const float f[4] = {-0.0703125f, 0.8671875f, 0.2265625f, -0.0234375f};
          for (float v : f) out.push_back(v);
        } else if (cancel) {
          // Members of a pair are 20000 to 120000 in size, yet the pairs sum to about 1 and 0.5 at
          // most. The rotation puts the large values on different taps, because the orders differ
          // in which taps are added first.
          const double a = 2e4 + r.Unit() * 1e5, c = 2e4 + r.Unit() * 1e5;
          const float q[4] = {float(a), float(-a + r.Unit()), float(c), float(-c + r.Unit() * 0.5)};
          const int rot = r.Below(4);
          for (int k = 0; k < 4; ++k) out.push_back(q[(k + rot) % 4]);
        } else {
          for (int k = 0; k < 4; ++k) out.push_back(float(r.Unit() * 1.6 - 0.3));
        }
      }
    };
    weights(xW, w);
    weights(yW, h);
    // Five spare elements after each row reveal a write past the width.
    dstStep = w * L.ps + 5;
  }

  T S(const T* row, ptrdiff_t at) const { return row[at]; }
  const T* Row(int64_t r) const { return src + static_cast<ptrdiff_t>(r * srcStep); }

  // The stated order of every border value, per build.
  float Value(int b, int32_t y, int32_t x, int32_t k) const {
    constexpr bool s16 = std::is_same_v<T, int16_t>;
    const bool fused = b == kAvx2;
    const float* xw = &xW[4 * x];
    const float* yw = &yW[4 * y];
    auto p = [](const T* row, ptrdiff_t at) { return float(row[at]); };
    // Top and bottom rows include their corners, so the left and right strips are handled
    // separately for middle rows only.
    const bool top = y < n.top1, bottom = y >= height - n.bottom1;
    if (top || bottom) {
      const int32_t st = L.interleaved ? (L.ch == 3 ? L.ps : 4) : 1;
      const int32_t j = colOfs[x];
      const int64_t e = int64_t(srcW - 2) * st;
      // Clamped positions of the four taps. With srcW = 5 and st = 1, j = -1 gives 0, 0, 0, 1; j =
      // 0 gives 0, 0, 1, 2; j = 3 gives 2, 3, 4, 4; and j = 4 gives 3, 4, 4, 4.
      ptrdiff_t a, bb, c, d;
      if (j < 0)
        a = bb = c = 0, d = st;
      else if (j == 0)
        a = bb = 0, c = st, d = 2 * st;
      else if (j == e)
        a = e - st, bb = e, c = d = e + st;
      else if (j > e)
        a = e, bb = c = d = e + st;
      else
        a = j - st, bb = j, c = j + st, d = j + 2 * st;
      a += k, bb += k, c += k, d += k;
      // Unsigned integer bottom rows with four channels add taps in the order 0, 1, 2, 3. The
      // other cases start at tap 1 and end with tap 0.
      const bool rising = bottom && L.interleaved && L.ch != 3 &&
                          (std::is_same_v<T, uint8_t> || std::is_same_v<T, uint16_t>);
      auto H = [&](const T* row) {
        const float pa = p(row, a), pb = p(row, bb), pc = p(row, c), pd = p(row, d);
        if (rising) {
          if (fused) return tztest::Fma(pb, xw[1], pc * xw[2]) + tztest::Fma(pa, xw[0], pd * xw[3]);
          return ((pa * xw[0] + pb * xw[1]) + pc * xw[2]) + pd * xw[3];
        }
        // An Fma rounds once, while the product passed as its third argument is rounded on its own
        // beforehand. The pairing of taps, here 1 with 3 and 2 with 0, is therefore part of the
        // expected result.
        if (fused) return tztest::Fma(pb, xw[1], pd * xw[3]) + tztest::Fma(pc, xw[2], pa * xw[0]);
        return ((pb * xw[1] + pc * xw[2]) + pd * xw[3]) + pa * xw[0];
      };
      // In the fused build, sample 0 of interleaved int16_t pixels combines its rows in a
      // different order from the other samples.
      const bool first = s16 && L.interleaved && k == 0;
      // The centre row is -1, so the taps clamp to rows 0, 0, 0, 1 and the first three weights act
      // on row 0.
      if (top && y < n.top0) {
        const float h0 = H(Row(0)), h1 = H(Row(1));
        if (!fused) return ((yw[0] + yw[1]) + yw[2]) * h0 + yw[3] * h1;
        if (first) return tztest::Fma(h1, yw[3], tztest::Fma(h0, yw[1] + yw[2], h0 * yw[0]));
        return tztest::Fma(h0, yw[1] + yw[2], tztest::Fma(h0, yw[0], h1 * yw[3]));
      }
      // The centre row is 0, so the taps clamp to rows 0, 0, 1, 2.
      if (top) {
        const float h0 = H(Row(0)), h1 = H(Row(1)), h2 = H(Row(2));
        if (!fused) {
          if (s16) return ((yw[0] + yw[1]) * h0 + yw[3] * h2) + yw[2] * h1;
          return ((yw[0] + yw[1]) * h0 + yw[2] * h1) + yw[3] * h2;
        }
        if (s16 && !first)
          return tztest::Fma(h1, yw[2], tztest::Fma(h0, yw[0] + yw[1], h2 * yw[3]));
        return tztest::Fma(h2, yw[3], tztest::Fma(h0, yw[0] + yw[1], h1 * yw[2]));
      }
      // Centre row srcH - 2 clamps one tap and srcH - 1 clamps two. With srcH = 7 the rows are 4,
      // 5, 6, 6 or 5, 6, 6, 6.
      const bool low = int64_t(rowOfs[y]) == int64_t(srcH - 2) * srcStep;
      const int64_t r0 = low ? srcH - 3 : srcH - 2;
      const float ha = H(Row(r0)), hb = H(Row(r0 + 1)), hc = H(Row(srcH - 1)),
                  hd = H(Row(srcH - 1));
      if (!fused) {
        if (s16) return ((ha * yw[0] + hd * yw[3]) + hc * yw[2]) + hb * yw[1];
        return ((ha * yw[0] + hb * yw[1]) + hc * yw[2]) + hd * yw[3];
      }
      if (first)
        return tztest::Fma(hd, yw[3], tztest::Fma(ha, yw[0], tztest::Fma(hc, yw[2], hb * yw[1])));
      if (s16)
        return tztest::Fma(hb, yw[1], tztest::Fma(hc, yw[2], tztest::Fma(ha, yw[0], hd * yw[3])));
      return tztest::Fma(hd, yw[3], tztest::Fma(hc, yw[2], tztest::Fma(ha, yw[0], hb * yw[1])));
    }
    // Middle rows, left and right strips.
    const int32_t st = L.interleaved ? (L.ps == L.ch ? L.ps : 4) : 1;
    const T* rows[4];
    // Centres of middle rows run from 1 to srcH - 3, so the rows from one above to two below stay
    // inside the image without clamping.
    for (int q = 0; q < 4; ++q) rows[q] = src + rowOfs[y] + ptrdiff_t(q - 1) * srcStep;
    const ptrdiff_t last = ptrdiff_t(srcW - 1) * st + k;
    // Zones 0 and 1 put three and two taps on the first column, zones 2 and 3 put two and three on
    // the last. Zone 2 is simply what remains, which holds because interior columns are not passed
    // in.
    int zone = x < n.left0 ? 0 : x < n.left1 ? 1 : x >= width - n.right0 ? 3 : 2;
    // Unlike H, this adds the weights of taps that share a column before multiplying, so a row
    // takes two or three products and rounds differently.
    auto G = [&](const T* r) {
      switch (zone) {
        case 0:
          if (fused) return tztest::Fma(p(r, k), (xw[0] + xw[1]) + xw[2], p(r, st + k) * xw[3]);
          return ((xw[0] + xw[1]) + xw[2]) * p(r, k) + xw[3] * p(r, st + k);
        case 1:
          if (fused)
            return tztest::Fma(p(r, st + k), xw[2],
                               tztest::Fma(p(r, k), xw[0] + xw[1], p(r, 2 * st + k) * xw[3]));
          return ((xw[0] + xw[1]) * p(r, k) + xw[2] * p(r, st + k)) + xw[3] * p(r, 2 * st + k);
        case 2:
          if (fused)
            return tztest::Fma(
                p(r, last - st), xw[1],
                tztest::Fma(p(r, last - 2 * st), xw[0], (xw[2] + xw[3]) * p(r, last)));
          return (xw[0] * p(r, last - 2 * st) + xw[1] * p(r, last - st)) +
                 (xw[2] + xw[3]) * p(r, last);
        default:
          if (fused)
            return tztest::Fma(p(r, last - st), xw[0], ((xw[1] + xw[2]) + xw[3]) * p(r, last));
          return xw[0] * p(r, last - st) + ((xw[1] + xw[2]) + xw[3]) * p(r, last);
      }
    };
    if (!fused) {
      // int16_t adds the rows in the order 0, 3, 2, 1, the other types in ascending order.
      if (s16)
        return ((G(rows[0]) * yw[0] + G(rows[3]) * yw[3]) + G(rows[2]) * yw[2]) +
               G(rows[1]) * yw[1];
      return ((G(rows[0]) * yw[0] + G(rows[1]) * yw[1]) + G(rows[2]) * yw[2]) + G(rows[3]) * yw[3];
    }
    // Row f opens the fused chain and row l closes it, with rows 0 and 2 between. That is 3, 0, 2,
    // 1 for int16_t and 1, 0, 2, 3 otherwise.
    const int f = s16 ? 3 : 1, l = s16 ? 1 : 3;
    float t = G(rows[f]) * yw[f];
    const T* r = rows[f];
    // With three products in a row, yw[f] is multiplied into the innermost product before the row
    // sum is complete. This rounds differently from G(rows[f]) * yw[f], so t is replaced.
    if (zone == 1)
      t = tztest::Fma(tztest::Fma(p(r, st + k), xw[2], p(r, 2 * st + k) * xw[3]), yw[f],
                      (p(r, k) * yw[f]) * (xw[0] + xw[1]));
    if (zone == 2)
      t = tztest::Fma(tztest::Fma(p(r, last - st), xw[1], (xw[2] + xw[3]) * p(r, last)), yw[f],
                      (p(r, last - 2 * st) * yw[f]) * xw[0]);
    return tztest::Fma(G(rows[l]), yw[l],
                       tztest::Fma(G(rows[2]), yw[2], tztest::Fma(G(rows[0]), yw[0], t)));
  }

  bool InInterior(int32_t y, int32_t x) const {
    return y >= n.top1 && y < height - n.bottom1 && x >= n.left1 && x < width - n.right1;
  }

  // Starts from the bytes present before the call, so the interior, the row padding and an unused
  // fourth element are expected unchanged.
  std::vector<uint8_t> Expected(int b, const std::vector<uint8_t>& before) const {
    std::vector<uint8_t> out = before;
    T* d = reinterpret_cast<T*>(out.data());
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (InInterior(y, x)) continue;
        const bool tb = y < n.top1 || y >= height - n.bottom1;
        int32_t st = 1, samples = 1;
        if (L.interleaved) {
          // Follows the same branches as Value. For the layouts in kLayouts both sides come to a
          // stride of ps and ch samples.
          st = tb ? (L.ch == 3 ? L.ps : 4) : (L.ps == L.ch ? L.ps : 4);
          samples = tb ? (L.ch == 3 ? 3 : 4) : (L.ps == L.ch ? L.ch : 3);
        }
        for (int32_t k = 0; k < samples; ++k)
          d[ptrdiff_t(y) * dstStep + ptrdiff_t(x) * st + k] =
              cubicmodel::BorderStore<T>(Value(b, y, x, k));
      }
    }
    return out;
  }

  // Row weights go before column weights, and the counts go top, bottom, left, right, first with
  // suffix 0 and then with suffix 1. Neighbouring arguments share a type, so a swap would still
  // compile.
  void RunBorder(int b, T* dst) const {
    if (L.interleaved)
      Members<T>::Many()[b](src, dst, srcStep, dstStep, {srcW, srcH}, width, height, rowOfs.data(),
                            colOfs.data(), yW.data(), xW.data(), n.top0, n.bottom0, n.left0,
                            n.right0, n.top1, n.bottom1, n.left1, n.right1, L.ps, L.ch);
    else
      Members<T>::One()[b](src, dst, srcStep, dstStep, {srcW, srcH}, width, height, rowOfs.data(),
                           colOfs.data(), yW.data(), xW.data(), n.top0, n.bottom0, n.left0,
                           n.right0, n.top1, n.bottom1, n.left1, n.right1);
  }

  void RunInterior(int b, T* dst) const {
    const int32_t h = height - n.top1 - n.bottom1, w = width - n.left1 - n.right1;
    // Small targets can lack an interior: 4 source columns onto 2 give c = 0.5 and 2.5, one column
    // in each strip, and w = 0.
    if (h < 1 || w < 1) return;
    const int32_t per = L.interleaved ? L.ch : 1;
    std::vector<float> ring[4];
    for (auto& r : ring) r.resize(size_t(w) * per);
    auto fn = L.interleaved ? Members<T>::InteriorN()[b] : Members<T>::Interior1()[b];
    // dst and the tables advance to the first interior pixel, but src stays at row 0 because the
    // offsets count from there. The single-channel kernel gets 0 for pixel step and channel count.
    fn(src, dst + ptrdiff_t(n.top1) * dstStep + ptrdiff_t(n.left1) * L.ps, srcStep, dstStep, w, h,
       rowOfs.data() + n.top1, colOfs.data() + n.left1, yW.data() + 4 * n.top1,
       xW.data() + 4 * n.left1, ring[0].data(), ring[1].data(), ring[2].data(), ring[3].data(),
       L.interleaved ? L.ps : 0, L.interleaved ? L.ch : 0);
  }
};

// Runs 3360 scenes on each supported build. Source sizes start at 3, which keeps opposite strips
// from overlapping. Comparing the whole buffer catches stray writes as well as wrong values.
template <class T>
void RunBorderTable(bool cancel) {
  Rng rng{cancel ? 29u : 23u};
  for (const Layout& L : kLayouts) {
    for (int stepSign : {1, -1}) {
      for (int32_t sw : {3, 4, 5, 9}) {
        for (int32_t sh : {3, 4, 7}) {
          for (int32_t w : {1, 2, 3, 5, 8, 13, 21}) {
            for (int32_t h : {1, 2, 4, 7, 11}) {
              Scene<T> s(rng, L, sw, sh, w, h, stepSign, false, cancel);
              const size_t bytes = size_t(s.dstStep) * h * sizeof(T);
              for (int b : tztest::SupportedBuilds()) {
                tztest::Guarded dst(bytes);
                // The snapshot has to precede the pass, because Expected takes the untouched
                // elements from it.
                const std::vector<uint8_t> before(dst.data(), dst.data() + bytes);
                s.RunBorder(b, reinterpret_cast<T*>(dst.data()));
                ASSERT_TRUE(dst.Intact());
                const std::vector<uint8_t> expect = s.Expected(b, before);
                ASSERT_EQ(0, std::memcmp(expect.data(), dst.data(), bytes))
                    << tztest::BuildName(b) << " ps=" << L.ps << " ch=" << L.ch << " step "
                    << stepSign << " src " << sw << "x" << sh << " dst " << w << "x" << h;
              }
            }
          }
        }
      }
    }
  }
}

TEST(CubicBorder, U8MatchesEachBuildsOrder) {
  RunBorderTable<uint8_t>(false);
  RunBorderTable<uint8_t>(true);
}
TEST(CubicBorder, U16MatchesEachBuildsOrder) {
  RunBorderTable<uint16_t>(false);
  RunBorderTable<uint16_t>(true);
}
TEST(CubicBorder, S16MatchesEachBuildsOrder) {
  RunBorderTable<int16_t>(false);
  RunBorderTable<int16_t>(true);
}
TEST(CubicBorder, F32MatchesEachBuildsOrder) {
  RunBorderTable<float>(false);
  RunBorderTable<float>(true);
}

// Clamped taps in double: what every border value approximates.
template <class T>
double ClampedReference(const Scene<T>& s, int32_t y, int32_t x, int32_t k, int32_t stride) {
  auto clamp = [](int64_t v, int64_t hi) { return v < 0 ? 0 : v > hi ? hi : v; };
  // Offsets are whole multiples of the step, so the division recovers the centre exactly, -1
  // included, for either sign of srcStep.
  const int64_t cy = s.rowOfs[y] / (s.srcStep ? s.srcStep : 1);
  const int64_t cx = s.colOfs[x] / s.L.ps;
  double sum = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      sum +=
          double(s.yW[4 * y + i]) * s.xW[4 * x + j] *
          double(s.Row(clamp(cy - 1 + i, s.srcH - 1))[clamp(cx - 1 + j, s.srcW - 1) * stride + k]);
  return sum;
}

TEST(CubicBorder, ValuesAreTheClampedStencil) {
  Rng rng{31};
  for (const Layout& L : kLayouts) {
    // Enlarging both axes yields suffix 0 and suffix 1 strips on all four sides.
    Scene<float> s(rng, L, 6, 5, 17, 15, 1, true);
    for (int b : tztest::SupportedBuilds()) {
      // The extreme fill value makes a sample that the pass skipped fail the tolerance.
      std::vector<float> dst(size_t(s.dstStep) * s.height, -1e30f);
      s.RunBorder(b, dst.data());
      for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x) {
          if (s.InInterior(y, x)) continue;
          const int32_t st = L.interleaved ? L.ps : 1;
          for (int32_t k = 0; k < (L.interleaved ? L.ch : 1); ++k)
            EXPECT_NEAR(dst[size_t(y) * s.dstStep + size_t(x) * st + k],
                        ClampedReference(s, y, x, k, st), 1e-3);
        }
    }
  }
}

// Border pass and interior kernel together write every destination sample
// once: the pass leaves the interior alone, the interior kernel leaves the
// strips alone, and with two different canaries every sample ends equal
// while every byte that is no sample keeps its canary.
TEST(CubicBorder, BorderAndInteriorCoverTheRectangleOnce) {
  Rng rng{41};
  for (const Layout& L : kLayouts) {
    // The order is source width and height, then destination width and height. The last entry
    // leaves no interior columns, so there the border pass has to write every sample.
    for (auto dims : {std::array<int32_t, 4>{4, 4, 8, 8},
                      {9, 7, 20, 3},
                      {5, 6, 5, 6},
                      {12, 10, 6, 5},
                      {4, 5, 2, 40}}) {
      Scene<uint8_t> s(rng, L, dims[0], dims[1], dims[2], dims[3], 1, true);
      if (dims[0] == 4 && dims[2] == 8) {
        EXPECT_EQ(s.n.top0, 1);
        EXPECT_EQ(s.n.top1, 3);
        EXPECT_EQ(s.n.bottom0, 1);
        EXPECT_EQ(s.n.bottom1, 3);
        EXPECT_EQ(s.n.left1, 3);
        EXPECT_EQ(s.n.right1, 3);
      }
      const int32_t samples = L.interleaved ? L.ch : 1, st = L.interleaved ? L.ps : 1;
      const size_t bytes = size_t(s.dstStep) * s.height;
      // Byte and element indices coincide because the scene holds uint8_t. Row padding and the
      // fourth element of a ps 4, ch 3 pixel are no samples.
      auto isSample = [&](size_t i) {
        const int32_t off = int32_t(i % size_t(s.dstStep));
        return off < s.width * st && off % st < samples;
      };
      auto inInterior = [&](size_t i) {
        // Padding divides to x >= width and so counts as outside the interior, which makes the
        // loop below check the interior kernel there too.
        return s.InInterior(int32_t(i / size_t(s.dstStep)), int32_t(i % size_t(s.dstStep)) / st);
      };
      for (int b : tztest::SupportedBuilds()) {
        std::vector<uint8_t> both[2];
        const uint8_t canaries[2] = {0x00, 0xFF};
        for (int c = 0; c < 2; ++c) {
          std::vector<uint8_t> border(bytes, canaries[c]), interior(bytes, canaries[c]);
          s.RunBorder(b, border.data());
          s.RunInterior(b, interior.data());
          for (size_t i = 0; i < bytes; ++i) {
            if (inInterior(i)) {
              EXPECT_EQ(border[i], canaries[c]) << "border pass wrote the interior";
            } else {
              EXPECT_EQ(interior[i], canaries[c]) << "interior kernel wrote a strip";
            }
          }
          both[c] = border;
          // Running on top of the border result means a sample missed by both keeps its canary and
          // differs between the rounds, 0x00 against 0xFF.
          s.RunInterior(b, both[c].data());
        }
        for (size_t i = 0; i < bytes; ++i) {
          if (isSample(i)) {
            EXPECT_EQ(both[0][i], both[1][i])
                << tztest::BuildName(b) << " sample left unwritten at byte " << i;
          } else {
            EXPECT_TRUE(both[0][i] == 0x00 && both[1][i] == 0xFF)
                << "byte " << i << " is no sample";
          }
        }
      }
    }
  }
}

// One-channel border value v chosen exactly: constant source 1, column
// weights (0, 1, 0, 0), row weights (0, v, 0, 0) in the top-left corner.
template <class T>
T CornerStore(int b, float v) {
  const T src[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  T dst[1] = {};
  // Both offsets stand for centre -1, and the counts mark the single pixel as top0 and left0. Row
  // 0 gets weight 0 + v + 0 and row 1 gets 0, so the value is v * 1.
  const int32_t rowOfs[1] = {-4}, colOfs[1] = {-1};
  const float xW[4] = {0, 1, 0, 0}, yW[4] = {0, v, 0, 0};
  Members<T>::One()[b](src, dst, 4, 4, {4, 4}, 1, 1, rowOfs, colOfs, yW, xW, 1, 0, 1, 0, 1, 0, 1,
                       0);
  return dst[0];
}

template <class T>
void CheckBorderStores(const std::vector<std::pair<float, double>>& cases) {
  for (int b : tztest::SupportedBuilds())
    for (const auto& c : cases)
      EXPECT_EQ(double(CornerStore<T>(b, c.first)), c.second)
          << tztest::BuildName(b) << " v=" << c.first;
}

TEST(CubicBorder, StoresRoundHalfAwayAndSaturateBySign) {
  const float nan = std::numeric_limits<float>::quiet_NaN(),
              inf = std::numeric_limits<float>::infinity();
  // The expected values put the rounding threshold slightly below one half: 0.4999999 gives 1
  // while 0.4999998 gives 0. Negative input and NaN give 0, and large input or infinity gives the
  // maximum.
  CheckBorderStores<uint8_t>({{2.5f, 3},
                              {254.5f, 255},
                              {-0.7f, 0},
                              {300.2f, 255},
                              {0.49999997f, 1},
                              {0.4999999f, 1},
                              {0.4999998f, 0},
                              {2.4999998f, 2},
                              {-1.5000001f, 0},
                              {nan, 0},
                              {1e10f, 255},
                              {inf, 255},
                              {-1e10f, 0}});
  CheckBorderStores<uint16_t>({{255.6f, 256},
                               {65534.5f, 65535},
                               {65535.7f, 65535},
                               {-3.0f, 0},
                               {nan, 0},
                               {1e10f, 65535},
                               {-1e10f, 0}});
  // Halves move away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3. NaN gives the
  // minimum here, not 0.
  CheckBorderStores<int16_t>({{-2.5f, -3},
                              {2.5f, 3},
                              {-0.4f, 0},
                              {0.0f, 0},
                              {-0.0f, 0},
                              {-0.49999997f, -1},
                              {-0.4999999f, -1},
                              {-0.5f, -1},
                              {0.5f, 1},
                              {40000.0f, 32767},
                              {32766.5f, 32767},
                              {32767.6f, 32767},
                              {-32767.5f, -32768},
                              {-32768.6f, -32768},
                              {nan, -32768},
                              {1e10f, 32767},
                              {-1e10f, -32768},
                              {inf, 32767}});
  // Float output is stored without rounding or saturation.
  CheckBorderStores<float>({{-5.25f, -5.25f}, {1e30f, 1e30f}});
}

// Weights that do not add up to 1 are used as given.
TEST(CubicBorder, WeightsSummingTo102PercentGive102) {
  Rng rng{3};
  for (const Layout& L : kLayouts) {
    Scene<uint8_t> s(rng, L, 5, 5, 12, 12, 1, true);
    std::fill(s.srcBuf.begin(), s.srcBuf.end(), uint8_t(100));
    for (int32_t x = 0; x < s.width; ++x) {
      // Column weights add up to 1.02 and row weights to 1, so a constant 100 gives 102. This
      // holds in the strips as well, because clamping moves taps but keeps their weights, while
      // normalising would give 100.
      const float w[4] = {0.1f, 0.41f, 0.41f, 0.1f};
      std::copy(w, w + 4, &s.xW[4 * x]);
    }
    for (int32_t y = 0; y < s.height; ++y) {
      const float w[4] = {0.0f, 0.5f, 0.5f, 0.0f};
      std::copy(w, w + 4, &s.yW[4 * y]);
    }
    for (int b : tztest::SupportedBuilds()) {
      std::vector<uint8_t> dst(size_t(s.dstStep) * s.height, 0);
      s.RunBorder(b, dst.data());
      for (int32_t y = 0; y < s.height; ++y)
        for (int32_t x = 0; x < s.width; ++x)
          if (!s.InInterior(y, x)) {
            EXPECT_EQ(dst[size_t(y) * s.dstStep + size_t(x) * (L.interleaved ? L.ps : 1)], 102);
          }
    }
  }
}

}  // namespace
