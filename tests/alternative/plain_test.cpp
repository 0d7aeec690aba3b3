// The baseline's plain kernel set: its four tables, and its linear, cubic
// and six-tap entries against plain models of their sums and stores over
// the N-row ring refill written out step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "alt_test_support.h"
#include "resize/alternative/linear_alt.h"
#include "resize/alternative/plain/plain.h"
#include "tz_test_builds.h"

namespace {

using alttest::Fenced;
using alttest::Rng;

// ---- stores ------------------------------------------------------------------------------

template <class T>
T ClampInt(double t) {
  // Both limits are exact in a double for the 8- and 16-bit types stored here. Clamping comes
  // before the cast because converting an out-of-range value to an integer is undefined. NaN would
  // pass both comparisons, so Store has to filter it out first.
  const double lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
  return static_cast<T>(t < lo ? lo : t > hi ? hi : t);
}
// The plain store by value: NaN 0, the ends of the range beyond it.
template <class T, class F>
T Store(F v) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(v);
  } else {
    // NaN must leave here: it compares false with both limits and would reach the integer cast in
    // ClampInt.
    if (std::isnan(v)) return 0;
    const double d = static_cast<double>(v);
    // Halves round away from zero, with a nudge of 0.0000001. So -0.5 becomes -1.0000001 and
    // truncates to -1, while -0.4 becomes -0.9000001 and gives 0. Zero takes the negative arm and
    // still truncates to 0.
    if constexpr (std::is_signed_v<T>)
      return ClampInt<T>(std::trunc(v > 0 ? d + 0.5000001 : (d - 0.0000001) - 0.5));
    // Negative values need no arm of their own: -0.4 becomes 0.1000001 and truncates to 0, and
    // -2.5 becomes -1.9999999, truncates to -1 and is clamped to 0.
    return ClampInt<T>(std::trunc(d + 0.5000001));
  }
}

// ---- N-tap models ------------------------------------------------------------------------

// kind: samples per pixel written (1, 3 or 4); d: tap distance in samples.
template <int N, class T, class R>
void TapRow(const T* s, int32_t w, int kind, int32_t d, const int32_t* c, const R* xW, R* out) {
  // Index of the first tap relative to the column offset: -1 for four taps (-1 to 2) and -2 for
  // six (-2 to 3). The offset c[x] therefore names tap N / 2 - 1, not the leftmost sample read.
  constexpr int kFirst = -(N / 2 - 1);
  for (int32_t x = 0; x < w; ++x)
    for (int k = 0; k < kind; ++k) {
      const T* p = s + c[x] + k;
      // One set of N weights serves all channels of a pixel, so the weight pointer does not depend
      // on k.
      const R* wt = xW + N * x;
      R acc;
      // Floating-point addition is not associative and the harness compares rings bit for bit, so
      // the order of the sum matters. One-channel double rows add from the last tap down to the
      // first; the other rows add upwards.
      if (std::is_same_v<T, double> && kind == 1) {
        acc = R(p[(kFirst + N - 1) * d]) * wt[N - 1];
        for (int j = N - 2; j >= 0; --j) acc = acc + R(p[(kFirst + j) * d]) * wt[j];
      } else {
        acc = R(p[kFirst * d]) * wt[0];
        for (int j = 1; j < N; ++j) acc = acc + R(p[(kFirst + j) * d]) * wt[j];
      }
      // The ring is packed at kind samples per pixel, even when the source has four samples per
      // pixel and three are used.
      out[kind * x + k] = acc;
    }
}
// Column model for sample i: w points at the N weights of one output row, and r holds the ring
// rows in tap order, topmost source row first in the direction of the step.
template <int N, class T, class R>
T TapCol(const R* w, const R* const* r, size_t i) {
  R acc;
  // The int16_t column adds tap 0 last, after taps 1 to N - 1, while the other types add in index
  // order. Swapping the orders can change the last bit of the sum, and so a stored value close to
  // a rounding boundary.
  if (std::is_same_v<T, int16_t>) {
    acc = w[1] * r[1][i];
    for (int k = 2; k < N; ++k) acc = acc + w[k] * r[k][i];
    acc = acc + w[0] * r[0][i];
  } else {
    acc = w[0] * r[0][i];
    for (int k = 1; k < N; ++k) acc = acc + w[k] * r[k][i];
  }
  return Store<T>(acc);
}

// ---- linear models -----------------------------------------------------------------------

// The entry's families: plain (slots 8-17) or the second set (slots 0-7).
template <class T, bool kAlt>
struct LinearTypes {
  // Fixed-point weights, where 16384 stands for 1. 8-bit samples use them in both families, the
  // 16-bit types just in the second set; float and double use floating weights in either. The
  // choice also sets the ring type and how many weights a column has.
  static constexpr bool kQ14 =
      std::is_same_v<T, uint8_t> ||
      (kAlt && (std::is_same_v<T, uint16_t> || std::is_same_v<T, int16_t>));
  using R = std::conditional_t<
      std::is_same_v<T, uint8_t>, uint16_t,
      std::conditional_t<kQ14, T, std::conditional_t<std::is_same_v<T, double>, double, float>>>;
  using XW =
      std::conditional_t<kQ14, std::conditional_t<std::is_same_v<T, int16_t>, int16_t, uint16_t>,
                         R>;
  using YW = XW;
};

