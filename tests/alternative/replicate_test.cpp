// The edge-replicating six-tap kernels (six-tap table slots 16-21) and
// their row passes, every build the processor runs: the row passes against
// a model of their zones (the folded weights and each zone's order, fused
// where the AVX2 build fuses) with the interior run left to the six-tap
// interior pass; the kernels against a direct two-dimensional sum over
// clamped taps, with only the readable rows and pixels in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "alt_test_support.h"
#include "resize/alternative/plain/plain.h"
#include "resize/alternative/replicate.h"
#include "resize/front/resize_tables.h"
#include "resize/lanczos/lanczos.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

namespace {

using alttest::Fenced;
using alttest::Rng;
using tztest::BuildSupported;
using tztest::kAvx;
using tztest::kAvx2;

// The build index b used throughout the file runs from 0 to kBuilds - 1 and picks an entry in
// kTables and in the per-build arrays inside Rp, so their order has to agree with the build
// constants such as kAvx2.
constexpr int kBuilds = tz::kBuildCount;
// Computes a * b + c through the shared helper, so the models below can be compared bit for bit
// with fused code; a separate multiply and add would round twice.
float F(float a, float b, float c) { return tztest::Fma(a, b, c); }

// The number is the distance of the centre pixel from its end of the row: L1 has one pixel to its
// left, L0 none, R1 is the last pixel, R2 and R3 the two before it. Weights go to pixels centre -
// 2 to centre + 3, which is why three zones are needed on the right and at most two on the left.
enum class Zone { L0, L1, R3, R2, R1 };

// Gives one edge column, where p(j) is the sample j pixels from the centre. Taps past the end land
// on the end pixel: in R2, offsets 2 and 3 both become p(1), so p(1) carries w[3] + w[4] + w[5].
// leftNone alters just the order of the additions in R3 and R2, not the taps, but the order
// matters because results are compared by their bits.
template <class P>
float EdgeModel(int b, Zone z, bool leftNone, P p, const float* w) {
  // The fused forms group differently from the ones below. L1 and R3 do not add the two folded
  // weights first: the end pixel is multiplied by each in a separate half, and the halves are
  // added last. L0, R2 and R1 do sum the weights before one fused step.
  if (b == kAvx2) {
    switch (z) {
      case Zone::L0:
        return F((w[0] + w[1]) + w[2], p(0), F(p(3), w[5], F(p(1), w[3], p(2) * w[4])));
      case Zone::L1:
        return F(p(-1), w[0], F(p(1), w[3], p(2) * w[4])) +
               F(p(-1), w[1], F(p(0), w[2], p(3) * w[5]));
      case Zone::R3:
        return leftNone ? F(p(2), w[4], F(p(-2), w[0], p(-1) * w[1])) +
                              F(p(2), w[5], F(p(1), w[3], p(0) * w[2]))
                        : F(p(2), w[4], F(p(-1), w[1], p(0) * w[2])) +
                              F(p(2), w[5], F(p(-2), w[0], p(1) * w[3]));
      case Zone::R2:
        return leftNone
                   ? F((w[3] + w[4]) + w[5], p(1), F(p(-1), w[1], F(p(0), w[2], p(-2) * w[0])))
                   : F((w[3] + w[4]) + w[5], p(1), F(p(0), w[2], F(p(-2), w[0], p(-1) * w[1])));
      case Zone::R1:
        return F(((w[2] + w[3]) + w[4]) + w[5], p(0), F(p(-2), w[0], p(-1) * w[1]));
    }
  }
  // For the other builds, the folded weights are added first, multiplied once by the end pixel,
  // and added to the sum of the remaining taps. Regrouping any of these can change the last bit
  // and fail the comparison.
  switch (z) {
    case Zone::L0:
      return ((w[0] + w[1]) + w[2]) * p(0) + ((p(1) * w[3] + p(2) * w[4]) + p(3) * w[5]);
    case Zone::L1:
      return (w[0] + w[1]) * p(-1) + (((p(0) * w[2] + p(1) * w[3]) + p(2) * w[4]) + p(3) * w[5]);
    case Zone::R3:
      return (w[4] + w[5]) * p(2) +
             (leftNone ? ((p(1) * w[3] + p(-2) * w[0]) + p(-1) * w[1]) + p(0) * w[2]
                       : ((p(-2) * w[0] + p(-1) * w[1]) + p(0) * w[2]) + p(1) * w[3]);
    case Zone::R2:
      return ((w[3] + w[4]) + w[5]) * p(1) + (leftNone
                                                  ? (p(0) * w[2] + p(-2) * w[0]) + p(-1) * w[1]
                                                  : (p(-2) * w[0] + p(-1) * w[1]) + p(0) * w[2]);
    case Zone::R1:
      return (((w[2] + w[3]) + w[4]) + w[5]) * p(0) + (p(-2) * w[0] + p(-1) * w[1]);
  }
  // The switch above returns for each Zone value, so this line merely gives the function a result
  // on the formal path past it.
  return 0;
}

// ---- the routines by name --------------------------------------------------------------------

template <class T>
struct Rp;
// Specialises Rp for one sample type, so that the templated tests can reach routines whose type
// and channel count are part of their names. The arrays take their pointer type from the tz_base
// routine and are indexed by build. Only the three-channel passes take ps, as their pixels may be
// 3 or 4 samples apart. A channel count n other than 1, 3 or 4 calls nothing and leaves out as it
// was.
#define TZ_RP(T, Tn, code)                                                                        \
  template <>                                                                                     \
  struct Rp<T> {                                                                                  \
    static constexpr int kCode = code;                                                            \
    static void Row(int b, int n, const T* s, int32_t ps, const int32_t* c, const float* xW,      \
                    float* out, int32_t w, int32_t la, int32_t rb) {                              \
      static const decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_1ch) k1[] =            \
          TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_1ch);                             \
      static const decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_3ch) k3[] =            \
          TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_3ch);                             \
      static const decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_4ch) k4[] =            \
          TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_4ch);                             \
      if (n == 1) k1[b](s, c, xW, out, w, la, rb);                                                \
      if (n == 3) k3[b](s, ps, c, xW, out, w, la, rb);                                            \
      if (n == 4) k4[b](s, c, xW, out, w, la, rb);                                                \
    }                                                                                             \
    /* The six-tap interior pass of the build, as the row pass hands it a run. */                 \
    static void Interior(int b, int n, const T* s, int32_t ps, const int32_t* c, const float* xW, \
                         float* out, int32_t m) {                                                 \
      static const decltype(&tz_base::ResizeLanczosRowPass_##Tn##_1ch) k1[] =                     \
          TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_1ch);                                      \
      static const decltype(&tz_base::ResizeLanczosRowPass_##Tn##_3ch) k3[] =                     \
          TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_3ch);                                      \
      static const decltype(&tz_base::ResizeLanczosRowPass_##Tn##_4ch) k4[] =                     \
          TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_4ch);                                      \
      if (n == 1) k1[b](s, c, xW, out, m);                                                        \
      if (n == 3) k3[b](s, ps, c, xW, out, m);                                                    \
      if (n == 4) k4[b](s, c, xW, out, m);                                                        \
    }                                                                                             \
    static void PlainRow(int n, const T* s, int32_t ps, const int32_t* c, const float* xW,        \
                         float* out, int32_t w, int32_t la, int32_t rb) {                         \
      if (n == 1)                                                                                 \
        tz_base::ResizeLanczosReplicatePlainRowPass_##Tn##_1ch(s, c, xW, out, w, la, rb);         \
      if (n == 3)                                                                                 \
        tz_base::ResizeLanczosReplicatePlainRowPass_##Tn##_3ch(s, ps, c, xW, out, w, la, rb);     \
      if (n == 4)                                                                                 \
        tz_base::ResizeLanczosReplicatePlainRowPass_##Tn##_4ch(s, c, xW, out, w, la, rb);         \
    }                                                                                             \
    static ResizeLanczosReplicate1Fn One(int b) {                                                 \
      static const ResizeLanczosReplicate1Fn k[] =                                                \
          TZ_EACH_BUILD_OF(ResizeLanczosReplicate_##Tn##_1ch);                                    \
      return k[b];                                                                                \
    }                                                                                             \
    static ResizeLanczosReplicate3or4Fn Many(int b) {                                             \
      static const ResizeLanczosReplicate3or4Fn k[] =                                             \
          TZ_EACH_BUILD_OF(ResizeLanczosReplicate_##Tn##_3or4ch);                                 \
      return k[b];                                                                                \
    }                                                                                             \
  };
// The third argument becomes kCode, the index into the replicate1 and replicate3or4 arrays of a
// kernel table; a wrong code would run a kernel for another sample type on these buffers.
TZ_RP(uint8_t, U8, 0)
TZ_RP(uint16_t, U16, 1)
TZ_RP(float, F32, 2)
#undef TZ_RP

const ResizeLanczosKernels* const kTables[kBuilds] = {
    &tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable, &tz_sse41::ResizeLanczosTable,
    &tz_avx::ResizeLanczosTable, &tz_avx2::ResizeLanczosTable};

// Integer samples cover the whole range of the type: the modulus is formed in 32 bits, giving 256
// or 65536 where T itself would wrap to 0. Float samples may be negative or fractional; a unit
// value of 0.1 gives -50.
template <class T>
T Sample(Rng& r) {
  if constexpr (std::is_same_v<T, float>)
    return r.Unit() * 500.0f - 100.0f;
  else
    return T(r.Next() % (uint32_t(std::numeric_limits<T>::max()) + 1));
}
// Six weights near a Lanczos lobe shape, summing to about 1.
void Weights(Rng& r, float* w) {
  // The base values add up to 1. Every weight then gets its own random offset, so swapped taps or
  // a weight taken from the neighbouring column show up in the sum.
  const float base[6] = {-0.02f, -0.1f, 0.6f, 0.6f, -0.1f, 0.02f};
  for (int k = 0; k < 6; ++k) w[k] = base[k] + (r.Unit() - 0.5f) * 0.1f;
}
// Turns a leftAvail argument into the number of pixels that may be read left of pixel 0. Values
// other than 0 and 1 count as 2, which is what the inputs 7 and -1 exercise.
int LeftOf(int32_t la) { return la == 0 ? 0 : la == 1 ? 1 : 2; }

// The model of one row pass: the zone walk, edge columns by the formulas,
// the interior run by the build's six-tap interior pass.
template <class T>
void RowModel(int b, int n, const T* s, int32_t S, const int32_t* c, const float* xW, float* out,
              int32_t w, int32_t la, int32_t R, bool plain = false) {
  // One cursor is shared by all the zones and the interior scan. Each stage takes columns from
  // where the last one stopped, so the stages must run from left to right and c must not decrease.
  int32_t x = 0;
  // Consumes the run of columns centred on this pixel, which may be empty when the centre is
  // skipped or long when it repeats. The offsets in c are in samples, hence the comparison with
  // centre * S.
  auto zone = [&](Zone z, int32_t centre) {
    for (; x < w && c[x] == centre * S; ++x)
      for (int k = 0; k < n; ++k) {
        // q is sample k of the centre pixel, and the lambda steps by S, so neighbours come from
        // the same channel.
        const T* q = s + centre * S + k;
        out[n * x + k] = EdgeModel(
            b, z, la == 0, [&](int j) { return float(q[j * S]); }, xW + 6 * x);
      }
  };
  // With nothing to the left, pixels 0 and 1 both lack taps. With one pixel available, pixel 0 is
  // already the L1 case, and with two no left zone is needed.
  if (la == 0) zone(Zone::L0, 0), zone(Zone::L1, 1);
  if (la == 1) zone(Zone::L1, 0);
  // The interior ends before pixel R - 3, the first whose last tap would fall on pixel R. With la
  // 0 and R 5, the left zones take centres 0 and 1 and the right zones 2, 3 and 4, leaving no
  // interior; a smaller R would make the two sides overlap.
  const int32_t x0 = x;
  while (x < w && c[x] < (R - 3) * S) ++x;
  if (x > x0 && plain) {
    // The plain passes sum interior columns from the leftmost tap on.
    for (int32_t i = x0; i < x; ++i)
      for (int k = 0; k < n; ++k) {
        const T* q = s + c[i] + k;
        const float* v = xW + 6 * i;
        // Starting from the first product instead of from zero, and adding strictly left to right,
        // fixes the rounding that the plain pass must reproduce.
        float acc = float(q[-2 * S]) * v[0];
        for (int j = 1; j < 6; ++j) acc = acc + float(q[(j - 2) * S]) * v[j];
        out[n * i + k] = acc;
      }
  } else if (x > x0) {
    // For single-channel floats on these two builds the expected interior is written out here
    // instead of being taken from Interior. The AVX2 form adds two fused halves, taps 1, 2, 4 and
    // taps 0, 3, 5; the AVX form adds all six in order without fusing.
    if (std::is_same_v<T, float> && n == 1 && (b == kAvx || b == kAvx2)) {
      for (int32_t i = x0; i < x; ++i) {
        // The enclosing test is an ordinary if, so this branch is also compiled for the integer
        // types. The cast lets it compile there, while it runs only when T is float.
        const float* q = reinterpret_cast<const float*>(s) + c[i];
        const float* v = xW + 6 * i;
        out[i] =
            b == kAvx2
                ? F(v[1], q[-1], F(v[2], q[0], v[4] * q[2])) +
                      F(v[0], q[-2], F(v[3], q[1], v[5] * q[3]))
                : ((((v[0] * q[-2] + v[1] * q[-1]) + v[2] * q[0]) + v[3] * q[1]) + v[4] * q[2]) +
                      v[5] * q[3];
      }
    } else {
      // The run starts at column x0, so offsets, weights and output all move forward by x0
      // columns. s stays put because the offsets are counted from it.
      Rp<T>::Interior(b, n, s, S, c + x0, xW + 6 * x0, out + n * x0, x - x0);
    }
  }
  // The right zones follow in order of rising centre, continuing at the cursor the interior left
  // behind.
  zone(Zone::R3, R - 3);
  zone(Zone::R2, R - 2);
  zone(Zone::R1, R - 1);
}

// Centres for a row: non-decreasing from 0 to R - 1, repeats (enlarging)
// and skips (reducing) mixed.
std::vector<int32_t> Centres(Rng& r, int32_t w, int32_t R) {
  // Each step moves v on by 0, 1 or 2 pixels. v itself may run past the row, but the stored centre
  // is held at R - 1, so the tail then repeats the last pixel.
  std::vector<int32_t> c(w);
  int32_t v = r.Below(2) ? 0 : r.Below(3);
  for (int32_t x = 0; x < w; ++x) {
    c[x] = v < R - 1 ? v : R - 1;
    v += r.Below(3) == 0 ? 0 : 1 + (r.Below(4) == 0 ? 1 : 0);
  }
  // Sometimes forces the last column onto the last pixel, so that R1 is reached even when the walk
  // stops short. The order is kept, since no centre exceeds R - 1.
  if (w > 4 && r.Below(2)) c[w - 1] = R - 1;
  return c;
}

// Compares bits, not values, so 0 and -0 count as different. The test for n == 0 comes first
// because an empty vector may hand over a null pointer, which memcmp must not get even for a
// length of zero.
bool SameBits(const void* a, const void* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

// Checks each width from 0 to 40 for every pixel layout and leftAvail value, and wants exact
// equality with RowModel. The generator is seeded once per call and runs on across builds, so
// skipping an unsupported build changes the inputs of the later ones.
template <class T>
void RunRowPasses(bool plain = false) {
  Rng rng{17};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b) || (plain && b != tztest::kBase)) continue;
    for (auto [n, S] : {std::pair{1, 1}, {3, 3}, {3, 4}, {4, 4}})
      for (int32_t la : {0, 1, 2, 7, -1})
        for (int32_t w = 0; w <= 40; ++w) {
          // The right bound is at least 5 - L, the smallest that keeps left and right zones apart:
          // 5 with no pixel to the left, 4 with one, 3 with two.
          const int32_t L = LeftOf(la);
          const int32_t R = 5 - L + rng.Below(w / 2 + 4);
          // Only pixels -L .. R - 1 are in memory, the last right before
          // the guard page (three samples of it at stride 3).
          Fenced<T> row(size_t(L + R) * S, false);
          for (size_t i = 0; i < row.size(); ++i) row[i] = Sample<T>(rng);
          const T* s = row.data() + L * S;
          std::vector<int32_t> centres = Centres(rng, w, R);
          Fenced<int32_t> colOfs(w);
          for (int32_t x = 0; x < w; ++x) colOfs[x] = centres[x] * S;
          Fenced<float> xW(6 * size_t(w) + 2);  // 8-byte steps from a 16-byte start
          for (int32_t x = 0; x < w; ++x) Weights(rng, xW.data() + 6 * x);
          Fenced<float> out(size_t(w) * n);
          // The model starts from the output buffer's own initial contents, so a column written by
          // only one of the two sides stands out instead of being compared with unrelated values.
          std::vector<float> model(out.data(), out.data() + out.size());
          RowModel<T>(b, n, s, S, colOfs.data(), xW.data(), model.data(), w, la, R, plain);
          if (plain)
            Rp<T>::PlainRow(n, s, S, colOfs.data(), xW.data(), out.data(), w, la, R);
          else
            Rp<T>::Row(b, n, s, S, colOfs.data(), xW.data(), out.data(), w, la, R);
          // The length is in bytes, four for each float.
          EXPECT_TRUE(SameBits(out.data(), model.data(), model.size() * 4))
              << tztest::BuildName(b) << " n " << n << " S " << S << " la " << la << " R " << R
              << " w " << w;
          EXPECT_TRUE(row.Intact() && colOfs.Intact() && xW.Intact() && out.Intact());
        }
  }
}
TEST(ReplicateRowPasses, U8FoldEdgesAndHandTheInteriorOn) { RunRowPasses<uint8_t>(); }
TEST(ReplicateRowPasses, U16FoldEdgesAndHandTheInteriorOn) { RunRowPasses<uint16_t>(); }
TEST(ReplicateRowPasses, F32FoldEdgesAndHandTheInteriorOn) { RunRowPasses<float>(); }
TEST(ReplicatePlainRowPasses, FoldEdgesAndSumTheInteriorPlainly) {
  RunRowPasses<uint8_t>(true);
  RunRowPasses<uint16_t>(true);
  RunRowPasses<float>(true);
}

