// The six-tap kernels on 64-bit float samples (six-tap table slots 8 and 9)
// and their passes, every build the processor runs, against models of each
// build's association of the six products, and the six-row ring refill
// step by step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "alt_test_support.h"
#include "resize/alternative/lanczos_f64.h"
#include "resize/front/resize_tables.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

namespace {

using alttest::Fenced;
using alttest::Rng;
using tztest::BuildSupported;
using tztest::kAvx;
using tztest::kAvx2;

constexpr int kBuilds = tz::kBuildCount;
// Multiply-add rounded once: the product a * b is not rounded before c is added, so results can
// differ in the last bit from p + c with a separately rounded p.
double F(double a, double b, double c) { return tztest::Fma(a, b, c); }

// ---- models ----------------------------------------------------------------------------

double SseOne(const double* s, const double* a) {
  const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2], p3 = s[3] * a[3],
               p4 = s[4] * a[4], p5 = s[5] * a[5];
  // Even taps and odd taps are summed apart and joined last. The grouping has to stay as written,
  // because floating-point addition is not associative and the results are compared bit for bit.
  return ((p0 + p2) + p4) + ((p1 + p3) + p5);
}
// Expected value of one single-channel output pixel. The flag last marks the leftover pixel of an
// odd width, which the two AVX builds sum in a different order from the rest; the other builds use
// one order throughout.
double OneModel(int b, const double* s, const double* a, bool last) {
  const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2], p3 = s[3] * a[3],
               p4 = s[4] * a[4], p5 = s[5] * a[5];
  // With last set, the even and odd chains are those of SseOne but fused, with only p2 and p3
  // rounded on their own. Otherwise taps 0 and 4, 1 and 5, and 2 and 3 are paired, and p2 to p5
  // are rounded first.
  if (b == kAvx2)
    return last ? F(s[4], a[4], F(s[0], a[0], p2)) + F(s[5], a[5], F(s[1], a[1], p3))
                : (F(s[0], a[0], p4) + F(s[1], a[1], p5)) + (p2 + p3);
  if (b == kAvx && !last) return ((p0 + p4) + (p1 + p5)) + (p2 + p3);
  return SseOne(s, a);
}
// Expected value of one channel of a three or four channel pixel. There is no leftover case here,
// so the order depends on the build alone.
double PixelModel(int b, const double* s, const double* a) {
  const double p0 = s[0] * a[0], p1 = s[1] * a[1], p2 = s[2] * a[2], p3 = s[3] * a[3],
               p4 = s[4] * a[4], p5 = s[5] * a[5];
  if (b == kAvx2) return F(s[0], a[0], F(s[2], a[2], p4)) + F(s[1], a[1], F(s[3], a[3], p5));
  if (b == kAvx) return ((p0 + p1) + (p2 + p3)) + (p4 + p5);
  return ((((p0 + p1) + p2) + p3) + p4) + p5;
}
// Column value for sample i, taking tap k from row r[k]. The flag last matters only for contiguous
// output in the AVX2 build, where the odd final sample falls back to plain pairwise sums without
// fusing.
double ColModelValue(int b, bool threeOfFour, const double* const* r, size_t i, const double* w,
                     bool last) {
  double q[6];
  for (int k = 0; k < 6; ++k) q[k] = r[k][i] * w[k];
  if (threeOfFour) {
    // The chains here group taps 1, 2, 4 and 0, 3, 5, unlike the even and odd split of the
    // contiguous case, so the two AVX2 branches cannot share one expression.
    if (b == kAvx2)
      return F(r[1][i], w[1], F(r[2][i], w[2], q[4])) + F(r[0][i], w[0], F(r[3][i], w[3], q[5]));
    return ((((q[0] + q[1]) + q[2]) + q[3]) + q[4]) + q[5];
  }
  if (b == kAvx2 && !last)
    return F(r[0][i], w[0], F(r[2][i], w[2], q[4])) + F(r[1][i], w[1], F(r[3][i], w[3], q[5]));
  return ((q[0] + q[1]) + (q[2] + q[3])) + (q[4] + q[5]);
}