template <class T, bool kAlt>
void LinearRow(const T* s, int32_t w, int kind, int32_t d, const int32_t* c,
               const typename LinearTypes<T, kAlt>::XW* xW, typename LinearTypes<T, kAlt>::R* out) {
  using L = LinearTypes<T, kAlt>;
  for (int32_t x = 0; x < w; ++x)
    for (int k = 0; k < kind; ++k) {
      // Both samples are read even where one weight is zero, so c[x] + d + k must lie inside the
      // row for every column.
      const T p0 = s[c[x] + k], p1 = s[c[x] + d + k];
      typename L::R& o = out[kind * x + k];
      if constexpr (std::is_same_v<T, uint8_t>) {
        // Shifting by 8 leaves 6 of the 14 fraction bits in the ring. Samples 100 and 101 at
        // weights 8192 and 8192 sum to 1646592; adding 128 and shifting gives 6432, which is 100.5
        // times 64. The largest result, 255 * 64 = 16320, fits uint16_t.
        o = uint16_t((uint32_t(p0) * xW[2 * x] + uint32_t(p1) * xW[2 * x + 1] + 128) >> 8);
      } else if constexpr (L::kQ14) {
        // The sum is rounded to a whole sample, so these rings keep no fraction bits. Floor makes
        // negative halves round upwards: -3 and -2 at equal weights give -40960 + 8192 = -32768,
        // which becomes -2, where truncating division would differ for other negative sums.
        const int64_t sum = int64_t(p0) * xW[2 * x] + int64_t(p1) * xW[2 * x + 1] + 8192;
        o = T(int64_t(std::floor(double(sum) / 16384.0)));
      } else if constexpr (std::is_integral_v<T>) {
        // The difference is taken in int32_t, where it cannot overflow for 16-bit samples, and
        // converts to float exactly. Here a column has a single fraction, xW[x], not a pair.
        const float m = float(int32_t(p1) - int32_t(p0)) * xW[x];
        o = float(p0) + m;
      } else {
        // The product is rounded before the addition. One fused operation could give a different
        // last bit, and the ring is compared bit for bit.
        const typename L::R m = (p1 - p0) * xW[x];
        o = p0 + m;
      }
    }
}
template <class T, bool kAlt>
T LinearCol(typename LinearTypes<T, kAlt>::R a, typename LinearTypes<T, kAlt>::R b,
            typename LinearTypes<T, kAlt>::YW w) {
  using L = LinearTypes<T, kAlt>;
  if constexpr (std::is_same_v<T, uint8_t>) {
    // Ring values carry 6 fraction bits and the weights 14, hence the shift by 20 with half of
    // 2^20 added. A ring value of 6432 at w = 0 gives 105381888 + 524288 = 105906176, exactly 101
    // after the shift. The largest sum stays below 2^32.
    return uint8_t((uint32_t(a) * (16384u - w) + uint32_t(b) * w + 524288u) >> 20);
  } else if constexpr (L::kQ14) {
    const int64_t sum = int64_t(a) * (16384 - w) + int64_t(b) * w + 8192;
    return T(int64_t(std::floor(double(sum) / 16384.0)));
  } else if constexpr (kAlt && std::is_same_v<T, float>) {
    // The second float family weights both rows, while the other computes (b - a) * w + a. The two
    // are equal on paper but round differently, so each family needs its own model.
    const float w0 = 1.0f - w;
    const float p = a * w0, q = b * w;
    return p + q;
  } else {
    // With w = 0 and finite rows the sum is a itself, which lets the store test feed chosen values
    // straight into the rounding.
    const auto m = (b - a) * w;
    return Store<T>(m + a);
  }
}

// ---- inputs ------------------------------------------------------------------------------