// rightBound 5, leftAvail 0, centres 0..4: every zone once; the centre
// weight alone reproduces each centre pixel in every zone.
TEST(ReplicateRowPasses, CentreWeightReproducesEveryZone) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    Fenced<uint8_t> row(5, false);
    for (int i = 0; i < 5; ++i) row[i] = uint8_t(10 + 7 * i);
    const int32_t c[5] = {0, 1, 2, 3, 4};
    // Five columns need 30 weights; the two spare floats match the extra two that the other tests
    // allocate behind xW.
    alignas(16) float w[32] = {};
    // Weight 2 belongs to the centre pixel. In L0 and R1 it is part of the folded sum, 0 + 0 + 1,
    // and elsewhere it stands alone, so each output is exactly its source pixel and plain equality
    // is enough.
    for (int x = 0; x < 5; ++x) w[6 * x + 2] = 1.0f;
    float out[5];
    Rp<uint8_t>::Row(b, 1, row.data(), 1, c, w, out, 5, 0, 5);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out[x], float(row[x])) << tztest::BuildName(b);
  }
}

// ---- kernels ---------------------------------------------------------------------------------

template <class T>
double Clamp(double v) {
  // Float results are not limited. For integers the expected value is held to the type's range but
  // not rounded; the tolerance in RunKernel absorbs the difference.
  if constexpr (std::is_same_v<T, float>) return v;
  const double hi = std::numeric_limits<T>::max();
  return v < 0 ? 0 : v > hi ? hi : v;
}