void RowModel(int b, int kind, const double* src, int32_t w, int32_t ps, const int32_t* c,
              const double* xW, double* out) {
  // Distance in samples between neighbouring taps of one channel. With kind 3, any ps other than 3
  // counts as 4, so a ps of 6 must give the same result as a ps of 4.
  const int32_t d = kind == 1 ? 1 : kind == 4 ? 4 : (ps == 3 ? 3 : 4);
  for (int32_t x = 0; x < w; ++x)
    for (int k = 0; k < kind; ++k) {
      // c[x] is a sample offset, not a pixel index, and points at tap 0, the third of the six
      // taps. Reads run from two pixels before it to three after, so the caller must keep that
      // span inside the row.
      const double* p = src + c[x] + k;
      const double s[6] = {p[-2 * d], p[-d], p[0], p[d], p[2 * d], p[3 * d]};
      // Only an odd width has a leftover pixel: w = 7 flags x = 6, while w = 8 flags none.
      out[x * kind + k] = kind == 1 ? OneModel(b, s, xW + 6 * x, w % 2 == 1 && x == w - 1)
                                    : PixelModel(b, s, xW + 6 * x);
    }
}
void ColModel(int b, bool threeOfFour, double* dst, int32_t n, const double* w,
              const double* const* r) {
  for (int32_t i = 0; i < n; ++i) {
    // In the three-of-four layout n counts packed samples, three per pixel, and the output skips
    // every fourth slot: i = 5 lands in dst[6], and dst[3] and dst[7] keep their old values.
    double& o = threeOfFour ? dst[i / 3 * 4 + i % 3] : dst[i];
    o = ColModelValue(b, threeOfFour, r, size_t(i), w, n % 2 == 1 && i == n - 1);
  }
}

// Entries must stand in build-number order, since the same b also selects the model and is passed
// to BuildSupported and BuildName.
const ResizeLanczosKernels* const kTables[kBuilds] = {
    &tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable, &tz_sse41::ResizeLanczosTable,
    &tz_avx::ResizeLanczosTable, &tz_avx2::ResizeLanczosTable};
const ResizeLanczosInteriorFn kOne[kBuilds] = TZ_EACH_BUILD_OF(ResizeLanczosInterior_F64_1ch);
const ResizeLanczosInteriorFn kMany[kBuilds] = TZ_EACH_BUILD_OF(ResizeLanczosInterior_F64_3or4ch);