template <class T>
T Sample(Rng& r) {
  if constexpr (std::is_floating_point_v<T>) {
    return T(r.Unit() * 600.0f - 100.0f);
  } else {
    const int64_t lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
    // The span is 256 or 65536 for the integer types used here. A 32-bit T would turn it into 0
    // after the conversion to uint32_t, and the modulo would divide by zero.
    return T(lo + int64_t(r.Next() % uint32_t(hi - lo + 1)));
  }
}
bool SameBits(const void* a, const void* b, size_t n) {
  // Comparing bytes is stricter than ==: it tells -0 from +0 and accepts equal NaN patterns. An
  // empty range returns early, so its pointers are not looked at.
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// ---- the ring harness ----------------------------------------------------------------------

// Family: kTaps (2 linear, 4 cubic, 6 six-tap), sample type T, ring R, the
// weights XW / YW, and the models Row(s, w, kind, d, colOfs, xW, out) and
// Col(w row pointer, rings, i).
template <int kTaps, class T, class R, class XW, class YW, class RowM, class ColM, class Call>
void RunRing(uint32_t seed, int32_t ps, int32_t ch, int32_t w, int32_t h, int32_t sign,
             RowM rowModel, ColM colModel, Call call, int32_t tapOf3, const std::string& name,
             std::vector<XW> (*xWeights)(Rng&, int32_t),
             std::vector<YW> (*yWeights)(Rng&, int32_t)) {
  Rng rng{seed};
  const bool one = ch == 1;
  // Samples written per pixel, as opposed to ps, the samples a pixel occupies. Four-sample pixels
  // with three channels have kind 3 and ps 4.
  const int kind = one ? 1 : ch == 3 ? 3 : 4;
  const bool threeOfFour = !one && ps != ch;
  const int32_t d = one ? 1 : ch == 3 ? tapOf3 : 4;
  const int32_t before = kTaps / 2 - 1, after = kTaps / 2;
  const int32_t srcW = kTaps + 2 + rng.Below(w + 4);
  const int32_t rowLen = srcW * ps;
  const int32_t nRows = 16;
  const int32_t absStep = rowLen + rng.Below(3);
  // Sign 0 makes every row offset zero, so all taps read the same source row; -1 walks the image
  // from its last stored row upwards. Steps and offsets count samples of T, not bytes.
  const int32_t srcStep = sign * absStep;
  // The last row carries no padding, so the buffer ends with the last sample that a row may read.
  const size_t srcSize = sign == 0 ? size_t(rowLen) : size_t(nRows - 1) * absStep + rowLen;
  Fenced<T> srcBuf(srcSize, false);
  for (size_t i = 0; i < srcSize; ++i) srcBuf[i] = Sample<T>(rng);
  // For a negative step the origin is the last stored row, so that index times srcStep still lands
  // inside the buffer.
  const T* src = srcBuf.data() + (sign < 0 ? size_t(nRows - 1) * absStep : 0);

  // Heights of 0 and -1 still get buffers for one row, so the entry receives usable pointers while
  // it must leave everything untouched.
  const int32_t hRows = h > 0 ? h : 1;
  const int32_t dstLen = w * ps;
  const int32_t absDstStep = dstLen + rng.Below(4);
  const int32_t dstStep = sign < 0 ? -absDstStep : absDstStep;
  const size_t dstSize = size_t(hRows - 1) * absDstStep + dstLen;
  Fenced<T> dstBuf(dstSize, false);
  for (size_t i = 0; i < dstSize; ++i) dstBuf[i] = Sample<T>(rng);
  // The expected image starts as a copy of the random destination. Samples that the model does not
  // write, such as row padding and the fourth sample of a three-channel pixel, must therefore come
  // back unchanged.
  std::vector<T> expect(dstBuf.data(), dstBuf.data() + dstSize);
  const ptrdiff_t origin = dstStep < 0 ? ptrdiff_t(hRows - 1) * absDstStep : 0;

  std::vector<int32_t> rowOfs(hRows), colOfs(w);
  int32_t idx = before + rng.Below(3);
  for (int32_t y = 0; y < hRows; ++y) {
    if (y > 0)
      idx += rng.Below(9) == 0 ? -1 : rng.Below(3) == 0 ? rng.Below(kTaps + 2) : rng.Below(2);
    // Keeps every tap row within the 16 source rows: with six taps the index stays in 2 to 12, so
    // the taps reach rows 0 to 15. The walk above repeats, advances, jumps or steps back by one
    // row, to reach each branch of the refill.
    idx = idx < before ? before : idx > nRows - 1 - after ? nRows - 1 - after : idx;
    rowOfs[y] = idx * srcStep;
  }
  // Tap pixels of the three-sample rows lie tapOf3 samples apart; keep
  // every tap of a column inside the row.
  const int32_t pixelLen = one ? 1 : ps;
  for (int32_t x = 0; x < w; ++x) {
    const int32_t span = (kTaps - 1) * d + kind;  // samples a column reads from its first tap
    const int32_t firstMax = rowLen - span;
    // Picks a whole pixel as the first tap. The division rounds down, so the last tap still ends
    // inside the row. Offsets are drawn independently and need not rise from column to column.
    const int32_t first = rng.Below(firstMax / pixelLen + 1) * pixelLen;
    colOfs[x] = first + before * d;
  }
  const std::vector<XW> xW = xWeights(rng, w);
  const std::vector<YW> yW = yWeights(rng, hRows);

  const size_t ringLen = size_t(w) * kind;
  std::vector<Fenced<R>*> ring;
  for (int k = 0; k < kTaps; ++k) ring.push_back(new Fenced<R>(ringLen));
  // All model rings start from the contents of ring 0. This relies on Fenced buffers of equal
  // length starting with equal contents, and it lets the final comparison show rings that should
  // not have been written.
  std::vector<std::vector<R>> m(kTaps, std::vector<R>(ring[0]->data(), ring[0]->data() + ringLen));
  if (h > 0) {  // an empty region reads and writes nothing
    auto row = [&](int64_t o, std::vector<R>& into) {
      rowModel(src + o, w, kind, d, colOfs.data(), xW.data(), into.data());
    };
    // pos[k] is the buffer that currently serves tap k. Refills rotate these pointers and leave m
    // in place, so m[k] still corresponds to the k-th ring handed to the entry.
    std::vector<R>* pos[8];
    for (int k = 0; k < kTaps; ++k) pos[k] = &m[size_t(k)];
    const int64_t s = srcStep;
    // Sets up the state of an output row one source step earlier: rings 1 to kTaps - 1 get source
    // rows -before to after - 1 around the first one. The first refill then rotates ring 0 to the
    // end and reads the one row still lacking.
    for (int k = 1; k < kTaps; ++k) row(rowOfs[0] + (k - 1 - before) * s, m[size_t(k)]);
    // One sample short of the first offset, not one step. The first output row thus counts as
    // progress, yet falls short of two steps, so exactly one row is read. With step 0 each test in
    // the loop below passes and all rings are filled.
    int64_t prev = s > 0 ? int64_t{rowOfs[0]} - 1 : int64_t{rowOfs[0]} + 1;
    for (int32_t y = 0; y < h; ++y) {
      const int64_t cur = rowOfs[y];
      // A refill needs progress in the direction of the step. When the offset repeats or steps
      // back, the rings and prev stay as they are, and the output uses the rows already loaded.
      if (s > 0 ? cur > prev : cur < prev) {
        for (int j = 0; j < kTaps; ++j) {
          // Rows are read newest first, one for each step advanced and at most kTaps. A jump of
          // three steps with four taps passes for j = 1 and j = 2 and breaks at j = 3, so three
          // rows are read.
          if (j > 0 && !(s > 0 ? cur >= prev + (j + 1) * s : cur <= prev + (j + 1) * s)) break;
          std::vector<R>* t = pos[0];
          // Moves the oldest remaining buffer behind the others that are kept. For four taps and a
          // jump of two, A B C D becomes B C D A, then C D B A: C and D keep their rows, B takes
          // row after - 1 and A takes row after.
          for (int i = 0; i < kTaps - 1 - j; ++i) pos[i] = pos[i + 1];
          pos[kTaps - 1 - j] = t;
          row(cur + (after - j) * s, *pos[kTaps - 1 - j]);
        }
        prev = cur;
      }
      const R* rp[8];
      for (int k = 0; k < kTaps; ++k) rp[k] = pos[k]->data();
      T* dd = expect.data() + origin + ptrdiff_t(y) * dstStep;
      const int32_t n = int32_t(ringLen);
      // For three channels in four-sample pixels the packed index skips each fourth sample: i = 5
      // goes to 5 / 3 * 4 + 5 % 3 = 6, and samples 3 and 7 keep their old values.
      for (int32_t i = 0; i < n; ++i)
        (threeOfFour ? dd[i / 3 * 4 + i % 3] : dd[i]) = colModel(yW.data(), y, rp, size_t(i));
    }
  }
  void* rp[8];
  for (int k = 0; k < kTaps; ++k) rp[k] = ring[size_t(k)]->data();
  // One-channel calls pass 0 for both the pixel size and the channel count; the slot alone selects
  // that layout.
  call(src, dstBuf.data() + origin, srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(), yW.data(),
       xW.data(), rp, one ? 0 : ps, one ? 0 : ch);
  const std::string what = name + " ps" + std::to_string(ps) + " ch" + std::to_string(ch) + " w" +
                           std::to_string(w) + " h" + std::to_string(h) + " step" +
                           std::to_string(srcStep);
  // Compares the whole buffer, padding between rows included, so a write outside the pixels shows
  // up too.
  EXPECT_TRUE(SameBits(dstBuf.data(), expect.data(), dstSize * sizeof(T))) << what;
  for (int k = 0; k < kTaps; ++k) {
    // Rings are compared by the position in which they were passed, so an entry has to rotate its
    // buffers exactly as the model does, not merely produce the right image. For h below 1 they
    // must still hold their starting contents.
    EXPECT_TRUE(SameBits(ring[size_t(k)]->data(), m[size_t(k)].data(), ringLen * sizeof(R)))
        << what << " ring " << k;
    EXPECT_TRUE(ring[size_t(k)]->Intact()) << what;
    delete ring[size_t(k)];
  }
  EXPECT_TRUE(srcBuf.Intact() && dstBuf.Intact()) << what;
}

template <class H>
void ForCases(H run) {
  // The seed advances with every case, so each layout, width and height gets its own data, and a
  // failing case can be repeated from the same position in the sweep.
  uint32_t seed = 1;
  for (auto [ps, ch] : {std::pair{1, 1}, {3, 3}, {4, 3}, {4, 4}})
    for (int32_t sign : {1, 0, -1}) {
      // Heights -1 and 0 cover the empty region.
      for (int32_t w : {1, 2, 3, 7, 40})
        for (int32_t h = -1; h <= 6; ++h, ++seed) run(seed, ps, ch, w, h, sign);
      // Widths 1, 4, 7 up to 40 cover many remainders for code that works in blocks. The height
      // alternates between 2 and 5, because w % 6 alternates between 1 and 4.
      for (int32_t w = 1; w <= 40; w += 3, ++seed) run(seed, ps, ch, w, 1 + w % 6, sign);
      // Stops after the first layout and direction that fails, to keep the log short. The flag
      // belongs to the whole test, so later sample types in the same test then stop after their
      // first group as well.
      if (::testing::Test::HasFailure()) return;
    }
}

template <class W>
std::vector<W> FloatWeights(Rng& r, int32_t n, int per) {
  std::vector<W> v{};
  v.resize(size_t(n) * per);
  // The weights of a pixel are not made to sum to 1, and a draw of 0.1 gives -0.06. Integer
  // results can therefore leave their range and reach the clamp.
  for (W& x : v) x = W(r.Unit() * 1.4f - 0.2f);
  return v;
}

// ---- cubic and six-tap -----------------------------------------------------------------------

template <int N, class T>
void RunTaps(const ResizeCubicKernels* cubic, const ResizeLanczosKernels* six, int slotOne,
             int slotMany) {
  using R = std::conditional_t<std::is_same_v<T, double>, double, float>;
  ForCases([&](uint32_t seed, int32_t ps, int32_t ch, int32_t w, int32_t h, int32_t sign) {
    const bool one = ch == 1;
    auto call = [&](const void* s, void* d, int32_t ss, int32_t ds, int32_t ww, int32_t hh,
                    const int32_t* ro, const int32_t* co, const void* yW, const void* xW,
                    void* const* r, int32_t p, int32_t c) {
      // The branch is chosen by N at compile time, so the table pointer for the other tap count
      // may be null, as the tests below pass it.
      if constexpr (N == 4)
        cubic->slot[one ? slotOne : slotMany](s, d, ss, ds, ww, hh, ro, co, yW, xW, r[0], r[1],
                                              r[2], r[3], p, c);
      else
        six->slot[one ? slotOne : slotMany](s, d, ss, ds, ww, hh, ro, co, yW, xW, r[0], r[1], r[2],
                                            r[3], r[4], r[5], p, c);
    };
    RunRing<N, T, R, R, R>(
        seed, ps, ch, w, h, sign,
        [](const T* s, int32_t ww, int kind, int32_t d, const int32_t* c, const R* xW, R* out) {
          TapRow<N, T, R>(s, ww, kind, d, c, xW, out);
        },
        [](const R* yW, int32_t y, const R* const* r, size_t i) {
          // Each output row has its own N weights, so row y starts at N * y.
          return TapCol<N, T, R>(yW + N * y, r, i);
        },
        call, ps, std::string(N == 4 ? "cubic" : "six-tap") + " " + std::to_string(sizeof(T)),
        +[](Rng& r, int32_t n) { return FloatWeights<R>(r, n, N); },
        +[](Rng& r, int32_t n) { return FloatWeights<R>(r, n, N); });
  });
}

TEST(PlainCubic, EveryEntryFollowsItsSumsAndRing) {
  const ResizeCubicKernels* t = &tz_base::ResizeCubicPlainTable;
  RunTaps<4, uint8_t>(t, nullptr, 4, 0);
  RunTaps<4, uint16_t>(t, nullptr, 5, 1);
  RunTaps<4, float>(t, nullptr, 6, 2);
  RunTaps<4, int16_t>(t, nullptr, 7, 3);
  // The double slots break the pattern of the other types: the one-channel entry is 8 and the
  // multi-channel entry 9, not four apart.
  RunTaps<4, double>(t, nullptr, 8, 9);
}
TEST(PlainSixTap, EveryEntryFollowsItsSumsAndRing) {
  const ResizeLanczosKernels* t = &tz_base::ResizeLanczosPlainTable;
  RunTaps<6, uint8_t>(nullptr, t, 4, 0);
  RunTaps<6, uint16_t>(nullptr, t, 5, 1);
  RunTaps<6, float>(nullptr, t, 6, 2);
  RunTaps<6, int16_t>(nullptr, t, 7, 3);
  RunTaps<6, double>(nullptr, t, 8, 9);
}

// ---- linear ------------------------------------------------------------------------------------

template <class T, bool kAlt>
void RunLinear(int slotOne, int slotMany) {
  using L = LinearTypes<T, kAlt>;
  using R = typename L::R;
  using XW = typename L::XW;
  ForCases([&](uint32_t seed, int32_t ps, int32_t ch, int32_t w, int32_t h, int32_t sign) {
    const ResizeLinearInteriorFn fn =
        tz_base::ResizeLinearPlainTable.slot[ch == 1 ? slotOne : slotMany];
    auto call = [&](const void* s, void* d, int32_t ss, int32_t ds, int32_t ww, int32_t hh,
                    const int32_t* ro, const int32_t* co, const void* yW, const void* xW,
                    void* const* r, int32_t p,
                    int32_t c) { fn(s, d, ss, ds, ww, hh, ro, co, yW, xW, r[0], r[1], p, c); };
    RunRing<2, T, R, XW, XW>(
        seed, ps, ch, w, h, sign,
        [](const T* s, int32_t ww, int kind, int32_t d, const int32_t* c, const XW* xW, R* out) {
          LinearRow<T, kAlt>(s, ww, kind, d, c, xW, out);
        },
        [](const XW* yW, int32_t y, const R* const* r, size_t i) {
          return LinearCol<T, kAlt>(r[0][i], r[1][i], yW[y]);
        },
        call, ps, std::string("linear ") + (kAlt ? "alt " : "") + std::to_string(sizeof(T)),
        +[](Rng& r, int32_t n) {
          if constexpr (L::kQ14) {
            std::vector<XW> v(2 * size_t(n));
            for (int32_t x = 0; x < n; ++x) {
              // The draw covers 0 and 16384, so either sample can take the full weight. The pair
              // sums to 16384 exactly, and both values fit int16_t as well as uint16_t.
              const int32_t q = r.Below(16385);
              v[2 * size_t(x)] = XW(16384 - q), v[2 * size_t(x) + 1] = XW(q);
            }
            return v;
          } else {
            std::vector<XW> v{};
            v.resize(size_t(n));
            for (XW& x : v) x = XW(r.Unit());
            return v;
          }
        },
        +[](Rng& r, int32_t n) {
          std::vector<XW> v{};
          v.resize(size_t(n));
          // Rows have a single weight, that of the lower row; the column derives the other as
          // 16384 - w, or 1 - w in floating point.
          for (XW& x : v) x = L::kQ14 ? XW(r.Below(16385)) : XW(r.Unit());
          return v;
        });
  });
}

TEST(PlainLinear, EveryEntryFollowsItsFamilyAndRing) {
  RunLinear<uint8_t, false>(12, 8);
  RunLinear<uint16_t, false>(13, 9);
  RunLinear<float, false>(14, 10);
  RunLinear<int16_t, false>(15, 11);
  RunLinear<double, false>(16, 17);
  // The second set occupies slots 0 to 7 and has no double entries, hence four types here against
  // five above.
  RunLinear<uint8_t, true>(4, 0);
  RunLinear<uint16_t, true>(5, 1);
  RunLinear<float, true>(6, 2);
  RunLinear<int16_t, true>(7, 3);
}

// ---- stores and tables ----------------------------------------------------------------------

TEST(PlainStores, RoundByValueInEveryPass) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // (value, U16, S16)
  const struct {
    float v;
    uint16_t u16;
    int16_t s16;
  } cases[] = {{2.5f, 3, 3},
               {2.4999998f, 2, 2},
               {-0.4f, 0, 0},
               {65535.5f, 65535, 32767},
               {-2.5f, 0, -3},
               {-0.5f, 0, -1},
               {-0.25f, 0, 0},
               {0.0f, 0, 0},
               {32767.6f, 32768, 32767},
               {-32768.5f, 0, -32768},
               {3e9f, 65535, 32767},
               {-3e9f, 0, -32768},
               {nan, 0, 0}};
  for (const auto& c : cases) {
    // A linear column with w = 0 stores its upper value.
    const float r0[1] = {c.v}, r1[1] = {0.0f};
    // Starting at 7, a value that no case expects, reveals a pass that stores nothing.
    uint16_t u = 7;
    int16_t s = 7;
    tz_base::ResizeLinearPlainColumnPass_U16(&u, 1, 0.0f, r0, r1);
    tz_base::ResizeLinearPlainColumnPass_S16(&s, 1, 0.0f, r0, r1);
    EXPECT_EQ(u, c.u16) << c.v;
    EXPECT_EQ(s, c.s16) << c.v;
    // A cubic column with weights (0, 1, 0, 0) and a six-tap one with
    // (0, 0, 1, 0, 0, 0) likewise.
    const float w4[4] = {0, 1, 0, 0}, w6[6] = {0, 0, 1, 0, 0, 0};
    // Index 2 carries the weight 1 and so supplies the value. Index 1 holds the same row at weight
    // 0 and adds nothing for finite values.
    const float* r[6] = {r1, r0, r0, r1, r1, r1};
    uint8_t b = 7;
    tz_base::ResizeCubicPlainColumnPass_U16(&u, 1, w4, r1, r0, r1, r1);
    tz_base::ResizeCubicPlainColumnPass_S16(&s, 1, w4, r1, r0, r1, r1);
    EXPECT_EQ(u, c.u16) << c.v;
    if (!std::isnan(c.v)) {
      EXPECT_EQ(s, c.s16) << c.v;
    }
    tz_base::ResizeLanczosPlainColumnPass_U8(&b, 1, w6, r[0], r[1], r[2], r[3], r[4], r[5]);
    // The 8-bit store rounds like the 16-bit one and differs in its upper limit, so the expected
    // value is the U16 result capped at 255: 3 stays 3 and 32768 becomes 255.
    EXPECT_EQ(b, c.u16 > 255 ? 255 : c.u16) << c.v;
  }
  // 8-bit linear: 100, 101 at (8192, 8192) give 6432, stored 101 at w 0.
  const uint8_t px[2] = {100, 101};
  const int32_t c0[1] = {0};
  const uint16_t half[2] = {8192, 8192};
  uint16_t ringValue = 0;
  tz_base::ResizeLinearPlainRowPass_U8_1ch(px, 1, c0, half, &ringValue);
  EXPECT_EQ(ringValue, 6432);
  uint8_t out = 0;
  tz_base::ResizeLinearPlainColumnPass_U8(&out, 1, 0, &ringValue, &ringValue);
  EXPECT_EQ(out, 101);
}