// One kernel call before its buffers are built. la and ta hold the raw arguments, including values
// that merely stand for "two or more"; sign gives the direction of the source rows. ps 4 with ch 3
// is the layout whose fourth sample must stay untouched.
struct KernelCase {
  int32_t ps, ch, w, h, la, ta, R, B, sign;
  bool stepOne, clampPriming;
  uint32_t seed;
  bool plain;
};

// Builds a source holding just the readable rows and pixels, runs one kernel, then checks the
// result against a double-precision sum and the rest of the destination against a snapshot. All
// random choices come from k.seed, so a case can be repeated from its KernelCase alone.
template <class T>
void RunKernel(int b, const KernelCase& k) {
  Rng rng{k.seed};
  const bool one = k.ch == 1;
  const int32_t S = one ? 1 : k.ps, n = one ? 1 : k.ch;
  // Rows above follow the same rule as pixels to the left: 0 and 1 are taken literally, and
  // anything else, such as 5, means two.
  const int32_t L = LeftOf(k.la), t = k.ta == 0 ? 0 : k.ta == 1 ? 1 : 2;
  // Base rows: r0 as the caller may choose it (or, for the priming fault,
  // anywhere up to B - 1), then moving on.
  int32_t r0;
  // With one or two source rows, B - 3 is negative and leaves no range to draw from. Otherwise the
  // usual limit of B - 3 ensures that the two rows below r0 exist; clampPriming raises it to B -
  // 1, so they may not.
  if (k.B <= 2)
    r0 = 0;
  else
    r0 = rng.Below((k.clampPriming ? k.B - 1 : k.B - 3) + 1);
  // The t rows above r0 exist (with negative numbers when r0 < t).
  const int32_t hRows = k.h > 0 ? k.h : 1;
  // At least one base row is made even when h is 0 or -1, so the offset and weight arrays are
  // never empty.
  std::vector<int32_t> base(hRows);
  int32_t r = r0;
  for (int32_t y = 0; y < hRows; ++y) {
    // Step-one cases advance by at most one row. The others mix small moves with occasional larger
    // jumps, so a ring may keep some of its rows or have to replace all six.
    if (y > 0) r += k.stepOne ? rng.Below(2) : (rng.Below(3) == 0 ? rng.Below(8) : rng.Below(2));
    r = r > k.B - 1 ? k.B - 1 : r;
    base[y] = r;
  }
  // Only rows r0 - t .. B - 1 of pixels -L .. R - 1 are in memory.
  const int32_t firstRow = r0 - t, rows = k.B - firstRow;
  const int32_t rowLen = (L + k.R) * S;
  const int32_t absStep = rowLen + rng.Below(3);
  // The last row has no padding behind it, so the buffer ends exactly at the last readable sample
  // and a read beyond it leaves the allocation.
  Fenced<T> srcBuf(size_t(rows - 1) * absStep + rowLen, false);
  for (size_t i = 0; i < srcBuf.size(); ++i) srcBuf[i] = Sample<T>(rng);
  // Row j sits at srcBuf + (j - firstRow) x absStep top-down, or from the
  // end for a bottom-up source; src is row 0, pixel 0.
  const int32_t srcStep = k.sign * absStep;
  // Places row 0 so that the lowest address used is the start of the buffer. With firstRow -1, B 4
  // and absStep 10, top-down gives 10, putting row -1 at 0; bottom-up gives 30, putting row 3 at 0
  // and row -1 at 40.
  const ptrdiff_t row0 = k.sign > 0 ? -ptrdiff_t(firstRow) * absStep : ptrdiff_t(k.B - 1) * absStep;
  const T* src = srcBuf.data() + row0 + L * S;  // may point outside; only readable rows are read
  auto at = [&](int32_t row, int32_t px, int32_t smp) {
    return double(src[ptrdiff_t(row) * srcStep + ptrdiff_t(px) * S + smp]);
  };

  const int32_t dstLen = k.w * (one ? 1 : k.ps);
  const int32_t dstStep = dstLen + rng.Below(3);
  Fenced<T> dst(size_t(hRows - 1) * dstStep + dstLen, false);
  for (size_t i = 0; i < dst.size(); ++i) dst[i] = Sample<T>(rng);
  // The destination is filled with random samples and copied before the call, so that stray writes
  // can be told from samples that were left alone.
  std::vector<T> before(dst.data(), dst.data() + dst.size());

  std::vector<int32_t> centres = Centres(rng, k.w, k.R);
  Fenced<int32_t> rowOfs(hRows), colOfs(k.w);
  // For a bottom-up source srcStep is negative, and so are the offsets of rows above 0.
  for (int32_t y = 0; y < hRows; ++y) rowOfs[y] = base[y] * srcStep;
  for (int32_t x = 0; x < k.w; ++x) colOfs[x] = centres[x] * S;
  Fenced<float> yW(6 * size_t(hRows)), xW(6 * size_t(k.w) + 2);
  for (int32_t y = 0; y < hRows; ++y) Weights(rng, yW.data() + 6 * y);
  for (int32_t x = 0; x < k.w; ++x) Weights(rng, xW.data() + 6 * x);
  std::vector<Fenced<float>*> ring;
  // A ring row holds w * n floats without gaps: three per pixel for three channels, even where the
  // source and destination use four samples per pixel.
  for (int i = 0; i < 6; ++i) ring.push_back(new Fenced<float>(size_t(k.w) * n));
  float* rp[6];
  for (int i = 0; i < 6; ++i) rp[i] = ring[size_t(i)]->data();

  const ResizeLanczosKernels* table = k.plain ? &tz_base::ResizeLanczosPlainTable : kTables[b];
  // Odd seeds call the kernel by name and even seeds go through the table, so both routes are
  // tested and a wrong table entry is noticed. Plain cases go through the table whatever the seed.
  if (one)
    (k.seed % 2 && !k.plain ? Rp<T>::One(b) : table->replicate1[Rp<T>::kCode])(
        src, dst.data(), srcStep, dstStep, k.w, k.h, rowOfs.data(), colOfs.data(), yW.data(),
        xW.data(), rp[0], rp[1], rp[2], rp[3], rp[4], rp[5], k.la, k.ta, k.R, k.B, k.stepOne);
  else
    (k.seed % 2 && !k.plain ? Rp<T>::Many(b) : table->replicate3or4[Rp<T>::kCode])(
        src, dst.data(), srcStep, dstStep, k.w, k.h, rowOfs.data(), colOfs.data(), yW.data(),
        xW.data(), rp[0], rp[1], rp[2], rp[3], rp[4], rp[5], k.la, k.ta, k.R, k.B, k.stepOne, k.ps,
        k.ch);

  const std::string what =
      tztest::BuildName(b) + " ps" + std::to_string(k.ps) + " ch" + std::to_string(k.ch) + " w" +
      std::to_string(k.w) + " h" + std::to_string(k.h) + " la" + std::to_string(k.la) + " ta" +
      std::to_string(k.ta) + " R" + std::to_string(k.R) + " B" + std::to_string(k.B) + " r0 " +
      std::to_string(r0) + " step" + std::to_string(srcStep);
  // The direct sum over clamped taps.
  for (int32_t y = 0; y < k.h; ++y)
    for (int32_t x = 0; x < k.w; ++x)
      for (int32_t smp = 0; smp < n; ++smp) {
        double v = 0;
        for (int i = 0; i < 6; ++i) {
          int32_t row = base[y] - 2 + i;
          // The top limit is r0 - t, not row 0, because nothing above it is in memory. With r0 4,
          // t 1 and B 6, the first destination row wants rows 2 to 7 and gets 3, 3, 4, 5, 5, 5.
          row = row < r0 - t ? r0 - t : row > k.B - 1 ? k.B - 1 : row;
          double h = 0;
          for (int j = 0; j < 6; ++j) {
            int32_t px = centres[x] - 2 + j;
            // The same clamping across the row: with R 5 and centre 3, taps 1 to 6 become 1, 2, 3,
            // 4, 4, 4. This is the plain definition that the folded weights have to agree with.
            px = px < -L ? -L : px > k.R - 1 ? k.R - 1 : px;
            h += xW[6 * x + j] * at(row, px, smp);
          }
          v += yW[6 * y + i] * h;
        }
        const double got = dst[size_t(y) * dstStep + size_t(x) * (one ? 1 : k.ps) + smp];
        // One unit for integers covers rounding to a whole sample along with float error. For
        // floats the allowance grows with the value: about 0.2 at 200.
        const double tol = std::is_same_v<T, float> ? 1e-3 * (1 + std::fabs(v)) : 1.0;
        ASSERT_LE(std::fabs(got - Clamp<T>(v)), tol) << what << " x " << x << " y " << y;
      }
  // Nothing else of the destination changed (the fourth samples included).
  for (size_t i = 0; i < dst.size(); ++i) {
    const size_t y = i / size_t(dstStep), in = i % size_t(dstStep);
    // Marks the samples the kernel may write: those inside the row width, less each fourth one
    // when three channels sit in four-sample pixels. Sample 7 of such a row has 7 % 4 == 3 and
    // must keep its old value, as must the padding between rows.
    const bool written = k.h > 0 && in < size_t(dstLen) && (one || k.ps == k.ch || in % 4 != 3);
    // Without destination rows the buffer still holds one row, and all of it must be unchanged.
    if (!written || y >= size_t(k.h > 0 ? k.h : 0)) {
      ASSERT_EQ(dst[i], before[i]) << what << " at " << i;
    }
  }
  for (Fenced<float>* f : ring) {
    EXPECT_TRUE(f->Intact()) << what;
    delete f;
  }
  EXPECT_TRUE(srcBuf.Intact() && dst.Intact() && rowOfs.Intact() && colOfs.Intact() &&
              yW.Intact() && xW.Intact())
      << what;
}