double Sample(Rng& r) {
  // One draw in ten gives an extreme value. Neighbouring doubles near 1e17 lie 16 apart, so small
  // terms added to such a value are rounded away, and a different order of additions becomes
  // visible in the result.
  if (r.Below(10) == 0) return r.Below(2) ? 1e17 : -3e-5;
  return double(r.Next()) / 4294967296.0 * 2000.0 - 1000.0;
}
// Weights start at -0.2 and a draw of 2^31 gives 0.5, so both signs occur. The six are not
// normalised to sum to 1.
double Weight(Rng& r) { return double(r.Next()) / 4294967296.0 * 1.4 - 0.2; }
// Comparing bytes tells 0.0 from -0.0, which == would not. The check on n avoids handing memcmp
// the pointers of empty buffers, which may be null.
bool SameBits(const void* a, const void* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// ---- passes ----------------------------------------------------------------------------

TEST(LanczosF64Passes, MatchEachBuildsOrderAtEveryWidth) {
  static const decltype(&tz_base::ResizeLanczosRowPass_F64_1ch) k1[] =
      TZ_EACH_BUILD_OF(ResizeLanczosRowPass_F64_1ch);
  static const decltype(&tz_base::ResizeLanczosRowPass_F64_3ch) k3[] =
      TZ_EACH_BUILD_OF(ResizeLanczosRowPass_F64_3ch);
  static const decltype(&tz_base::ResizeLanczosRowPass_F64_4ch) k4[] =
      TZ_EACH_BUILD_OF(ResizeLanczosRowPass_F64_4ch);
  static const decltype(&tz_base::ResizeLanczosColumnPass_F64) kc[] =
      TZ_EACH_BUILD_OF(ResizeLanczosColumnPass_F64);
  static const decltype(&tz_base::ResizeLanczosColumnPass_F64_3of4ch) k34[] =
      TZ_EACH_BUILD_OF(ResizeLanczosColumnPass_F64_3of4ch);
  Rng rng{21};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int kind : {1, 3, 4})
      for (int32_t ps : {3, 4, 6})
        for (int32_t w = 0; w <= 40; ++w) {
          // Only the three-channel pass takes a pixel step, so the other kinds run once, at ps 4,
          // instead of three times.
          if (kind != 3 && ps != 4) continue;
          const int32_t d = kind == 1 ? 1 : kind == 4 ? 4 : (ps == 3 ? 3 : 4);
          const int32_t srcW = 6 + rng.Below(w + 3);
          // The last pixel has just its kind samples, without padding. With six pixels of three
          // channels at distance 4 the buffer holds 5 * 4 + 3 = 23 samples, so a fourth sample of
          // the last pixel would lie outside it.
          Fenced<double> src(size_t(srcW - 1) * d + (kind == 1 ? 1 : kind), false);
          for (size_t i = 0; i < src.size(); ++i) src[i] = Sample(rng);
          Fenced<int32_t> colOfs(w);
          for (int32_t x = 0; x < w; ++x) colOfs[x] = (2 + rng.Below(srcW - 5)) * d;
          // Pins the last column to the rightmost legal centre, so that its tap three pixels on is
          // the final source pixel: srcW = 6 gives centre 2 and taps 0 to 5.
          if (w > 0) colOfs[w - 1] = (srcW - 4) * d;
          Fenced<double> xW(6 * size_t(w));
          for (size_t i = 0; i < xW.size(); ++i) xW[i] = Weight(rng);
          Fenced<double> out(size_t(w) * kind);
          std::vector<double> model(out.data(), out.data() + out.size());
          RowModel(b, kind, src.data(), w, ps, colOfs.data(), xW.data(), model.data());
          if (kind == 1) k1[b](src.data(), colOfs.data(), xW.data(), out.data(), w);
          if (kind == 3) k3[b](src.data(), ps, colOfs.data(), xW.data(), out.data(), w);
          if (kind == 4) k4[b](src.data(), colOfs.data(), xW.data(), out.data(), w);
          EXPECT_TRUE(SameBits(out.data(), model.data(), model.size() * 8))
              << tztest::BuildName(b) << " row kind " << kind << " ps " << ps << " w " << w;
          EXPECT_TRUE(src.Intact() && colOfs.Intact() && xW.Intact() && out.Intact());
        }
    for (bool threeOfFour : {false, true})
      for (int32_t n = 0; n <= 40; ++n) {
        // Rings hold three packed samples per pixel in the three-of-four case. The pass is given n
        // in pixels, whereas ColModel is given len in samples.
        const size_t len = threeOfFour ? 3 * size_t(n) : size_t(n);
        std::vector<Fenced<double>*> rings;
        const double* r[6];
        for (int k = 0; k < 6; ++k) {
          rings.push_back(new Fenced<double>(len));
          for (size_t i = 0; i < len; ++i) (*rings[size_t(k)])[i] = Sample(rng);
          r[k] = rings[size_t(k)]->data();
        }
        Fenced<double> wy(6);
        for (int k = 0; k < 6; ++k) wy[k] = Weight(rng);
        const size_t dstLen = threeOfFour ? 4 * size_t(n) : size_t(n);
        Fenced<double> dst(dstLen, false);
        for (size_t i = 0; i < dstLen; ++i) dst[i] = Sample(rng);
        // The model starts from the same random contents as dst, so a pass that overwrites the
        // skipped fourth sample of a pixel fails the comparison.
        std::vector<double> model(dst.data(), dst.data() + dstLen);
        ColModel(b, threeOfFour, model.data(), int32_t(len), wy.data(), r);
        if (threeOfFour)
          k34[b](dst.data(), n, wy.data(), r[0], r[1], r[2], r[3], r[4], r[5]);
        else
          kc[b](dst.data(), n, wy.data(), r[0], r[1], r[2], r[3], r[4], r[5]);
        EXPECT_TRUE(SameBits(dst.data(), model.data(), dstLen * 8))
            << tztest::BuildName(b) << (threeOfFour ? " 3of4" : " contiguous") << " n " << n;
        EXPECT_TRUE(dst.Intact() && wy.Intact());
        for (Fenced<double>* f : rings) {
          EXPECT_TRUE(f->Intact());
          delete f;
        }
      }
  }
}