// Each plain table is its mode's shared table, slot for slot from the
// table's first byte, followed by null entries up to a multiple of four:
// 15 + 1 nearest, 18 + 2 linear, 10 + 2 cubic, 22 + 2 six-tap.
template <class Plain, class Shared>
void CheckPadded(const Plain& t, const Shared&, int32_t slots, int32_t nulls) {
  const size_t entry = sizeof(void (*)());
  EXPECT_EQ(sizeof(Shared), slots * entry);
  EXPECT_EQ(sizeof(Plain), (slots + nulls) * entry);
  // Four entries make 32 bytes when function pointers are 8 bytes wide, which this check presumes.
  EXPECT_EQ(sizeof(Plain) % 32, 0u);
  // The shared part must sit at offset 0, so that a pointer to the plain table can also be read as
  // one to the shared table.
  EXPECT_EQ(static_cast<const void*>(&static_cast<const Shared&>(t)), static_cast<const void*>(&t));
  // Fatal on a mismatch, because the loop below indexes pad with this count.
  ASSERT_EQ(std::size(t.pad), static_cast<size_t>(nulls));
  const auto* base = reinterpret_cast<const unsigned char*>(&t);
  for (int32_t i = 0; i < nulls; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&t.pad[i]) - base,
              static_cast<ptrdiff_t>((slots + i) * entry));
    EXPECT_EQ(t.pad[i], nullptr);
  }
  // The slots before the padding: every one holds an entry, in the
  // shared table's places (the shared table starts at the same byte).
  for (int32_t k = 0; k < slots; ++k) {
    SCOPED_TRACE(k);
    void (*fn)() = nullptr;
    // Copying the bytes reads each place as a bare function pointer, whatever named array or
    // signature it belongs to. The pointer is compared with null and not called.
    std::memcpy(&fn, base + k * entry, entry);
    EXPECT_NE(fn, nullptr);
  }
}

