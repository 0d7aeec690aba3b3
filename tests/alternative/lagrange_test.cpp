// The four-point Lagrange cubic kernels (six-tap table slots 10-15) and
// their passes, every build the processor runs, against models written
// here from the two stated evaluation orders (the vector order with
// K = 0x3EAAAAAA, the scalar order dividing by 3, fused in AVX2), the
// stores by value, and the four-row ring refill step by step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "alt_test_support.h"
#include "resize/alternative/lagrange.h"
#include "resize/alternative/plain/plain.h"
#include "resize/cubic/cubic.h"
#include "resize/front/resize_tables.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

namespace {

using alttest::Fenced;
using alttest::Rng;
using tztest::BuildSupported;
using tztest::kAvx2;

constexpr int kBuilds = tz::kBuildCount;
// This is the float one step below the one nearest to 1/3 (0x3EAAAAAB), so multiplying by it and
// dividing by 3 can differ in the last bit. The two evaluation orders therefore need separate
// models.
const float kK = std::bit_cast<float>(0x3EAAAAAAu);

float Fma(float a, float b, float c) { return tztest::Fma(a, b, c); }

// ---- the models ----------------------------------------------------------------------

float RowVec(float qm1, float q0, float q1, float q2, float t) {
  // Newton's form of the cubic through four taps at -1, 0, 1 and 2: d1, d2 and d3 are the first,
  // second and third forward differences. The results are compared bit for bit, so the grouping is
  // part of the expected value and must not be simplified, even where the algebra allows it.
  const float d1 = q0 - qm1;
  const float d2 = (q1 - q0) - d1;
  const float d3 = ((q2 - q1) - q1) + (q0 - d2);
  const float s = t + 1.0f;
  const float w2 = (t * 0.5f) * s;
  // In exact arithmetic w2 is s(s - 1) / 2 and w3 is s(s - 1)(s - 2) / 6, with s = t + 1. At t = 0
  // both vanish and the sum gives q0; at t = 1 only w3 vanishes and it gives q1.
  const float w3 = ((t - 1.0f) * kK) * w2;
  return (qm1 + s * d1) + (w2 * d2 + w3 * d3);
}
float RowScalar(int b, float qm1, float q0, float q1, float q2, float t) {
  const float d1 = q0 - qm1, e = q1 - q0, d2 = e - d1, s = 1.0f + t;
  // The fused form spreads the w3 term over a, f and g with alternating signs. Expanded, j - g is
  // again qm1 + s * d1 + w2 * d2 + w3 * d3, but it rounds at different places from the unfused
  // lines below.
  if (b == kAvx2) {
    const float h = t * 0.5f;
    const float w2 = Fma(t, h, h);
    const float w3 = Fma(w2, t, -w2) / 3.0f;
    const float a = Fma(w3, d2, -qm1);
    const float bb = Fma(d2, w2, -a);
    const float c = q2 * w3;
    const float f = Fma(w3, e, -c);
    const float g = Fma(w3, q1, -bb);
    const float j = Fma(d1, s, -f);
    return j - g;
  }
  // This is the same third difference, q2 - 3 * q1 + 3 * q0 - qm1, reached by another sequence of
  // subtractions than in RowVec, with a true division by 3 in the weight.
  const float d3 = ((0.0f - (e + q1)) + q2) - d2;
  const float w2 = (0.5f * t) * s;
  const float w3 = ((t - 1.0f) * w2) / 3.0f;
  return ((qm1 + s * d1) + w2 * d2) + w3 * d3;
}
// The same polynomial down the columns: p0 to p3 are one sample of the rows at -1, 0, 1 and 2
// around the centre, and t is the fraction of the destination row.
float ColVec(float p0, float p1, float p2, float p3, float t) {
  const float s = t + 1.0f, w2 = (t * s) * 0.5f, w3 = ((t - 1.0f) * kK) * w2;
  const float d1 = p1 - p0;
  const float d2 = (p2 - p1) - d1;
  const float d3 = ((p3 - p2) - p2) + (p1 - d2);
  return (p0 + d1 * s) + (d2 * w2 + d3 * w3);
}
// innerFirst matters in the AVX2 branch alone. It decides whether the first or the second
// difference is fused onto p0 first, which changes the rounding but not the exact sum. ColModel
// sets it for the second and third sample of a float pixel written three of four.
float ColScalar(int b, float p0, float p1, float p2, float p3, float t, bool innerFirst = false) {
  const float s = t + 1.0f, w2 = (t * s) * 0.5f;
  const float d1 = p1 - p0;
  const float d2 = (p2 - d1) - p1;
  if (b == kAvx2) {
    const float w3 = Fma(w2, t, -w2) / 3.0f;
    const float d3 = ((p3 - d2) + p1) - (p2 + p2);
    if (innerFirst) return Fma(d3, w3, Fma(d2, w2, Fma(d1, s, p0)));
    return Fma(d3, w3, Fma(d1, s, Fma(d2, w2, p0)));
  }
  const float w3 = ((t - 1.0f) * w2) / 3.0f;
  const float d3 = (((p3 - d2) - p2) - p2) + p1;
  return ((d1 * s + w2 * d2) + p0) + d3 * w3;
}

// Stores by value: NaN to 0, beyond the range to its end.
template <class T>
T ClampTrunc(double v) {
  // NaN has to be caught first: both comparisons below would be false for it, and converting NaN
  // to an integer type is undefined. The clamp likewise comes before the cast, so that a value
  // such as -3e9 never reaches the conversion.
  if (std::isnan(v)) return 0;
  const double lo = 0, hi = std::numeric_limits<T>::max();
  const double r = std::trunc(v);
  return static_cast<T>(r < lo ? lo : r > hi ? hi : r);
}
template <class T>
T StoreVec(float v) {
  // The sum is rounded to single precision before the truncation. For 0.49999985f it comes to a
  // tie just below 1, rounds up to 1.0f and is stored as 1, where StoreScalar stores 0.
  if constexpr (std::is_same_v<T, float>)
    return v;
  else
    return ClampTrunc<T>(static_cast<double>(v + 0.50000012f));
}
template <class T>
T StoreScalar(float v) {
  // Here the sum is formed in double precision and keeps its low digits: 0.49999985f gives about
  // 0.99999995, which truncates to 0. Integer samples from the scalar tail go through this store.
  if constexpr (std::is_same_v<T, float>)
    return v;
  else
    return ClampTrunc<T>(static_cast<double>(v) + 0.5000001);
}

// Row pass: kind 1 (vector order for the first width & ~3 columns, scalar
// for the rest), 3 or 4 (vector order throughout).
template <class T>
void RowModel(int b, int kind, const T* s, int32_t w, int32_t ps, const int32_t* c, const float* t,
              float* out, bool plain = false) {
  // The plain passes take the stride as it is and every column in the
  // scalar order.
  const int32_t k = kind == 1 ? 1 : kind == 3 ? (plain ? ps : ps == 4 ? 4 : 3) : 4;
  // With w = 7, m is 4: columns 0 to 3 take the vector order and 4 to 6 the scalar one. In plain
  // mode m is 0, so no column is left to the vector order.
  const int32_t m = plain ? 0 : w & ~3;
  for (int32_t x = 0; x < w; ++x)
    for (int j = 0; j < kind; ++j) {
      // The taps reach one pixel back and two ahead, so c[x] must leave that much room on both
      // sides. Kind 3 reads any stride other than 4 as 3 unless plain is set.
      const T* p = s + c[x] + j;
      const float q[4] = {float(p[-k]), float(p[0]), float(p[k]), float(p[2 * k])};
      out[x * kind + j] = (kind == 1 || plain) && x >= m
                              ? RowScalar(b, q[0], q[1], q[2], q[3], t[x])
                              : RowVec(q[0], q[1], q[2], q[3], t[x]);
    }
}

// Column pass over n ring samples, contiguous or three of four.
template <class T>
void ColModel(int b, bool threeOfFour, T* d, int32_t n, float t, const float* const* r,
              bool plain = false) {
  // n counts ring samples, not pixels, in both layouts. Three pixels written three of four are 9
  // samples: 8 in the vector order and the last sample of the third pixel in the scalar order, so
  // the split may fall inside a pixel.
  const int32_t m = plain ? 0 : n & ~3;
  for (int32_t i = 0; i < n; ++i) {
    // Ring samples are packed by three while the destination has a stride of four. Sample 5 goes
    // to index 5 / 3 * 4 + 5 % 3 = 6, and indexes 3, 7, 11 and so on are never written.
    T& o = threeOfFour ? d[i / 3 * 4 + i % 3] : d[i];
    // The float three-of-four pass has no vector-order part: each sample is evaluated in the
    // scalar order, whatever its position, so m plays no role here.
    if constexpr (std::is_same_v<T, float>) {
      if (threeOfFour) {
        o = ColScalar(b, r[0][i], r[1][i], r[2][i], r[3][i], t, i % 3 != 0);
        continue;
      }
    }
    o = i < m ? StoreVec<T>(ColVec(r[0][i], r[1][i], r[2][i], r[3][i], t))
              : StoreScalar<T>(ColScalar(b, r[0][i], r[1][i], r[2][i], r[3][i], t));
  }
}

// ---- the routines by name and slot -----------------------------------------------------

template <class T>
struct Lg;
// Each specialisation gives one sample type a uniform face over differently shaped routines: b
// indexes an array with one entry per build, and kind selects the channel variant. Only the
// three-channel row pass receives ps. Col is declared here and defined by the second macro,
// because the float routine takes its fraction by value.
#define TZ_LG(T, Tn, code)                                                                \
  template <>                                                                             \
  struct Lg<T> {                                                                          \
    static constexpr int kCode = code;                                                    \
    static void Row(int b, int kind, const T* s, int32_t w, int32_t ps, const int32_t* c, \
                    const float* t, float* out) {                                         \
      static const decltype(&tz_base::ResizeLagrangeRowPass_##Tn##_1ch) k1[] =            \
          TZ_EACH_BUILD_OF(ResizeLagrangeRowPass_##Tn##_1ch);                             \
      static const decltype(&tz_base::ResizeLagrangeRowPass_##Tn##_3ch) k3[] =            \
          TZ_EACH_BUILD_OF(ResizeLagrangeRowPass_##Tn##_3ch);                             \
      static const decltype(&tz_base::ResizeLagrangeRowPass_##Tn##_4ch) k4[] =            \
          TZ_EACH_BUILD_OF(ResizeLagrangeRowPass_##Tn##_4ch);                             \
      if (kind == 1) k1[b](s, w, c, t, out);                                              \
      if (kind == 3) k3[b](s, uint32_t(w), ps, c, t, out);                                \
      if (kind == 4) k4[b](s, uint32_t(w), c, t, out);                                    \
    }                                                                                     \
    static void Col(int b, bool threeOfFour, T* d, int32_t n, const float* t,             \
                    const float* const* r);                                               \
    static ResizeLagrangeInterior1Fn One(int b) {                                         \
      static const ResizeLagrangeInterior1Fn k[] =                                        \
          TZ_EACH_BUILD_OF(ResizeLagrangeInterior_##Tn##_1ch);                            \
      return k[b];                                                                        \
    }                                                                                     \
    static ResizeLagrangeInterior3or4Fn Many(int b) {                                     \
      static const ResizeLagrangeInterior3or4Fn k[] =                                     \
          TZ_EACH_BUILD_OF(ResizeLagrangeInterior_##Tn##_3or4ch);                         \
      return k[b];                                                                        \
    }                                                                                     \
  };
// The last argument becomes kCode, the index into the table's lagrange1 and lagrange3or4 arrays.
// It must follow the order of the table, or RunKernel would call a kernel of another sample type.
TZ_LG(uint8_t, U8, 0)
TZ_LG(uint16_t, U16, 1)
TZ_LG(float, F32, 2)
#undef TZ_LG

// n: samples for the contiguous pass, pixels for the three-of-four one.
#define TZ_LG_COL(T, Tn, ThreeOfFourCall)                                           \
  void Lg<T>::Col(int b, bool threeOfFour, T* d, int32_t n, const float* t,         \
                  const float* const* r) {                                          \
    static const decltype(&tz_base::ResizeLagrangeColumnPass_##Tn) kc[] =           \
        TZ_EACH_BUILD_OF(ResizeLagrangeColumnPass_##Tn);                            \
    static const decltype(&tz_base::ResizeLagrangeColumnPass_##Tn##_3of4ch) k34[] = \
        TZ_EACH_BUILD_OF(ResizeLagrangeColumnPass_##Tn##_3of4ch);                   \
    if (threeOfFour)                                                                \
      k34[b](d, n, ThreeOfFourCall, r[0], r[1], r[2], r[3]);                        \
    else                                                                            \
      kc[b](d, n, t, r[0], r[1], r[2], r[3]);                                       \
  }
TZ_LG_COL(uint8_t, U8, t)
TZ_LG_COL(uint16_t, U16, t)
TZ_LG_COL(float, F32, *t)
#undef TZ_LG_COL

const ResizeLanczosKernels* const kTables[kBuilds] = {
    &tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable, &tz_sse41::ResizeLanczosTable,
    &tz_avx::ResizeLanczosTable, &tz_avx2::ResizeLanczosTable};

// Random input weighted towards the extremes. About one float in ten is far outside the usual
// -1000 to 1000, and one integer in four is 0 or the type's maximum, so that overshoot and the
// clamping stores are exercised.
template <class T>
T Sample(Rng& r) {
  if constexpr (std::is_same_v<T, float>) {
    if (r.Below(10) == 0) return r.Below(2) ? 3e7f : -1e6f;
    return r.Unit() * 2000.0f - 1000.0f;
  } else {
    const int32_t pick = r.Below(8);
    if (pick == 0) return 0;
    if (pick == 1) return std::numeric_limits<T>::max();
    // The maximum is widened to 32 bits before 1 is added, so the divisor is 256 or 65536 and does
    // not wrap to 0.
    return static_cast<T>(r.Next() % (uint32_t(std::numeric_limits<T>::max()) + 1));
  }
}
// Both ends, 0 and 1, are drawn on purpose, one time in eight each, since the weights vanish there
// and a uniform draw would hardly ever hit them.
float Fraction(Rng& r) {
  const int32_t pick = r.Below(8);
  return pick == 0 ? 0.0f : pick == 1 ? 1.0f : r.Unit();
}

// Comparing bytes is stricter than comparing floats: it separates -0 from +0 and lets a NaN match
// the same NaN. The test for n == 0 comes first because the data pointer of an empty vector may be
// null, which memcmp does not allow even for zero bytes.
bool SameBits(const void* a, const void* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// ---- passes ----------------------------------------------------------------------------

template <class T>
void RunPasses() {
  // The seed is fixed, so a failure shows the same data again on the next run. Adding a draw
  // anywhere in the loops shifts the data of the cases after it.
  Rng rng{11};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int kind : {1, 3, 4})
      for (int32_t ps : {3, 4, 5})
        for (int32_t w = 0; w <= 40; ++w) {
          // Only the three-channel pass looks at the stride, so the other two kinds run once, at
          // ps 4, instead of three times.
          if (kind != 3 && ps != 4) continue;
          // The tap distance the pass is expected to use: a stride of 5 is tested as input but
          // read as 3, as in RowModel.
          const int32_t k = kind == 1 ? 1 : kind == 3 ? (ps == 4 ? 4 : 3) : 4;
          // Four pixels are the least that four taps can use. The width then varies up to w + 6.
          const int32_t srcW = 4 + rng.Below(w + 3);
          // Tap +2 of a stride-3 pixel is read as three samples alone: the
          // row ends right after the last tap pixel's third sample.
          const size_t n = size_t(srcW - 1) * k + (kind == 1 ? 1 : (k == 3 ? 3 : k));
          // Unaligned placement puts the last sample right before the guard page, so a load that
          // runs even one sample past the row faults.
          Fenced<T> src(n, false);
          for (size_t i = 0; i < n; ++i) src[i] = Sample<T>(rng);
          Fenced<int32_t> colOfs(w);
          // Centres run from 1 to srcW - 3, which keeps taps -1 and +2 inside the row. With srcW =
          // 4 the only possible centre is 1.
          for (int32_t x = 0; x < w; ++x) colOfs[x] = (1 + rng.Below(srcW - 3)) * k;
          if (w > 0) colOfs[w - 1] = (srcW - 3) * k;  // the last column on the row's end
          Fenced<float> xFrac(w);
          for (int32_t x = 0; x < w; ++x) xFrac[x] = Fraction(rng);
          Fenced<float> out(size_t(w) * kind);
          // The model starts as a copy of the canary-filled output and then writes w * kind
          // samples. A sample the pass leaves out keeps its canary bytes and shows up as a
          // mismatch.
          std::vector<float> model(out.data(), out.data() + out.size());
          RowModel<T>(b, kind, src.data(), w, ps, colOfs.data(), xFrac.data(), model.data());
          Lg<T>::Row(b, kind, src.data(), w, ps, colOfs.data(), xFrac.data(), out.data());
          EXPECT_TRUE(SameBits(out.data(), model.data(), model.size() * 4))
              << tztest::BuildName(b) << " row kind " << kind << " ps " << ps << " w " << w;
          EXPECT_TRUE(src.Intact() && colOfs.Intact() && xFrac.Intact() && out.Intact());
        }
    // With shift 1 the destination starts one sample past a 16-byte boundary, which covers stores
    // that cannot rely on alignment. The rings stay aligned.
    for (bool threeOfFour : {false, true})
      for (int32_t shift : {0, 1})
        for (int32_t n = 0; n <= 40; ++n) {
          const size_t ringLen = threeOfFour ? 3 * size_t(n) : size_t(n);
          Fenced<float> r0(ringLen), r1(ringLen), r2(ringLen), r3(ringLen);
          Fenced<float>* rings[4] = {&r0, &r1, &r2, &r3};
          // Ring values run from -20 to just under 280, so the 8-bit store has to clamp at both
          // ends.
          for (Fenced<float>* r : rings)
            for (size_t i = 0; i < ringLen; ++i) (*r)[i] = rng.Unit() * 300.0f - 20.0f;
          const float* rp[4] = {r0.data(), r1.data(), r2.data(), r3.data()};
          const size_t dstLen = shift + (threeOfFour ? 4 * size_t(n) : size_t(n));
          Fenced<T> dst(dstLen);
          // The destination gets random content that the model copies. As the comparison covers
          // the whole buffer, it also proves that the skipped first sample and the fourth sample
          // of each pixel are left alone.
          for (size_t i = 0; i < dstLen; ++i) dst[i] = Sample<T>(rng);
          std::vector<T> model(dst.data(), dst.data() + dstLen);
          Fenced<float> t(1);
          t[0] = Fraction(rng);
          // The model takes the number of ring samples, the pass below the number of pixels when
          // it writes three of four: 5 pixels are 15 samples here and 5 there.
          ColModel<T>(b, threeOfFour, model.data() + shift, int32_t(ringLen), t[0], rp);
          Lg<T>::Col(b, threeOfFour, dst.data() + shift, n, t.data(), rp);
          EXPECT_TRUE(SameBits(dst.data(), model.data(), dstLen * sizeof(T)))
              << tztest::BuildName(b) << " column " << (threeOfFour ? "3of4" : "contiguous")
              << " n " << n;
          EXPECT_TRUE(dst.Intact() && r0.Intact() && r1.Intact() && r2.Intact() && r3.Intact() &&
                      t.Intact());
        }
  }
}

TEST(LagrangePasses, U8MatchTheModelAtEveryWidth) { RunPasses<uint8_t>(); }
TEST(LagrangePasses, U16MatchTheModelAtEveryWidth) { RunPasses<uint16_t>(); }
TEST(LagrangePasses, F32MatchTheModelAtEveryWidth) { RunPasses<float>(); }

// ---- kernels ---------------------------------------------------------------------------

struct Layout {
  int32_t ps, ch;
};
// The {4, 3} layout is the one whose stride and channel count differ, so it alone leads to the
// three-of-four column pass.
constexpr Layout kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

// Runs one kernel on random data and compares the destination, the final contents of the four
// rings and the fences with a model. sign sets the direction of the source step: 1 walks forward,
// -1 backward, and 0 makes each row offset name the same row. w must be at least 1, while h may be
// 0 or negative.
template <class T>
void RunKernel(int b, Layout l, int32_t w, int32_t h, int32_t sign, bool byName, uint32_t seed,
               bool plain = false) {
  Rng rng{seed};
  const bool one = l.ch == 1;
  const int kind = one ? 1 : l.ch == 3 ? 3 : 4;
  const bool threeOfFour = !one && l.ps != l.ch;
  const int32_t ps = l.ps;
  const int32_t srcW = 4 + rng.Below(w + 4);
  const int32_t rowLen = srcW * ps;
  const int32_t nRows = 12;
  const int32_t absStep = rowLen + rng.Below(3);
  const int32_t srcStep = sign * absStep;
  // With a step of 0 only a single row is allocated, so any read of a neighbouring row leaves the
  // buffer.
  const size_t srcSize = sign == 0 ? size_t(rowLen) : size_t(nRows - 1) * absStep + rowLen;
  Fenced<T> srcBuf(srcSize, false);
  for (size_t i = 0; i < srcSize; ++i) srcBuf[i] = Sample<T>(rng);
  // For a negative step the base is the last row in memory, so that idx * srcStep still leads from
  // row 0 to row 11 while addresses fall.
  const T* src = srcBuf.data() + (sign < 0 ? size_t(nRows - 1) * absStep : 0);

  // An empty region still gets a one-row destination and one offset, so there is something to
  // compare when nothing should be written.
  const int32_t hRows = h > 0 ? h : 1;
  const int32_t dstLen = w * ps;
  const int32_t absDstStep = dstLen + rng.Below(4);
  const int32_t dstStep = sign < 0 ? -absDstStep : absDstStep;
  const size_t dstSize = size_t(hRows - 1) * absDstStep + dstLen;
  Fenced<T> dstBuf(dstSize, false);
  for (size_t i = 0; i < dstSize; ++i) dstBuf[i] = Sample<T>(rng);
  // Taken before the kernel runs, so the gaps between rows and the untouched fourth samples are
  // part of the expected result.
  std::vector<T> expect(dstBuf.data(), dstBuf.data() + dstSize);
  const ptrdiff_t origin = dstStep < 0 ? ptrdiff_t(hRows - 1) * absDstStep : 0;

  // Source rows: centres 1 .. nRows - 3, moving by 0 to 5 rows, now and
  // then backwards.
  Fenced<int32_t> rowOfs(hRows), colOfs(w);
  Fenced<float> yFrac(hRows), xFrac(w);
  int32_t idx = 1 + rng.Below(3);
  for (int32_t y = 0; y < hRows; ++y) {
    if (y > 0) idx += rng.Below(9) == 0 ? -1 : rng.Below(3) == 0 ? rng.Below(6) : rng.Below(2);
    // Centres stay within 1 to 9 of the 12 rows, so the taps at -1 and +2 stay within rows 0 to
    // 11.
    idx = idx < 1 ? 1 : idx > nRows - 3 ? nRows - 3 : idx;
    rowOfs[y] = idx * srcStep;
    yFrac[y] = Fraction(rng);
  }
  for (int32_t x = 0; x < w; ++x)
    colOfs[x] = (1 + rng.Below(srcW - 3)) * ps, xFrac[x] = Fraction(rng);

  const size_t ringLen = size_t(w) * kind;
  Fenced<float> r0(ringLen), r1(ringLen), r2(ringLen), r3(ringLen);
  std::vector<float> m[4];
  // The model rings start with the same canary bytes as the real ones. After an empty region the
  // two must still be equal, which shows that the kernel did not prime.
  for (auto& v : m) v.assign(r0.data(), r0.data() + ringLen);

  // The model: priming, then per row the advance and its refills; an empty
  // region reads and writes nothing.
  if (h > 0) {
    auto row = [&](int64_t o, std::vector<float>& into) {
      RowModel<T>(b, kind, src + o, w, ps, colOfs.data(), xFrac.data(), into.data(), plain);
    };
    std::vector<float>* pos[4] = {&m[0], &m[1], &m[2], &m[3]};
    const int64_t s = srcStep;
    // Priming fills the last three buffers with rows -1, 0 and +1 and leaves the first one free.
    // The first destination row then rotates them into place and puts row +2 into the free buffer.
    row(rowOfs[0] - s, m[1]);
    row(rowOfs[0], m[2]);
    row(rowOfs[0] + s, m[3]);
    // Starting one element behind the first offset makes the first row count as an advance. With a
    // step of 0 the second form applies, and only the first row advances, because later offsets
    // are equal to prev.
    int64_t prev = s > 0 ? int64_t{rowOfs[0]} - 1 : int64_t{rowOfs[0]} + 1;
    // Tells whether the centre has moved by at least k source steps in the direction of the step.
    // With a step of 0 it is true for each k on the first row, so all four ring rows are computed
    // again there.
    auto at = [&](int64_t cur, int64_t k) {
      return s > 0 ? cur >= prev + k * s : cur <= prev + k * s;
    };
    for (int32_t y = 0; y < h; ++y) {
      const int64_t cur = rowOfs[y];
      // A centre that stays or moves back leaves the ring and prev as they are, so that
      // destination row is blended from the rows of the furthest centre reached, with its own
      // fraction.
      if (s > 0 ? cur > prev : cur < prev) {
        std::vector<float>* t0 = pos[0];
        pos[0] = pos[1], pos[1] = pos[2], pos[2] = pos[3], pos[3] = t0;
        row(cur + 2 * s, *pos[3]);
        // Rows still in the ring are moved, not computed again. From centre 3 to centre 5 the ring
        // goes from rows 2, 3, 4, 5 to 4, 5, 6, 7: rows 7 and 6 are computed and 4 and 5 change
        // position. From a move of four rows on nothing is reused.
        const bool two = at(cur, 2), three = at(cur, 3), four = at(cur, 4);
        if (two) {
          std::vector<float>* t1 = pos[0];
          pos[0] = pos[1], pos[1] = pos[2], pos[2] = t1;
          row(cur + s, *pos[2]);
        }
        if (three) {
          // After a move of three rows the one row worth keeping, now the new -1 row, sits at
          // position 1. The swap brings it to position 0 and frees the other buffer for the centre
          // row.
          std::swap(pos[0], pos[1]);
          row(cur, *pos[1]);
        }
        if (four) row(cur - s, *pos[0]);
        prev = cur;
      }
      const float* rp[4] = {pos[0]->data(), pos[1]->data(), pos[2]->data(), pos[3]->data()};
      T* d = expect.data() + origin + ptrdiff_t(y) * dstStep;
      ColModel<T>(b, threeOfFour, d, threeOfFour ? 3 * w : w * kind, yFrac[y], rp, plain);
    }
  }

  const ResizeLanczosKernels* table = plain ? &tz_base::ResizeLanczosPlainTable : kTables[b];
  if (one) {
    // The same kernel is reached by its name or through the table, so a wrong table entry shows up
    // as a mismatch. The plain entries are reached through the table alone.
    const ResizeLagrangeInterior1Fn fn =
        byName && !plain ? Lg<T>::One(b) : table->lagrange1[Lg<T>::kCode];
    fn(src, dstBuf.data() + origin, srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(),
       yFrac.data(), xFrac.data(), r0.data(), r1.data(), r2.data(), r3.data());
  } else {
    const ResizeLagrangeInterior3or4Fn fn =
        byName && !plain ? Lg<T>::Many(b) : table->lagrange3or4[Lg<T>::kCode];
    fn(src, dstBuf.data() + origin, srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(),
       yFrac.data(), xFrac.data(), r0.data(), r1.data(), r2.data(), r3.data(), ps, l.ch);
  }
  const std::string what = tztest::BuildName(b) + " ps" + std::to_string(ps) + " ch" +
                           std::to_string(l.ch) + " w" + std::to_string(w) + " h" +
                           std::to_string(h) + " step" + std::to_string(srcStep);
  EXPECT_TRUE(SameBits(dstBuf.data(), expect.data(), dstSize * sizeof(T))) << what;
  Fenced<float>* rings[4] = {&r0, &r1, &r2, &r3};
  // The rings are compared buffer by buffer, not by position, so the kernel must also rotate its
  // pointers in the same order as the model and refill the same buffers.
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(SameBits(rings[k]->data(), m[k].data(), ringLen * 4)) << what << " ring " << k;
    EXPECT_TRUE(rings[k]->Intact()) << what;
  }
  EXPECT_TRUE(srcBuf.Intact() && dstBuf.Intact() && rowOfs.Intact() && colOfs.Intact() &&
              yFrac.Intact() && xFrac.Intact())
      << what;
}

template <class T>
void RunKernels() {
  // The seed grows with each case, which gives each its own data, and its lowest bit alternates
  // between the call by name and the call through the table.
  uint32_t seed = 3;
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& l : kLayouts)
      for (int32_t sign : {1, 0, -1}) {
        // These widths lie on and beside multiples of 4, where the one-channel row pass changes
        // order. Heights from -1 cover the empty region as well.
        for (int32_t w : {1, 3, 4, 7, 13, 40})
          for (int32_t h = -1; h <= 6; ++h, ++seed)
            RunKernel<T>(b, l, w, h, sign, (seed & 1) != 0, seed);
        for (int32_t w = 1; w <= 40; ++w, ++seed)
          RunKernel<T>(b, l, w, 1 + w % 6, sign, (seed & 1) != 0, seed);
        // One mismatch tends to repeat over many sizes, so the run ends after the first layout and
        // direction that failed.
        if (::testing::Test::HasFailure()) return;
      }
  }
}

// The baseline's plain Lagrange entries: the same ring, every sample in
// the scalar order, three-sample taps at the stride as given.
template <class T>
void RunPlainKernels() {
  uint32_t seed = 7;
  for (const Layout& l : kLayouts)
    for (int32_t sign : {1, 0, -1}) {
      // The model runs with the baseline build's number, so the scalar order is the unfused one,
      // and plain = true removes the vector part from both passes.
      for (int32_t w : {1, 3, 4, 7, 13, 40})
        for (int32_t h = -1; h <= 6; ++h, ++seed)
          RunKernel<T>(tztest::kBase, l, w, h, sign, false, seed, true);
      if (::testing::Test::HasFailure()) return;
    }
}
TEST(LagrangePlainInterior, EveryEntryEvaluatesInTheScalarOrder) {
  RunPlainKernels<uint8_t>();
  RunPlainKernels<uint16_t>();
  RunPlainKernels<float>();
}

TEST(LagrangeInterior, U8FollowsTheRingAndEvaluationModel) { RunKernels<uint8_t>(); }
TEST(LagrangeInterior, U16FollowsTheRingAndEvaluationModel) { RunKernels<uint16_t>(); }
TEST(LagrangeInterior, F32FollowsTheRingAndEvaluationModel) { RunKernels<float>(); }

// ---- stated values ---------------------------------------------------------------------

TEST(LagrangePasses, StatedValues) {
  const float tenth = 0.1f, third = 0.3f;
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    const std::string n = tztest::BuildName(b);
    // Row passes: taps 0, 0, 255, 255 at 0.1 in the vector order (four
    // columns) and in the scalar order (one column).
    {
      // By hand, with t = 0.1: d1 = 0, d2 = 255, d3 = -510, w2 = 0.055 and w3 = -0.0165, so the
      // result is 14.025 + 8.415 = 22.44. The two orders differ only in the digits after that.
      const uint8_t s[4] = {0, 0, 255, 255};
      const int32_t c[4] = {1, 1, 1, 1};
      alignas(16) float t[4] = {tenth, tenth, tenth, tenth}, out[4];
      Lg<uint8_t>::Row(b, 1, s, 4, 1, c, t, out);
      EXPECT_EQ(out[0], 22.440000534057617f) << n;
      Lg<uint8_t>::Row(b, 1, s, 1, 1, c, t, out);
      // The fused tail of the AVX2 build rounds differently, so this literal is asserted for the
      // other builds only.
      if (b != kAvx2) {
        EXPECT_EQ(out[0], 22.44000244140625f) << n;
      }
      const uint8_t s2[4] = {0, 100, 0, 0};
      alignas(16) float t3[4] = {third};
      Lg<uint8_t>::Row(b, 1, s2, 1, 1, c, t3, out);
      EXPECT_EQ(out[0], b == kAvx2 ? 77.34999084472656f : 77.3499984741211f) << n;
      const uint8_t full[4] = {255, 255, 255, 255};
      // Flat input need not come back exactly: the fused order ends one float step below 255. The
      // integer stores absorb this, since adding a half and truncating still gives 255.
      Lg<uint8_t>::Row(b, 1, full, 1, 1, c, t, out);
      EXPECT_EQ(out[0], b == kAvx2 ? 254.99998474121094f : 255.0f) << n;
      const uint8_t over[4] = {0, 255, 255, 0};
      alignas(16) float half[4] = {0.5f};
      Lg<uint8_t>::Row(b, 1, over, 1, 1, c, half, out);
      EXPECT_EQ(out[0], 286.875f) << n;
    }
    // Column passes: overshoot, and the five values on which the vector
    // and the scalar stores part (count 5: four vector samples, one scalar).
    {
      // Overshoot between two high rows: d1 = 255, d2 = -255, d3 = 0, s = 1.5 and w2 = 0.375 give
      // 382.5 - 95.625 = 286.875. Eight bits clamp it to 255, sixteen bits round it to 287 and
      // float keeps it.
      alignas(16) float a[8] = {0, 0, 0, 0, 0}, bb[8] = {255, 255, 255, 255, 255};
      const float* r[4] = {a, bb, bb, a};
      const float half = 0.5f;
      uint8_t d8[5];
      uint16_t d16[5];
      float df[5];
      Lg<uint8_t>::Col(b, false, d8, 5, &half, r);
      Lg<uint16_t>::Col(b, false, d16, 5, &half, r);
      Lg<float>::Col(b, false, df, 5, &half, r);
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(d8[i], 255) << n;
        EXPECT_EQ(d16[i], 287) << n;
        EXPECT_EQ(df[i], 286.875f) << n;
      }
      // Each line holds the ring value, the result of the vector store and the result of the
      // scalar store.
      const float split[5][3] = {{0.49999985f, 1, 0},
                                 {0.49999988f, 1, 0},
                                 {1.4999999f, 2, 1},
                                 {2.4999998f, 3, 2},
                                 {3.4999998f, 4, 3}};
      const float zero = 0.0f;
      for (const auto& v : split) {
        alignas(16) float e[8];
        for (float& x : e) x = v[0];
        // With four equal rows the differences are zero, so the value reaches the store unchanged.
        // Sample 0 then shows the vector store and sample 4, the one left over from five, the
        // scalar store.
        const float* rr[4] = {e, e, e, e};
        Lg<uint8_t>::Col(b, false, d8, 5, &zero, rr);
        EXPECT_EQ(d8[0], v[1]) << n << " " << v[0];
        EXPECT_EQ(d8[4], v[2]) << n << " " << v[0];
      }
      // NaN and values past the 32-bit range store by value in every build.
      const float nan = std::numeric_limits<float>::quiet_NaN();
      for (float v : {nan, 3e9f, -3e9f}) {
        alignas(16) float e[8];
        for (float& x : e) x = v;
        const float* rr[4] = {e, e, e, e};
        Lg<uint8_t>::Col(b, false, d8, 5, &zero, rr);
        Lg<uint16_t>::Col(b, false, d16, 5, &zero, rr);
        // NaN > 0 is false, so NaN shares the expected 0 with the negative value.
        const int want8 = v > 0 ? 255 : 0, want16 = v > 0 ? 65535 : 0;
        for (int i = 0; i < 5; ++i) {
          EXPECT_EQ(d8[i], want8) << n << " " << v;
          EXPECT_EQ(d16[i], want16) << n << " " << v;
        }
      }
    }
    // The f32 three-of-four pass takes the fraction by value and leaves
    // every fourth sample alone.
    {
      alignas(16) float e[12];
      // Equal rows make the result independent of the fraction, so each output shows which ring
      // sample it came from: d[5] must be 4, the second sample of the second pixel.
      for (int i = 0; i < 12; ++i) e[i] = float(i);
      const float* rr[4] = {e, e, e, e};
      float d[16];
      for (float& x : d) x = -5.0f;
      const float t = 0.25f;
      Lg<float>::Col(b, true, d, 4, &t, rr);
      for (int i = 0; i < 16; ++i)
        EXPECT_EQ(d[i], i % 4 == 3 ? -5.0f : float(i / 4 * 3 + i % 4)) << n;
    }
  }
}

// ---- against the driven cubic kernels ---------------------------------------------------

// The same Lagrange cubic through the cubic table's kernels with weight
// tables from the Lagrange weight generator: f32 results agree to a few
// units in the last place of the row's magnitude, 8-bit results within one.
TEST(LagrangeInterior, AgreesWithTheCubicKernelsInLagrangeMode) {
  Rng rng{9};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int rep = 0; rep < 20; ++rep) {
      const int32_t w = 1 + rng.Below(40), h = 1 + rng.Below(6);
      // The four extra rows and columns leave room for the taps around centres that start at 1. As
      // srcH - 4 equals h, destination row y is centred on source row 1 + y.
      const int32_t srcW = w + 4, srcH = h + 4;
      std::vector<uint8_t> src8(size_t(srcW) * srcH);
      std::vector<float> srcF(src8.size());
      for (size_t i = 0; i < src8.size(); ++i)
        src8[i] = uint8_t(rng.Below(256)), srcF[i] = rng.Unit() * 100.0f;
      std::vector<int32_t> rowOfs(h), colOfs(w);
      // Sized for the largest w and h drawn above, 40 and 6. The weight generator reads the same
      // fractions that the Lagrange kernels take directly.
      alignas(16) float xFrac[40], yFrac[8];
      for (int32_t y = 0; y < h; ++y)
        rowOfs[y] = (1 + y * (srcH - 4) / h) * srcW, yFrac[y] = rng.Unit();
      for (int32_t x = 0; x < w; ++x) colOfs[x] = 1 + x * (srcW - 4) / w, xFrac[x] = rng.Unit();
      std::vector<float> xW(4 * size_t(w)), yW(4 * size_t(h));
      tz_base::ResizeLagrangeWeights(xFrac, w, xW.data());
      tz_base::ResizeLagrangeWeights(yFrac, h, yW.data());
      // The Lagrange kernels use the first four rows as their ring and the cubic kernels the last
      // four. A row of 64 floats holds the widest case, 40 samples.
      alignas(16) static float ring[8][64];
      std::vector<uint8_t> a8(size_t(w) * h), c8(a8.size());
      std::vector<float> aF(a8.size()), cF(a8.size());
      static const ResizeCubicInteriorFn kCubicU8[] = TZ_EACH_BUILD_OF(ResizeCubicInterior_U8_1ch);
      static const ResizeCubicInteriorFn kCubicF32[] =
          TZ_EACH_BUILD_OF(ResizeCubicInterior_F32_1ch);
      const ResizeCubicInteriorFn cubicU8 = kCubicU8[b], cubicF32 = kCubicF32[b];
      Lg<uint8_t>::One(b)(src8.data(), a8.data(), srcW, w, w, h, rowOfs.data(), colOfs.data(),
                          yFrac, xFrac, ring[0], ring[1], ring[2], ring[3]);
      cubicU8(src8.data(), c8.data(), srcW, w, w, h, rowOfs.data(), colOfs.data(), yW.data(),
              xW.data(), ring[4], ring[5], ring[6], ring[7], 0, 0);
      Lg<float>::One(b)(srcF.data(), aF.data(), srcW, w, w, h, rowOfs.data(), colOfs.data(), yFrac,
                        xFrac, ring[0], ring[1], ring[2], ring[3]);
      cubicF32(srcF.data(), cF.data(), srcW, w, w, h, rowOfs.data(), colOfs.data(), yW.data(),
               xW.data(), ring[4], ring[5], ring[6], ring[7], 0, 0);
      for (size_t i = 0; i < a8.size(); ++i) {
        // The two routes round differently, and a tiny difference beside a rounding boundary moves
        // an 8-bit result by one, so equality cannot be asked for here.
        EXPECT_LE(std::abs(int(a8[i]) - int(c8[i])), 1) << tztest::BuildName(b) << " " << i;
        EXPECT_NEAR(aF[i], cF[i], 1e-3f) << tztest::BuildName(b) << " " << i;
      }
    }
  }
}

}  // namespace