// Draws the shape of each case from one generator and gives the case its own seed for the
// contents. As seed goes up by one per repetition, the 24 repetitions alternate between the two
// call routes for each layout and direction.
template <class T>
void RunKernels(bool clampPriming, bool plain = false) {
  Rng rng{99};
  uint32_t seed = 1;
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b) || (plain && b != tztest::kBase)) continue;
    for (auto [ps, ch] : {std::pair{1, 1}, {3, 3}, {4, 3}, {4, 4}})
      for (int32_t sign : {1, -1})
        for (int rep = 0; rep < 24; ++rep, ++seed) {
          KernelCase k{};
          k.ps = ps, k.ch = ch, k.sign = sign, k.seed = seed, k.clampPriming = clampPriming,
          k.plain = plain;
          k.w = 1 + rng.Below(40);
          // The first two repetitions use heights -1 and 0, for which no destination sample may
          // change; the others use at least one row.
          k.h = rep < 2 ? rep - 1 : 1 + rng.Below(6);
          const int32_t las[] = {0, 1, 2, -1};
          k.la = las[rng.Below(4)];
          const int32_t tas[] = {0, 1, 2, 5};
          k.ta = tas[rng.Below(4)];
          // Keeps the same lower bound as the row pass tests, so the left and right zones cannot
          // overlap.
          k.R = 5 - LeftOf(k.la) + rng.Below(k.w + 3);
          k.B = 1 + rng.Below(12);
          k.stepOne = rng.Below(2) != 0;
          RunKernel<T>(b, k);
          // Stops at the first failing case, which keeps the log down to one description.
          if (::testing::Test::HasFailure()) return;
        }
  }
}

TEST(ReplicateKernels, U8MatchTheClampedSum) { RunKernels<uint8_t>(false); }
TEST(ReplicateKernels, U16MatchTheClampedSum) { RunKernels<uint16_t>(false); }
TEST(ReplicateKernels, F32MatchTheClampedSum) { RunKernels<float>(false); }
// A first base row near the bottom: the priming's rows b(0) + 1 and
// b(0) + 2 are clamped to the last source row, never read past it.
TEST(ReplicateKernels, PrimingClampsRowsToTheLastSourceRow) {
  RunKernels<uint8_t>(true);
  RunKernels<float>(true);
}

TEST(ReplicatePlainKernels, MatchTheClampedSum) {
  // The wider choice of first base row includes the usual one, so the uint8_t and float runs cover
  // both ordinary and clamped first fills.
  RunKernels<uint8_t>(true, true);
  RunKernels<uint16_t>(false, true);
  RunKernels<float>(true, true);
}

}  // namespace