TEST(PlainTables, EndInNullEntriesUpToAMultipleOfFour) {
  CheckPadded(tz_base::ResizeNearestPlainTable, tz_base::ResizeNearestTable, 15, 1);
  CheckPadded(tz_base::ResizeLinearPlainTable, tz_base::ResizeLinearTable, 18, 2);
  CheckPadded(tz_base::ResizeCubicPlainTable, tz_base::ResizeCubicTable, 10, 2);
  CheckPadded(tz_base::ResizeLanczosPlainTable, tz_base::ResizeLanczosTable, 22, 2);
  // The named slots read through the padded tables as before.
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.replicate1[2],
            &tz_base::ResizeLanczosReplicatePlain_F32_1ch);
  EXPECT_EQ(tz_base::ResizeCubicPlainTable.slot[0], &tz_base::ResizeCubicPlainInterior_U8_3or4ch);
  EXPECT_EQ(tz_base::ResizeLinearPlainTable.slot[16], &tz_base::ResizeLinearPlainInterior_F64_1ch);
  // The plain nearest table repeats the shared table's own entries, so the two are compared
  // directly and not with a plain function.
  EXPECT_EQ(tz_base::ResizeNearestPlainTable.slot[14], tz_base::ResizeNearestTable.slot[14]);
}

TEST(PlainTables, HoldTheirEntriesAtTheSharedSlots) {
  for (int s = 0; s < kResizeNearestSlots; ++s)
    EXPECT_EQ(tz_base::ResizeNearestPlainTable.slot[s], tz_base::ResizeNearestTable.slot[s]) << s;
  EXPECT_EQ(tz_base::ResizeNearestPlainTable.slot[1], tz_base::ResizeNearestPlainTable.slot[3]);
  EXPECT_EQ(tz_base::ResizeLinearPlainTable.slot[0],
            &tz_base::ResizeLinearAltPlainInterior_U8_3or4ch);
  EXPECT_EQ(tz_base::ResizeLinearPlainTable.slot[12], &tz_base::ResizeLinearPlainInterior_U8_1ch);
  EXPECT_EQ(tz_base::ResizeLinearPlainTable.slot[17],
            &tz_base::ResizeLinearPlainInterior_F64_3or4ch);
  EXPECT_EQ(tz_base::ResizeCubicPlainTable.slot[7], &tz_base::ResizeCubicPlainInterior_S16_1ch);
  EXPECT_EQ(tz_base::ResizeCubicPlainTable.slot[9], &tz_base::ResizeCubicPlainInterior_F64_3or4ch);
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.slot[8], &tz_base::ResizeLanczosPlainInterior_F64_1ch);
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.lagrange3or4[0],
            &tz_base::ResizeLagrangePlainInterior_U8_3or4ch);
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.lagrange1[2],
            &tz_base::ResizeLagrangePlainInterior_F32_1ch);
  for (auto* f : tz_base::ResizeLinearPlainTable.slot) EXPECT_NE(f, nullptr);
  for (auto* f : tz_base::ResizeCubicPlainTable.slot) EXPECT_NE(f, nullptr);
  for (auto* f : tz_base::ResizeLanczosPlainTable.slot) EXPECT_NE(f, nullptr);
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.replicate3or4[1],
            &tz_base::ResizeLanczosReplicatePlain_U16_3or4ch);
  EXPECT_EQ(tz_base::ResizeLanczosPlainTable.replicate1[0],
            &tz_base::ResizeLanczosReplicatePlain_U8_1ch);
  for (auto* f : tz_base::ResizeLanczosPlainTable.replicate3or4) EXPECT_NE(f, nullptr);
  for (auto* f : tz_base::ResizeLanczosPlainTable.replicate1) EXPECT_NE(f, nullptr);
}

}  // namespace