// ---- kernels ---------------------------------------------------------------------------

void RunKernel(int b, int32_t ps, int32_t ch, int32_t w, int32_t h, int32_t sign, bool byName,
               uint32_t seed) {
  Rng rng{seed};
  const bool one = ch == 1;
  const int kind = one ? 1 : ch == 3 ? 3 : 4;
  // True for three channels stored in four-sample pixels, where the fourth sample of each output
  // pixel must survive.
  const bool threeOfFour = !one && ps != ch;
  const int32_t srcW = 6 + rng.Below(w + 4);
  const int32_t rowLen = srcW * ps;
  const int32_t nRows = 16;
  const int32_t absStep = rowLen + rng.Below(3);
  const int32_t srcStep = sign * absStep;
  // The last row has no padding after it. With sign 0 the step is zero and every row offset names
  // the same single row.
  const size_t srcSize = sign == 0 ? size_t(rowLen) : size_t(nRows - 1) * absStep + rowLen;
  Fenced<double> srcBuf(srcSize, false);
  for (size_t i = 0; i < srcSize; ++i) srcBuf[i] = Sample(rng);
  // With a negative step, row 0 is the last one in memory, so idx * srcStep walks back towards the
  // start of the buffer.
  const double* src = srcBuf.data() + (sign < 0 ? size_t(nRows - 1) * absStep : 0);

  // At least one row is allocated even when h is 0 or -1, so the kernel still gets real arrays and
  // the output can be checked for being left untouched.
  const int32_t hRows = h > 0 ? h : 1;
  const int32_t dstLen = w * ps;
  const int32_t absDstStep = dstLen + rng.Below(4);
  const int32_t dstStep = sign < 0 ? -absDstStep : absDstStep;
  const size_t dstSize = size_t(hRows - 1) * absDstStep + dstLen;
  Fenced<double> dstBuf(dstSize, false);
  for (size_t i = 0; i < dstSize; ++i) dstBuf[i] = Sample(rng);
  // The copy covers the gaps of up to three samples between rows as well, so a write beyond the
  // end of a row is caught.
  std::vector<double> expect(dstBuf.data(), dstBuf.data() + dstSize);
  const ptrdiff_t origin = dstStep < 0 ? ptrdiff_t(hRows - 1) * absDstStep : 0;

  Fenced<int32_t> rowOfs(hRows), colOfs(w);
  Fenced<double> yW(6 * size_t(hRows)), xW(6 * size_t(w));
  int32_t idx = 2 + rng.Below(3);
  for (int32_t y = 0; y < hRows; ++y) {
    // Rows mostly repeat or advance by one, sometimes jump by up to seven and now and then step
    // back by one. That covers partial refills, full refills and rows that need no refill.
    if (y > 0) idx += rng.Below(9) == 0 ? -1 : rng.Below(3) == 0 ? rng.Below(8) : rng.Below(2);
    // The centre stays within 2 to 12, so taps -2 to +3 stay within the 16 source rows.
    idx = idx < 2 ? 2 : idx > nRows - 4 ? nRows - 4 : idx;
    rowOfs[y] = idx * srcStep;
  }
  for (size_t i = 0; i < yW.size(); ++i) yW[i] = Weight(rng);
  for (size_t i = 0; i < xW.size(); ++i) xW[i] = Weight(rng);
  for (int32_t x = 0; x < w; ++x) colOfs[x] = (2 + rng.Below(srcW - 5)) * ps;

  const size_t ringLen = size_t(w) * kind;
  std::vector<Fenced<double>*> ring;
  for (int k = 0; k < 6; ++k) ring.push_back(new Fenced<double>(ringLen));
  // All six model rows are copied from the first ring, which relies on fresh rings of equal length
  // having equal contents. That matters when h <= 0, where the rings must come back unchanged.
  std::vector<std::vector<double>> m(
      6, std::vector<double>(ring[0]->data(), ring[0]->data() + ringLen));
  if (h > 0) {  // an empty region reads and writes nothing
    auto row = [&](int64_t o, std::vector<double>& into) {
      RowModel(b, kind, src + o, w, ps, colOfs.data(), xW.data(), into.data());
    };
    std::vector<double>* pos[6];
    // The pointers in pos rotate while the rows stay where they are in m, so m[k] keeps matching
    // the k-th buffer handed to the kernel.
    for (int k = 0; k < 6; ++k) pos[k] = &m[size_t(k)];
    const int64_t s = srcStep;
    // Primes positions 1 to 5 with rows -2 to +2 around the first centre. Position 0 stays
    // unfilled, because the first output row rotates it to the end and loads row +3 there.
    for (int k = -2; k <= 2; ++k) row(rowOfs[0] + k * s, m[size_t(k + 3)]);
    // Starting one sample short of the first offset makes row 0 count as a move. For a nonzero
    // step that is less than two steps, so one refill follows; for a zero step every refill
    // condition holds and all six rows are loaded.
    int64_t prev = s > 0 ? int64_t{rowOfs[0]} - 1 : int64_t{rowOfs[0]} + 1;
    for (int32_t y = 0; y < h; ++y) {
      const int64_t cur = rowOfs[y];
      // Only a move in the direction of the step refills. After a step back the ring is used as it
      // stands, so the output comes from the rows of the furthest centre reached so far.
      if (s > 0 ? cur > prev : cur < prev) {
        // Refill j rotates positions 0 .. 5 - j and fills cur + (3 - j) steps
        // into position 5 - j, while the move reaches j + 1 steps.
        for (int j = 0; j < 6; ++j) {
          // For a move of two rows with s = 10, cur is prev + 20: j = 0 loads row +3 into position
          // 5, j = 1 passes as 20 >= 20 and loads row +2 into position 4, and j = 2 fails against
          // 30. Positions 0 to 3 then hold the four rows still in use.
          if (j > 0 && !(s > 0 ? cur >= prev + (j + 1) * s : cur <= prev + (j + 1) * s)) break;
          std::vector<double>* t = pos[0];
          for (int i = 0; i < 5 - j; ++i) pos[i] = pos[i + 1];
          pos[5 - j] = t;
          row(cur + (3 - j) * s, *pos[5 - j]);
        }
        // Updated only on a refill, so prev describes what the ring holds. Centres 5, 4, 5
        // therefore load nothing after the first 5.
        prev = cur;
      }
      const double* rp[6];
      for (int k = 0; k < 6; ++k) rp[k] = pos[k]->data();
      ColModel(b, threeOfFour, expect.data() + origin + ptrdiff_t(y) * dstStep,
               threeOfFour ? 3 * w : w * kind, yW.data() + 6 * y, rp);
    }
  }
  // Both routes to a kernel are covered: the function by name and the table slot, 8 for one
  // channel and 9 for three or four.
  const ResizeLanczosInteriorFn fn =
      byName ? (one ? kOne[b] : kMany[b]) : kTables[b]->slot[one ? 8 : 9];
  fn(src, dstBuf.data() + origin, srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(), yW.data(),
     xW.data(), ring[0]->data(), ring[1]->data(), ring[2]->data(), ring[3]->data(), ring[4]->data(),
     ring[5]->data(), one ? 0 : ps, one ? 0 : ch);
  const std::string what = tztest::BuildName(b) + " ps" + std::to_string(ps) + " ch" +
                           std::to_string(ch) + " w" + std::to_string(w) + " h" +
                           std::to_string(h) + " step" + std::to_string(srcStep);
  EXPECT_TRUE(SameBits(dstBuf.data(), expect.data(), dstSize * 8)) << what;
  for (int k = 0; k < 6; ++k) {
    // Compares buffers by their original index, so the kernel must also reuse the same buffer as
    // the model for each refill, not merely produce the right output.
    EXPECT_TRUE(SameBits(ring[size_t(k)]->data(), m[size_t(k)].data(), ringLen * 8))
        << what << " ring " << k;
    EXPECT_TRUE(ring[size_t(k)]->Intact()) << what;
    delete ring[size_t(k)];
  }
  EXPECT_TRUE(srcBuf.Intact() && dstBuf.Intact() && rowOfs.Intact() && colOfs.Intact() &&
              yW.Intact() && xW.Intact())
      << what;
}