namespace {

// The plain entries against the shared entries of the same slot, with the
// same arguments: the 8-bit linear entries to the bit (the same Q14
// chain), the others within their stores' rounding (one for integer
// samples) or a few units in the last place for floats.
template <class T, class Call>
void CompareSlot(const char* what, Call call, int taps, bool q14) {
  Rng rng{77};
  for (int rep = 0; rep < 12; ++rep) {
    const int32_t w = 1 + rng.Below(40), h = 1 + rng.Below(6);
    const int32_t srcW = w + taps + 2, srcH = h + taps + 2;
    std::vector<T> src(size_t(srcW) * srcH);
    for (T& v : src) v = std::is_floating_point_v<T> ? T(rng.Unit() * 200.0f) : Sample<T>(rng);
    const int32_t before = taps / 2 - 1;
    std::vector<int32_t> rowOfs(h), colOfs(w);
    // Offsets advance by two thirds of a row: 0, 0, 1, 2, 2, 3. Rows thus repeat or move on by
    // one, as in enlarging, and the taps stay within the srcH rows.
    for (int32_t y = 0; y < h; ++y) rowOfs[y] = (before + y * 2 / 3) * srcW;
    for (int32_t x = 0; x < w; ++x) colOfs[x] = before + x * 2 / 3;
    // Weights: Q14 pairs and rows for 8-bit linear, else fractions or taps
    // near an interpolating shape.
    std::vector<float> xW(size_t(w) * (taps == 2 ? 1 : taps)),
        yW(size_t(h) * (taps == 2 ? 1 : taps));
    for (float& v : xW) v = rng.Unit() * (taps == 2 ? 1.0f : 0.5f);
    for (float& v : yW) v = rng.Unit() * (taps == 2 ? 1.0f : 0.5f);
    // Stored as int16_t although the 8-bit model uses uint16_t weights; values up to 16384 have
    // the same bits in both.
    std::vector<int16_t> xQ(2 * size_t(w));
    std::vector<uint16_t> yQ(h);
    for (int32_t x = 0; x < w; ++x) {
      const int32_t q = rng.Below(16385);
      xQ[2 * size_t(x)] = int16_t(16384 - q), xQ[2 * size_t(x) + 1] = int16_t(q);
    }
    for (uint16_t& v : yQ) v = uint16_t(rng.Below(16385));
    std::vector<T> a(size_t(w) * h), b(a.size());
    // Twelve rings give each of the two calls its own six, enough for the longest filter.
    // Sixty-four floats hold the widest one-channel row of 40 samples, and for 8-bit linear the
    // same memory serves as integer rings.
    alignas(16) static float ring[12][64];
    const void* xs = q14 ? static_cast<const void*>(xQ.data()) : xW.data();
    const void* ys = q14 ? static_cast<const void*>(yQ.data()) : yW.data();
    call(true, src.data(), a.data(), srcW, w, h, rowOfs.data(), colOfs.data(), ys, xs, ring);
    call(false, src.data(), b.data(), srcW, w, h, rowOfs.data(), colOfs.data(), ys, xs, ring + 6);
    // A failed assertion leaves this function but not the test, so the remaining slots are still
    // compared.
    for (size_t i = 0; i < a.size(); ++i) {
      if (q14)
        ASSERT_EQ(a[i], b[i]) << what << " " << i;
      else if (std::is_floating_point_v<T>)
        ASSERT_NEAR(double(a[i]), double(b[i]), 1e-4 * (1 + std::fabs(double(b[i]))))
            << what << " " << i;
      else
        ASSERT_LE(std::fabs(double(a[i]) - double(b[i])), 1.0) << what << " " << i;
    }
  }
}

TEST(PlainEntries, AgreeWithTheSharedEntriesOfTheirSlots) {
  using tz_base::ResizeCubicPlainTable;
  using tz_base::ResizeLanczosPlainTable;
  using tz_base::ResizeLinearPlainTable;
  // Binds a slot number and returns a callable that picks the plain or the shared table on each
  // call. The destination step equals w, so output rows are packed, and the zeros at the end
  // select the one-channel form.
  auto linear = [](int slot) {
    return [slot](bool plain, const void* s, void* d, int32_t ss, int32_t w, int32_t h,
                  const int32_t* ro, const int32_t* co, const void* yW, const void* xW,
                  float(*ring)[64]) {
      (plain ? ResizeLinearPlainTable : tz_base::ResizeLinearTable)
          .slot[slot](s, d, ss, w, w, h, ro, co, yW, xW, ring[0], ring[1], 0, 0);
    };
  };
  // Slots 12 and 4 are the 8-bit one-channel entries of the two families, and both take
  // fixed-point weights; the linear calls after them use one float fraction per column.
  CompareSlot<uint8_t>("linear U8", linear(12), 2, true);
  CompareSlot<uint8_t>("second linear U8", linear(4), 2, true);
  CompareSlot<float>("linear F32", linear(14), 2, false);
  CompareSlot<uint16_t>("linear U16", linear(13), 2, false);
  auto cubic = [](int slot) {
    return [slot](bool plain, const void* s, void* d, int32_t ss, int32_t w, int32_t h,
                  const int32_t* ro, const int32_t* co, const void* yW, const void* xW,
                  float(*ring)[64]) {
      (plain ? ResizeCubicPlainTable : tz_base::ResizeCubicTable)
          .slot[slot](s, d, ss, w, w, h, ro, co, yW, xW, ring[0], ring[1], ring[2], ring[3], 0, 0);
    };
  };
  CompareSlot<uint8_t>("cubic U8", cubic(4), 4, false);
  CompareSlot<int16_t>("cubic S16", cubic(7), 4, false);
  CompareSlot<float>("cubic F32", cubic(6), 4, false);
  auto six = [](int slot) {
    return [slot](bool plain, const void* s, void* d, int32_t ss, int32_t w, int32_t h,
                  const int32_t* ro, const int32_t* co, const void* yW, const void* xW,
                  float(*ring)[64]) {
      (plain ? ResizeLanczosPlainTable : tz_base::ResizeLanczosTable)
          .slot[slot](s, d, ss, w, w, h, ro, co, yW, xW, ring[0], ring[1], ring[2], ring[3],
                      ring[4], ring[5], 0, 0);
    };
  };
  CompareSlot<uint8_t>("six-tap U8", six(4), 6, false);
  CompareSlot<uint16_t>("six-tap U16", six(5), 6, false);
  CompareSlot<float>("six-tap F32", six(6), 6, false);
}

}  // namespace