TEST(LanczosF64Interior, FollowsTheRingAndEachBuildsOrder) {
  // Each run gets its own seed, whose lowest bit also chooses between the named function and the
  // table slot.
  uint32_t seed = 5;
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (auto [ps, ch] : {std::pair{1, 1}, {3, 3}, {4, 3}, {4, 4}})
      for (int32_t sign : {1, 0, -1}) {
        for (int32_t w : {1, 2, 3, 7, 40})
          for (int32_t h = -1; h <= 6; ++h, ++seed)
            RunKernel(b, ps, ch, w, h, sign, (seed & 1) != 0, seed);
        for (int32_t w = 1; w <= 40; ++w, ++seed)
          RunKernel(b, ps, ch, w, 1 + w % 6, sign, (seed & 1) != 0, seed);
        // Each sign takes 80 runs, and a failure among them ends the test before the next sign.
        if (HasFailure()) return;
      }
  }
}

// Weight 1 on tap 0 and 0 elsewhere, on both axes, copies the centre
// sample in every build.
TEST(LanczosF64Interior, CentreWeightCopiesTheSample) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    // The sizes keep all taps inside the source: centres reach column 8 and row 5, so the furthest
    // taps read column 11 of 12 and row 8 of 10.
    const int32_t srcW = 12, srcH = 10, w = 7, h = 4;
    std::vector<double> src(size_t(srcW) * srcH);
    for (size_t i = 0; i < src.size(); ++i) src[i] = double(i) * 1.25 - 30.0;
    std::vector<int32_t> rowOfs(h), colOfs(w);
    std::vector<double> xW(6 * w, 0.0), yW(6 * h, 0.0);
    // Taps run from -2 to +3, so index 2 of each group of six is the centre.
    for (int32_t y = 0; y < h; ++y) rowOfs[y] = (2 + y) * srcW, yW[6 * y + 2] = 1.0;
    for (int32_t x = 0; x < w; ++x) colOfs[x] = 2 + x, xW[6 * x + 2] = 1.0;
    alignas(16) static double ring[6][16];
    std::vector<double> dst(size_t(w) * h);
    kTables[b]->slot[8](src.data(), dst.data(), srcW, w, w, h, rowOfs.data(), colOfs.data(),
                        yW.data(), xW.data(), ring[0], ring[1], ring[2], ring[3], ring[4], ring[5],
                        0, 0);
    // Exact equality is fair here, since products with 1 and 0 and their sums round nothing in any
    // order. The first output is src[26], which is 26 * 1.25 - 30 = 2.5.
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        EXPECT_EQ(dst[size_t(y) * w + x], src[size_t(rowOfs[y] + colOfs[x])])
            << tztest::BuildName(b);
  }
}

}  // namespace
