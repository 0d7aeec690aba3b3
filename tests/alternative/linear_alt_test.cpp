// The second linear interior set (linear table slots 0-7) and its passes,
// every build the processor runs, against plain models written here: the
// Q14 chains of the 8-bit and 16-bit members, the f32 a + (b - a) x fx rows
// and u x (1 - fy) + l x fy columns (fused where the AVX2 build fuses), and
// the ring refill order row by row. Every buffer sits before a guard page
// with canaries in front.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "alt_test_support.h"
#include "resize/alternative/linear_alt.h"
#include "resize/front/resize_tables.h"
#include "resize/nearest_linear/linear_interior.h"
#include "tz_fma.h"
#include "tz_test_builds.h"

namespace {

using alttest::Fenced;
using alttest::Rng;
using tztest::BuildSupported;
using tztest::kAvx2;

constexpr int kBuilds = tz::kBuildCount;

// ---- the passes of each sample type, by name and build ---------------------------

// kind: 1, 3 or 4 samples per pixel for row passes; column passes are
// contiguous (count in samples) or three-of-four (count in pixels).
template <class T>
struct Alt;

#define TZ_ALT_Q14(T, Tn, RingT, XWT, YWT, code)                                          \
  template <>                                                                             \
  struct Alt<T> {                                                                         \
    using R = RingT;                                                                      \
    using XW = XWT;                                                                       \
    using YW = YWT;                                                                       \
    static constexpr int kCode = code;                                                    \
    static constexpr int kXwPerColumn = 2;                                                \
    static void Row(int b, int kind, const T* s, int32_t w, int32_t ps, const int32_t* c, \
                    const XW* x, R* r) {                                                  \
      static const decltype(&tz_base::ResizeLinearAltRowPass_##Tn##_1ch) k1[] =           \
          TZ_EACH_BUILD_OF(ResizeLinearAltRowPass_##Tn##_1ch);                            \
      static const decltype(&tz_base::ResizeLinearAltRowPass_##Tn##_3ch) k3[] =           \
          TZ_EACH_BUILD_OF(ResizeLinearAltRowPass_##Tn##_3ch);                            \
      static const decltype(&tz_base::ResizeLinearAltRowPass_##Tn##_4ch) k4[] =           \
          TZ_EACH_BUILD_OF(ResizeLinearAltRowPass_##Tn##_4ch);                            \
      if (kind == 1) k1[b](s, static_cast<uint32_t>(w), c, x, r);                         \
      if (kind == 3) k3[b](s, w, ps, c, x, r);                                            \
      if (kind == 4) k4[b](s, static_cast<uint32_t>(w), c, x, r);                         \
    }                                                                                     \
    static void Col(int b, bool threeOfFour, T* d, int32_t n, const YW* wy, const R* u,   \
                    const R* l) {                                                         \
      static const decltype(&tz_base::ResizeLinearAltColumnPass_##Tn) kc[] =              \
          TZ_EACH_BUILD_OF(ResizeLinearAltColumnPass_##Tn);                               \
      static const decltype(&tz_base::ResizeLinearAltColumnPass_##Tn##_3of4ch) k34[] =    \
          TZ_EACH_BUILD_OF(ResizeLinearAltColumnPass_##Tn##_3of4ch);                      \
      /* the entry widened by its own signedness */                                       \
      const int32_t v = *wy;                                                              \
      if (threeOfFour)                                                                    \
        k34[b](d, static_cast<uint32_t>(n), v, u, l);                                     \
      else                                                                                \
        kc[b](d, static_cast<uint32_t>(n), v, u, l);                                      \
    }                                                                                     \
    static ResizeLinearInteriorFn One(int b) {                                            \
      static const ResizeLinearInteriorFn k[] =                                           \
          TZ_EACH_BUILD_OF(ResizeLinearAltInterior_##Tn##_1ch);                           \
      return k[b];                                                                        \
    }                                                                                     \
    static ResizeLinearInteriorFn Many(int b) {                                           \
      static const ResizeLinearInteriorFn k[] =                                           \
          TZ_EACH_BUILD_OF(ResizeLinearAltInterior_##Tn##_3or4ch);                        \
      return k[b];                                                                        \
    }                                                                                     \
  };
TZ_ALT_Q14(uint8_t, U8, int16_t, int16_t, uint16_t, 0)
TZ_ALT_Q14(uint16_t, U16, uint16_t, uint16_t, uint16_t, 1)
TZ_ALT_Q14(int16_t, S16, int16_t, int16_t, int16_t, 3)
#undef TZ_ALT_Q14

template <>
struct Alt<float> {
  using R = float;
  using XW = float;
  using YW = float;
  static constexpr int kCode = 2;
  static constexpr int kXwPerColumn = 1;
  static void Row(int b, int kind, const float* s, int32_t w, int32_t ps, const int32_t* c,
                  const float* x, float* r) {
    static const decltype(&tz_base::ResizeLinearAltRowPass_F32_1ch) k1[] =
        TZ_EACH_BUILD_OF(ResizeLinearAltRowPass_F32_1ch);
    static const decltype(&tz_base::ResizeLinearRowPass_F32_3ch) k3[] =
        TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_3ch);
    static const decltype(&tz_base::ResizeLinearRowPass_F32_4ch) k4[] =
        TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_4ch);
    if (kind == 1) k1[b](s, static_cast<uint32_t>(w), c, x, r);
    if (kind == 3) k3[b](s, w, ps, c, x, r);
    if (kind == 4) k4[b](s, w, c, x, r);
  }
  static void Col(int b, bool threeOfFour, float* d, int32_t n, const float* wy, const float* u,
                  const float* l) {
    static const decltype(&tz_base::ResizeLinearAltColumnPass_F32) kc[] =
        TZ_EACH_BUILD_OF(ResizeLinearAltColumnPass_F32);
    static const decltype(&tz_base::ResizeLinearAltColumnPass_F32_3of4ch) k34[] =
        TZ_EACH_BUILD_OF(ResizeLinearAltColumnPass_F32_3of4ch);
    if (threeOfFour)
      k34[b](d, n, *wy, u, l);
    else
      kc[b](d, static_cast<uint32_t>(n), wy, u, l);
  }
  static ResizeLinearInteriorFn One(int b) {
    static const ResizeLinearInteriorFn k[] = TZ_EACH_BUILD_OF(ResizeLinearAltInterior_F32_1ch);
    return k[b];
  }
  static ResizeLinearInteriorFn Many(int b) {
    static const ResizeLinearInteriorFn k[] = TZ_EACH_BUILD_OF(ResizeLinearAltInterior_F32_3or4ch);
    return k[b];
  }
};

const ResizeLinearKernels* const kTables[kBuilds] = {
    &tz_base::ResizeLinearTable, &tz_ssse3::ResizeLinearTable, &tz_sse41::ResizeLinearTable,
    &tz_avx::ResizeLinearTable, &tz_avx2::ResizeLinearTable};

// ---- the models ----------------------------------------------------------------------

int64_t FloorDiv(int64_t a, int64_t d) { return a >= 0 ? a / d : -((-a + d - 1) / d); }
template <class T>
T Clamp(int64_t v) {
  const int64_t lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
  return static_cast<T>(v < lo ? lo : v > hi ? hi : v);
}

// One ring value from two taps and a column's weights.
int16_t RowValue(uint8_t a, uint8_t b, const int16_t* w) {
  return Clamp<int16_t>(FloorDiv(int64_t{a} * w[0] + int64_t{b} * w[1] + 128, 256));
}
uint16_t RowValue(uint16_t a, uint16_t b, const uint16_t* w) {
  return static_cast<uint16_t>((uint64_t{a} * w[0] + uint64_t{b} * w[1] + 8192) >> 14);
}
int16_t RowValue(int16_t a, int16_t b, const int16_t* w) {
  return static_cast<int16_t>(FloorDiv(int64_t{a} * w[0] + int64_t{b} * w[1] + 8192, 16384));
}
// f32 one-sample rows: three roundings in every build; the three- and
// four-sample rows of the main set fuse the product and the sum in AVX2.
float RowValueF32(int b, int kind, float a, float c, float w) {
  const float d = c - a;
  if (kind != 1 && b == kAvx2) return tztest::Fma(d, w, a);
  const float t = d * w;
  return a + t;
}

// One destination sample from two ring values and the row's weight entry.
uint8_t ColValue(int16_t u, int16_t l, uint16_t wy) {
  return Clamp<uint8_t>(FloorDiv(int64_t{u} * (16384 - wy) + int64_t{l} * wy + 524288, 1048576));
}
uint16_t ColValue(uint16_t u, uint16_t l, uint16_t wy) {
  return static_cast<uint16_t>((uint64_t{u} * (16384u - wy) + uint64_t{l} * wy + 8192) >> 14);
}
int16_t ColValue(int16_t u, int16_t l, int16_t wy) {
  return static_cast<int16_t>(FloorDiv(int64_t{u} * (16384 - wy) + int64_t{l} * wy + 8192, 16384));
}
float ColValueF32(int b, bool threeOfFour, float u, float l, float fy) {
  const float w0 = 1.0f - fy;
  const float q = l * fy;
  if (threeOfFour && b == kAvx2) return tztest::Fma(u, w0, q);
  const float p = u * w0;
  return p + q;
}

// A row pass: kind samples per pixel written per column, the second tap
// `tap` samples after the first.
template <class T>
void RowModel(int b, int kind, const T* s, int32_t w, int32_t ps, const int32_t* c,
              const typename Alt<T>::XW* x, typename Alt<T>::R* r) {
  int32_t tap = 1;
  if (kind == 3) {
    if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, float>)
      tap = ps;  // these take the stride as it is
    else
      tap = ps == 4 ? 4 : 3;
  }
  if (kind == 4) tap = 4;
  for (int32_t i = 0; i < w; ++i)
    for (int k = 0; k < kind; ++k) {
      const T a = s[c[i] + k], bb = s[c[i] + tap + k];
      if constexpr (std::is_same_v<T, float>)
        r[kind * i + k] = RowValueF32(b, kind, a, bb, x[i]);
      else
        r[kind * i + k] = RowValue(a, bb, x + 2 * i);
    }
}

template <class T>
void ColModel(int b, bool threeOfFour, T* d, int32_t n, const typename Alt<T>::YW* wy,
              const typename Alt<T>::R* u, const typename Alt<T>::R* l) {
  for (int32_t i = 0; i < (threeOfFour ? 3 * n : n); ++i) {
    T& out = threeOfFour ? d[i / 3 * 4 + i % 3] : d[i];
    if constexpr (std::is_same_v<T, float>)
      out = ColValueF32(b, threeOfFour, u[i], l[i], *wy);
    else
      out = ColValue(u[i], l[i], *wy);
  }
}

// ---- inputs --------------------------------------------------------------------------

template <class T>
T Sample(Rng& r) {
  if constexpr (std::is_same_v<T, float>) {
    if (r.Below(8) == 0) return r.Below(2) ? 1e8f : -3e7f;
    return r.Unit() * 2000.0f - 1000.0f;
  } else {
    const int64_t lo = std::numeric_limits<T>::lowest(), hi = std::numeric_limits<T>::max();
    const int32_t pick = r.Below(8);
    if (pick == 0) return static_cast<T>(lo);
    if (pick == 1) return static_cast<T>(hi);
    return static_cast<T>(lo + static_cast<int64_t>(r.Next() % static_cast<uint32_t>(hi - lo + 1)));
  }
}
// A Q14 weight 0 .. 16384, the ends often.
int32_t Q14Weight(Rng& r) {
  const int32_t pick = r.Below(6);
  return pick == 0 ? 0 : pick == 1 ? 16384 : r.Below(16385);
}
template <class T>
void ColumnWeights(Rng& r, typename Alt<T>::XW* x, int32_t w) {
  for (int32_t i = 0; i < w; ++i) {
    if constexpr (std::is_same_v<T, float>) {
      x[i] = r.Below(6) == 0 ? float(r.Below(2)) : r.Unit();
    } else {
      const int32_t q = Q14Weight(r);
      x[2 * i] = static_cast<typename Alt<T>::XW>(16384 - q);
      x[2 * i + 1] = static_cast<typename Alt<T>::XW>(q);
    }
  }
}
template <class T>
typename Alt<T>::YW RowWeight(Rng& r) {
  if constexpr (std::is_same_v<T, float>)
    return r.Below(6) == 0 ? float(r.Below(2)) : r.Unit();
  else
    return static_cast<typename Alt<T>::YW>(Q14Weight(r));
}

template <class T>
bool SameBits(const T* a, const T* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n * sizeof(T)) == 0;
}

// ---- the kernels against the ring model ----------------------------------------

struct Layout {
  int32_t ps, ch;  // ps 1: one sample per pixel (slots 4-7)
};
constexpr Layout kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

struct KernelCase {
  Layout layout;
  int32_t width, height, stepSign;
  bool byName;  // call the kernel by its name, else through its table slot
  uint32_t seed;
};

template <class T>
void RunKernel(int b, const KernelCase& k) {
  using A = Alt<T>;
  using R = typename A::R;
  Rng rng{k.seed};
  const bool one = k.layout.ch == 1;
  const int32_t ps = k.layout.ps, ch = k.layout.ch;
  const int32_t values = one ? 1 : ch;  // ring values per column
  const int kind = one ? 1 : (ch == 3 ? 3 : 4);
  const bool threeOfFour = !one && ps != ch;
  const int32_t w = k.width;

  // The source: nRows rows of srcW pixels, |srcStep| samples apart.
  const int32_t srcW = 2 + rng.Below(w + 4);
  const int32_t rowLen = srcW * ps;
  const int32_t nRows = 8;
  const int32_t absStep = rowLen + rng.Below(3);
  const int32_t srcStep = k.stepSign * absStep;
  const size_t srcSize = k.stepSign == 0 ? size_t(rowLen) : size_t(nRows - 1) * absStep + rowLen;
  Fenced<T> srcBuf(srcSize, false);
  for (size_t i = 0; i < srcSize; ++i) srcBuf[i] = Sample<T>(rng);
  const T* src = srcBuf.data() + (k.stepSign < 0 ? size_t(nRows - 1) * absStep : 0);

  // Destination rows of the interior, in the direction of the source.
  const int32_t hRows = k.height > 0 ? k.height : 1;
  const int32_t dstPix = one ? 1 : ps;
  const int32_t dstLen = w * dstPix;
  const int32_t absDstStep = dstLen + rng.Below(4);
  const int32_t dstStep = k.stepSign < 0 ? -absDstStep : absDstStep;
  const size_t dstSize = size_t(hRows - 1) * absDstStep + dstLen;
  Fenced<T> dstBuf(dstSize, false);
  for (size_t i = 0; i < dstSize; ++i) dstBuf[i] = Sample<T>(rng);
  std::vector<T> expect(dstBuf.data(), dstBuf.data() + dstSize);
  const ptrdiff_t dstOrigin = dstStep < 0 ? ptrdiff_t(hRows - 1) * absDstStep : 0;

  // Tables: source rows in a walk that stays, steps, jumps and turns back.
  Fenced<int32_t> rowOfs(hRows), colOfs(w);
  Fenced<typename A::YW> yW(hRows);
  Fenced<typename A::XW> xW(size_t(w) * A::kXwPerColumn);
  int32_t idx = rng.Below(nRows - 1);
  for (int32_t y = 0; y < hRows; ++y) {
    const int32_t move = rng.Below(8);
    idx += move < 2 ? 0 : move < 5 ? 1 : move < 7 ? 2 + rng.Below(3) : -1;
    idx = idx < 0 ? 0 : idx > nRows - 2 ? nRows - 2 : idx;
    rowOfs[y] = idx * srcStep;
    yW[y] = RowWeight<T>(rng);
  }
  for (int32_t x = 0; x < w; ++x) colOfs[x] = rng.Below(srcW - 1) * ps;
  ColumnWeights<T>(rng, xW.data(), w);

  const size_t ringLen = size_t(w) * values;
  Fenced<R> ringA(ringLen), ringB(ringLen);
  std::vector<R> modelA(ringA.data(), ringA.data() + ringLen), modelB(modelA);

  // The model: the ring refill as stated, row by row; an empty region
  // reads and writes nothing.
  if (k.height > 0) {
    auto row = [&](int64_t ofs, R* into) {
      RowModel<T>(b, kind, src + ofs, w, ps, colOfs.data(), xW.data(), into);
    };
    R* upper = modelA.data();
    R* lower = modelB.data();
    int64_t prev = srcStep > 0 ? int64_t{rowOfs[0]} - 1 : int64_t{rowOfs[0]} + 1;
    row(rowOfs[0], lower);
    for (int32_t y = 0; y < k.height; ++y) {
      const int64_t r = rowOfs[y];
      if (srcStep > 0 ? r > prev : r < prev) {
        std::swap(upper, lower);
        row(r + srcStep, lower);
        if (srcStep > 0 ? r > prev + srcStep : r < prev + srcStep) row(r, upper);
        prev = r;
      }
      T* d = expect.data() + dstOrigin + ptrdiff_t(y) * dstStep;
      ColModel<T>(b, threeOfFour, d, threeOfFour ? w : w * values, yW.data() + y, upper, lower);
    }
  }

  const int32_t slot = LinearSlot(KernelSet::Alternative, static_cast<SampleType>(A::kCode),
                                  one ? KernelLayout::One : KernelLayout::Three);
  const ResizeLinearInteriorFn fn =
      k.byName ? (one ? A::One(b) : A::Many(b)) : kTables[b]->slot[slot];
  ASSERT_NE(fn, nullptr);
  fn(src, dstBuf.data() + dstOrigin, srcStep, dstStep, w, k.height, rowOfs.data(), colOfs.data(),
     yW.data(), xW.data(), ringA.data(), ringB.data(), one ? 0 : ps, one ? 0 : ch);

  const std::string what = tztest::BuildName(b) + " ps" + std::to_string(ps) + " ch" +
                           std::to_string(ch) + " w" + std::to_string(w) + " h" +
                           std::to_string(k.height) + " step" + std::to_string(srcStep) +
                           (k.byName ? " by name" : " by slot");
  EXPECT_TRUE(SameBits(dstBuf.data(), expect.data(), dstSize)) << what;
  EXPECT_TRUE(SameBits(ringA.data(), modelA.data(), ringLen)) << what << " ring A";
  EXPECT_TRUE(SameBits(ringB.data(), modelB.data(), ringLen)) << what << " ring B";
  EXPECT_TRUE(srcBuf.Intact() && dstBuf.Intact() && rowOfs.Intact() && colOfs.Intact() &&
              yW.Intact() && xW.Intact() && ringA.Intact() && ringB.Intact())
      << what << ": a canary changed";
}

std::vector<KernelCase> KernelCases() {
  std::vector<KernelCase> cases;
  uint32_t seed = 1;
  for (const Layout& l : kLayouts)
    for (int32_t sign : {1, 0, -1}) {
      for (int32_t w : {1, 2, 3, 5, 8, 17, 40})
        for (int32_t h = -1; h <= 6; ++h) cases.push_back({l, w, h, sign, (seed & 1) != 0, seed++});
      for (int32_t w = 1; w <= 40; ++w)
        cases.push_back({l, w, 1 + w % 6, sign, (seed & 1) != 0, seed++});
    }
  return cases;
}

template <class T>
void RunAllKernels() {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const KernelCase& k : KernelCases()) {
      RunKernel<T>(b, k);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(LinearAltInterior, U8FollowsTheRingAndQ14Model) { RunAllKernels<uint8_t>(); }
TEST(LinearAltInterior, U16FollowsTheRingAndQ14Model) { RunAllKernels<uint16_t>(); }
TEST(LinearAltInterior, S16FollowsTheRingAndQ14Model) { RunAllKernels<int16_t>(); }
TEST(LinearAltInterior, F32FollowsTheRingAndBlendModel) { RunAllKernels<float>(); }

// Each slot holds its own build's kernel.
TEST(LinearAltInterior, SlotsHoldEachBuildsKernels) {
  for (int b = 0; b < kBuilds; ++b) {
    const ResizeLinearInteriorFn* s = kTables[b]->slot;
    EXPECT_EQ(s[0], Alt<uint8_t>::Many(b));
    EXPECT_EQ(s[1], Alt<uint16_t>::Many(b));
    EXPECT_EQ(s[2], Alt<float>::Many(b));
    EXPECT_EQ(s[3], Alt<int16_t>::Many(b));
    EXPECT_EQ(s[4], Alt<uint8_t>::One(b));
    EXPECT_EQ(s[5], Alt<uint16_t>::One(b));
    EXPECT_EQ(s[6], Alt<float>::One(b));
    EXPECT_EQ(s[7], Alt<int16_t>::One(b));
  }
}

// ---- the passes alone, over every width and both alignments -----------------------

template <class T>
void RunPasses() {
  using A = Alt<T>;
  using R = typename A::R;
  Rng rng{77};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int kind : {1, 3, 4})
      for (int32_t ps : {3, 4})
        for (int32_t w = 0; w <= 40; ++w) {
          if (kind != 3 && ps == 3) continue;
          const int32_t pix = kind == 1 ? 1 : ps;
          const int32_t srcW = 2 + rng.Below(w + 3);
          Fenced<T> src(size_t(srcW) * pix, false);
          for (size_t i = 0; i < src.size(); ++i) src[i] = Sample<T>(rng);
          Fenced<int32_t> colOfs(w);
          for (int32_t x = 0; x < w; ++x) colOfs[x] = rng.Below(srcW - 1) * pix;
          Fenced<typename A::XW> xW(size_t(w) * A::kXwPerColumn);
          ColumnWeights<T>(rng, xW.data(), w);
          Fenced<R> ring(size_t(w) * kind);
          std::vector<R> model(ring.data(), ring.data() + ring.size());
          RowModel<T>(b, kind, src.data(), w, ps, colOfs.data(), xW.data(), model.data());
          A::Row(b, kind, src.data(), w, ps, colOfs.data(), xW.data(), ring.data());
          EXPECT_TRUE(SameBits(ring.data(), model.data(), model.size()))
              << tztest::BuildName(b) << " row pass kind " << kind << " ps " << ps << " w " << w;
          EXPECT_TRUE(src.Intact() && colOfs.Intact() && xW.Intact() && ring.Intact());
        }
    for (bool threeOfFour : {false, true})
      for (int32_t shift : {0, 1})  // a destination on and off a 16-byte boundary
        for (int32_t n = 0; n <= 40; ++n) {
          const size_t ringLen = threeOfFour ? 3 * size_t(n) : size_t(n);
          // The three-of-four passes need no alignment and read nothing
          // past 3 x n ring values (the signed 16-bit one may read one
          // more): their rows end at the guard page. The contiguous ones
          // read aligned rows, one readable value past the end.
          const bool exact = threeOfFour && !std::is_same_v<T, int16_t>;
          const size_t ringRead = exact ? ringLen : ringLen + 1;
          Fenced<R> upper(ringRead, !exact), lower(ringRead, !exact);
          for (size_t i = 0; i < ringRead; ++i) {
            // Ring values as a row pass with Q14 weights leaves them.
            if constexpr (std::is_same_v<T, uint8_t>) {
              upper[i] = static_cast<int16_t>(rng.Below(255 * 64 + 1));
              lower[i] = static_cast<int16_t>(rng.Below(255 * 64 + 1));
            } else {
              upper[i] = Sample<T>(rng);
              lower[i] = Sample<T>(rng);
            }
          }
          const size_t dstLen = shift + (threeOfFour ? 4 * size_t(n) : size_t(n));
          Fenced<T> dst(dstLen);
          for (size_t i = 0; i < dstLen; ++i) dst[i] = Sample<T>(rng);
          std::vector<T> model(dst.data(), dst.data() + dstLen);
          Fenced<typename A::YW> wy(1);
          wy[0] = RowWeight<T>(rng);
          ColModel<T>(b, threeOfFour, model.data() + shift, n, wy.data(), upper.data(),
                      lower.data());
          A::Col(b, threeOfFour, dst.data() + shift, n, wy.data(), upper.data(), lower.data());
          EXPECT_TRUE(SameBits(dst.data(), model.data(), dstLen))
              << tztest::BuildName(b) << " column pass " << (threeOfFour ? "3of4" : "contiguous")
              << " n " << n << " shift " << shift;
          EXPECT_TRUE(dst.Intact() && upper.Intact() && lower.Intact() && wy.Intact());
        }
  }
}

TEST(LinearAltPasses, U8MatchTheModelAtEveryWidth) { RunPasses<uint8_t>(); }
TEST(LinearAltPasses, U16MatchTheModelAtEveryWidth) { RunPasses<uint16_t>(); }
TEST(LinearAltPasses, S16MatchTheModelAtEveryWidth) { RunPasses<int16_t>(); }
TEST(LinearAltPasses, F32MatchTheModelAtEveryWidth) { RunPasses<float>(); }

// The 8-bit and 16-bit signed three-sample row passes take tap pixels four
// samples apart only at pixelStride 4: any other stride steps three, so a
// pass that stepped by the stride itself reads other samples (the source
// holds distinct values around every tap, and the columns end on a step
// of 4, 2 and 1 pixels alike).
template <class T>
void StrideStepsThree(int b) {
  using A = Alt<T>;
  constexpr int32_t kWidth = 7;
  constexpr int32_t kMargin = 16;  // readable samples on either side of the taps
  Rng rng{91};
  Fenced<T> src(size_t(2 * kMargin + 3 * kWidth + 3), false);
  for (size_t i = 0; i < src.size(); ++i) src[i] = Sample<T>(rng);
  Fenced<int32_t> colOfs(kWidth);
  for (int32_t x = 0; x < kWidth; ++x) colOfs[x] = kMargin + 3 * x;
  Fenced<typename A::XW> xW(2 * kWidth);
  for (int32_t x = 0; x < kWidth; ++x) {
    const int32_t w = 1 + rng.Below(16383);  // both taps weigh
    xW[2 * size_t(x)] = static_cast<typename A::XW>(16384 - w);
    xW[2 * size_t(x) + 1] = static_cast<typename A::XW>(w);
  }
  std::vector<typename A::R> want(3 * kWidth);
  for (int32_t x = 0; x < kWidth; ++x)
    for (int k = 0; k < 3; ++k)
      want[size_t(3 * x + k)] =
          RowValue(src[size_t(colOfs[x] + k)], src[size_t(colOfs[x] + 3 + k)], xW.data() + 2 * x);
  // The strides that keep a stride-stepping pass inside the source first.
  for (int32_t ps : {3, 2, 5, 1, 0, -1, 8, std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::max()}) {
    Fenced<typename A::R> ring(3 * kWidth);
    A::Row(b, 3, src.data(), kWidth, ps, colOfs.data(), xW.data(), ring.data());
    EXPECT_TRUE(SameBits(ring.data(), want.data(), want.size()))
        << tztest::BuildName(b) << " pixelStride " << ps;
    EXPECT_TRUE(ring.Intact());
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(LinearAltPasses, ThreeSampleRowsStepThreeUnlessTheStrideIsFour) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    StrideStepsThree<uint8_t>(b);
    StrideStepsThree<int16_t>(b);
  }
}

// Weights outside the Q14 range push the 8-bit ring values and outputs out
// of range: every element saturates alike, the last single one of an odd
// count too.
TEST(LinearAltPasses, U8SaturatesInEveryPosition) {
  Rng rng{5};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t w = 1; w <= 40; ++w) {
      Fenced<uint8_t> src(size_t(w) + 1, false);
      for (int32_t i = 0; i <= w; ++i) src[i] = static_cast<uint8_t>(200 + rng.Below(56));
      Fenced<int32_t> colOfs(w);
      Fenced<int16_t> xW(2 * size_t(w));
      for (int32_t x = 0; x < w; ++x) {
        colOfs[x] = x;
        const bool high = rng.Below(2) != 0;
        xW[2 * x] = high ? 32767 : -32768;
        xW[2 * x + 1] = high ? 32767 : -32768;
      }
      Fenced<int16_t> ring(w);
      Alt<uint8_t>::Row(b, 1, src.data(), w, 1, colOfs.data(), xW.data(), ring.data());
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(ring[x], xW[2 * x] > 0 ? 32767 : -32768)
            << tztest::BuildName(b) << " w " << w << " x " << x;

      // Ring values far beyond 64 x 255 and below 0.
      Fenced<int16_t> upper(w), lower(w);
      for (int32_t i = 0; i < w; ++i) {
        const bool high = rng.Below(2) != 0;
        upper[i] = lower[i] = high ? 32767 : -32768;
      }
      Fenced<uint8_t> dst(w);
      const uint16_t wy = static_cast<uint16_t>(Q14Weight(rng));
      Alt<uint8_t>::Col(b, false, dst.data(), w, &wy, upper.data(), lower.data());
      for (int32_t i = 0; i < w; ++i)
        ASSERT_EQ(dst[i], upper[i] > 0 ? 255 : 0)
            << tztest::BuildName(b) << " n " << w << " i " << i;
      EXPECT_TRUE(ring.Intact() && dst.Intact());
    }
  }
}

// ---- the stated values -----------------------------------------------------------------

// A one-sample kernel over source rows that each hold their own row number
// r / 10 in every sample, with taps of weight 0 (the left pixel): the ring
// values name the rows they were filtered from.
template <class T>
void RefillCase(int b, int32_t srcStep, const std::vector<int32_t>& ofs,
                const std::vector<int32_t>& blends, int32_t lastUpper, int32_t lastLower) {
  using A = Alt<T>;
  using R = typename A::R;
  const int32_t rows = 6, absStep = srcStep < 0 ? -srcStep : srcStep;
  Fenced<T> srcBuf(size_t(rows) * absStep, false);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t i = 0; i < absStep; ++i) srcBuf[size_t(r) * absStep + i] = static_cast<T>(r);
  // Offsets count from the row the first entry names.
  const T* src = srcBuf.data();
  const int32_t height = static_cast<int32_t>(ofs.size());
  Fenced<int32_t> rowOfs(height), colOfs(1);
  Fenced<typename A::YW> yW(height);
  Fenced<typename A::XW> xW(A::kXwPerColumn);
  for (int32_t y = 0; y < height; ++y) {
    rowOfs[y] = ofs[size_t(y)];
    yW[y] = 0;  // the upper row alone
  }
  colOfs[0] = 0;
  if constexpr (std::is_same_v<T, float>) {
    xW[0] = 0.0f;
  } else {
    xW[0] = 16384;
    xW[1] = 0;
  }
  Fenced<T> dst{size_t(height)};
  Fenced<R> ringA(1), ringB(1);
  A::One(b)(src, dst.data(), srcStep, 1, 1, height, rowOfs.data(), colOfs.data(), yW.data(),
            xW.data(), ringA.data(), ringB.data(), 0, 0);
  const double scale = std::is_same_v<T, uint8_t> ? 64.0 : 1.0;  // ring values of 8-bit rows
  for (int32_t y = 0; y < height; ++y) EXPECT_EQ(double(dst[y]), double(blends[size_t(y)] / 10));
  // Which buffer ends as which row tells the order of the last refill.
  EXPECT_EQ(double(ringA[0]), lastUpper / 10 * scale) << tztest::BuildName(b);
  EXPECT_EQ(double(ringB[0]), lastLower / 10 * scale) << tztest::BuildName(b);
}

TEST(LinearAltInterior, RefillsTheRingInTheStatedOrder) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    // Rows 0, 10, 20, 40, 30 filtered in that order: after the jump row 40
    // goes into the new lower buffer (A, the old upper), row 30 into B.
    RefillCase<uint8_t>(b, 10, {0, 0, 10, 30, 30}, {0, 0, 10, 30, 30}, 40, 30);
    RefillCase<float>(b, 10, {0, 0, 10, 30, 30}, {0, 0, 10, 30, 30}, 40, 30);
    // A negative step over source rows 5, 4, 2 (offsets 50, 40, 20 from a
    // source at row 0 stepping back): filtered 50, 40, 30, 10, 20.
    RefillCase<uint16_t>(b, -10, {50, 40, 20}, {50, 40, 20}, 10, 20);
    RefillCase<int16_t>(b, -10, {50, 40, 20}, {50, 40, 20}, 10, 20);
  }
}

// The negative-step case reads backwards from its source pointer.
// (Source rows are laid out so that offset 50 is the last row.)

TEST(LinearAltPasses, StatedRoundings) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    const std::string n = tztest::BuildName(b);
    const int32_t c0[1] = {0};
    // 8-bit two-stage rounding: taps 0, 1 with w 8064 give ring 32 and
    // output 1; w 8063 gives 31 and 0.
    {
      const uint8_t s[2] = {0, 1};
      alignas(16) int16_t x1[8] = {16384 - 8064, 8064};
      alignas(16) int16_t x0[8] = {16384 - 8063, 8063};
      alignas(16) int16_t r1[8], r0[8];
      Alt<uint8_t>::Row(b, 1, s, 1, 1, c0, x1, r1);
      Alt<uint8_t>::Row(b, 1, s, 1, 1, c0, x0, r0);
      EXPECT_EQ(r1[0], 32) << n;
      EXPECT_EQ(r0[0], 31) << n;
      uint8_t d[2];
      const uint16_t wy0 = 0;
      Alt<uint8_t>::Col(b, false, d, 1, &wy0, r1, r1);
      Alt<uint8_t>::Col(b, false, d + 1, 1, &wy0, r0, r0);
      EXPECT_EQ(d[0], 1) << n;
      EXPECT_EQ(d[1], 0) << n;
      // Upper 0, lower 64: wy 8192 gives 1, 8191 gives 0.
      alignas(16) int16_t u[8] = {0}, l[8] = {64};
      const uint16_t half = 8192, below = 8191;
      Alt<uint8_t>::Col(b, false, d, 1, &half, u, l);
      Alt<uint8_t>::Col(b, false, d + 1, 1, &below, u, l);
      EXPECT_EQ(d[0], 1) << n;
      EXPECT_EQ(d[1], 0) << n;
    }
    // 16-bit unsigned: 0, 1 over 0, 0 at the centre gives 1 (0.25 exactly).
    {
      const uint16_t top[2] = {0, 1}, bottom[2] = {0, 0};
      alignas(16) uint16_t x[8] = {8192, 8192};
      alignas(16) uint16_t ru[8], rl[8];
      Alt<uint16_t>::Row(b, 1, top, 1, 1, c0, x, ru);
      Alt<uint16_t>::Row(b, 1, bottom, 1, 1, c0, x, rl);
      uint16_t d = 0;
      const uint16_t wy = 8192;
      Alt<uint16_t>::Col(b, false, &d, 1, &wy, ru, rl);
      EXPECT_EQ(d, 1) << n;
    }
    // 16-bit signed: halves towards plus infinity, and the two-stage value.
    {
      const int16_t a[2] = {-3, -2}, c[2] = {2, 3};
      alignas(16) int16_t x[8] = {8192, 8192};
      alignas(16) int16_t ra[8], rc[8];
      Alt<int16_t>::Row(b, 1, a, 1, 1, c0, x, ra);
      Alt<int16_t>::Row(b, 1, c, 1, 1, c0, x, rc);
      EXPECT_EQ(ra[0], -2) << n;
      EXPECT_EQ(rc[0], 3) << n;
      const int16_t top[2] = {0, 1}, bottom[2] = {1, 2}, top2[2] = {-1, 0}, bottom2[2] = {0, 1};
      alignas(16) int16_t r[4][8];
      Alt<int16_t>::Row(b, 1, top, 1, 1, c0, x, r[0]);
      Alt<int16_t>::Row(b, 1, bottom, 1, 1, c0, x, r[1]);
      Alt<int16_t>::Row(b, 1, top2, 1, 1, c0, x, r[2]);
      Alt<int16_t>::Row(b, 1, bottom2, 1, 1, c0, x, r[3]);
      int16_t d[2];
      const int16_t wy = 8192;
      Alt<int16_t>::Col(b, false, d, 1, &wy, r[0], r[1]);
      Alt<int16_t>::Col(b, false, d + 1, 1, &wy, r[2], r[3]);
      EXPECT_EQ(d[0], 2) << n;
      EXPECT_EQ(d[1], 1) << n;
    }
    // f32: equal rows of 3 at fy 0.1 give 2.9999998, but 3 where the AVX2
    // three-of-four pass fuses; fy 1 takes the lower row exactly; a row
    // blend of 1e8 and 1 at weight 1 loses the small tap.
    {
      alignas(16) float u[4] = {3.0f, 3.0f, 3.0f, 0}, l[4] = {3.0f, 3.0f, 3.0f, 0};
      const float fy = 0.1f;
      float d[4] = {0, 0, 0, 0};
      Alt<float>::Col(b, false, d, 1, &fy, u, l);
      EXPECT_EQ(d[0], 2.9999998f) << n;
      float d4[4] = {0, 0, 0, -7.0f};
      Alt<float>::Col(b, true, d4, 1, &fy, u, l);
      EXPECT_EQ(d4[0], b == kAvx2 ? 3.0f : 2.9999998f) << n;
      EXPECT_EQ(d4[3], -7.0f) << n;
      alignas(16) float big[4] = {1e8f}, small[4] = {1.0f};
      const float one = 1.0f;
      Alt<float>::Col(b, false, d, 1, &one, big, small);
      EXPECT_EQ(d[0], 1.0f) << n;
      const float s[2] = {1e8f, 1.0f};
      const float w1 = 1.0f, w0 = 0.0f;
      alignas(16) float r[4];
      Alt<float>::Row(b, 1, s, 1, 1, c0, &w1, r);
      EXPECT_EQ(r[0], 0.0f) << n;
      Alt<float>::Row(b, 1, s, 1, 1, c0, &w0, r);
      EXPECT_EQ(r[0], 1e8f) << n;
    }
  }
}

// ---- against the driven linear kernels ------------------------------------------------

// The same tables through the main set's kernel (slot 8 + ...) and the
// second set's: 8-bit results agree to the bit; f32 results within the
// roundings of the two blend forms; 16-bit Q14 results within one of the
// exact bilinear value (two roundings of half a unit each).
template <class T>
void CompareWithMain(int b, Layout l, uint32_t seed) {
  Rng rng{seed};
  const bool one = l.ch == 1;
  const int32_t w = 1 + rng.Below(40), h = 1 + rng.Below(6);
  const int32_t srcW = w + 2, srcH = h + 2;
  const int32_t pix = one ? 1 : l.ps, srcStep = srcW * pix;
  std::vector<T> src(size_t(srcH) * srcStep);
  for (T& v : src) v = Sample<T>(rng);
  if constexpr (std::is_same_v<T, float>)
    for (T& v : src) v = rng.Unit() * 200.0f - 100.0f;
  std::vector<int32_t> rowOfs(h), colOfs(w);
  std::vector<int32_t> qx(w), qy(h);
  for (int32_t y = 0; y < h; ++y)
    rowOfs[y] = (y * (srcH - 1) / (h + 1)) * srcStep, qy[y] = Q14Weight(rng);
  for (int32_t x = 0; x < w; ++x)
    colOfs[x] = (x * (srcW - 1) / (w + 1)) * pix, qx[x] = Q14Weight(rng);
  const int32_t values = one ? 1 : l.ch;
  const int32_t dstStep = w * pix;
  std::vector<T> alt(size_t(h) * dstStep), mainOut(alt.size());
  alignas(16) static float ringF[4][160];
  alignas(16) static int16_t ringQ[4][160];
  const int32_t slot = LinearSlot(KernelSet::Main, static_cast<SampleType>(Alt<T>::kCode),
                                  one ? KernelLayout::One : KernelLayout::Three);
  const ResizeLinearInteriorFn mainFn = kTables[b]->slot[slot];
  const ResizeLinearInteriorFn altFn = one ? Alt<T>::One(b) : Alt<T>::Many(b);
  const int32_t ps = one ? 0 : l.ps, ch = one ? 0 : l.ch;
  if constexpr (std::is_same_v<T, uint8_t>) {
    alignas(16) static int16_t xW[80];
    std::vector<uint16_t> yW(h);
    for (int32_t x = 0; x < w; ++x)
      xW[2 * x] = int16_t(16384 - qx[x]), xW[2 * x + 1] = int16_t(qx[x]);
    for (int32_t y = 0; y < h; ++y) yW[y] = uint16_t(qy[y]);
    mainFn(src.data(), mainOut.data(), srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(),
           yW.data(), xW, ringQ[0], ringQ[1], ps, ch);
    altFn(src.data(), alt.data(), srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(), yW.data(),
          xW, ringQ[2], ringQ[3], ps, ch);
    EXPECT_EQ(alt, mainOut) << tztest::BuildName(b) << " ch " << l.ch;
  } else if constexpr (std::is_same_v<T, float>) {
    std::vector<float> xW(w), yW(h);
    for (int32_t x = 0; x < w; ++x) xW[x] = qx[x] / 16384.0f;
    for (int32_t y = 0; y < h; ++y) yW[y] = qy[y] / 16384.0f;
    mainFn(src.data(), mainOut.data(), srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(),
           yW.data(), xW.data(), ringF[0], ringF[1], ps, ch);
    altFn(src.data(), alt.data(), srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(), yW.data(),
          xW.data(), ringF[2], ringF[3], ps, ch);
    for (size_t i = 0; i < alt.size(); ++i) EXPECT_NEAR(alt[i], mainOut[i], 1e-4f) << i;
  } else {
    // 16-bit: the second set's Q14 tables against the exact bilinear value.
    alignas(16) static T xW[80];
    std::vector<T> yW(h);
    for (int32_t x = 0; x < w; ++x) xW[2 * x] = T(16384 - qx[x]), xW[2 * x + 1] = T(qx[x]);
    for (int32_t y = 0; y < h; ++y) yW[y] = T(qy[y]);
    auto* ra = reinterpret_cast<T*>(ringQ[0]);
    auto* rb = reinterpret_cast<T*>(ringQ[1]);
    altFn(src.data(), alt.data(), srcStep, dstStep, w, h, rowOfs.data(), colOfs.data(), yW.data(),
          xW, ra, rb, ps, ch);
    const int32_t tap = one ? 1 : l.ps;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        for (int32_t k = 0; k < values; ++k) {
          const T* p = src.data() + rowOfs[y] + colOfs[x] + k;
          const double fx = qx[x] / 16384.0, fy = qy[y] / 16384.0;
          const double top = p[0] + (p[tap] - double(p[0])) * fx;
          const double bot = p[srcStep] + (p[srcStep + tap] - double(p[srcStep])) * fx;
          const double exact = top + (bot - top) * fy;
          const double got = alt[size_t(y) * dstStep + size_t(x) * (one ? 1 : l.ps) + k];
          EXPECT_LE(std::fabs(got - exact), 1.0)
              << tztest::BuildName(b) << " x " << x << " y " << y;
        }
  }
}

TEST(LinearAltInterior, AgreesWithTheDrivenLinearKernels) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (uint32_t seed = 1; seed <= 20; ++seed)
      for (const Layout& l : {Layout{1, 1}, Layout{3, 3}, Layout{4, 4}}) {
        CompareWithMain<uint8_t>(b, l, seed);
        CompareWithMain<float>(b, l, seed);
        CompareWithMain<uint16_t>(b, l, seed);
        CompareWithMain<int16_t>(b, l, seed);
      }
  }
}

}  // namespace

namespace {

// The unreferenced copy of the 16-bit unsigned column pass: the Q14 rule at
// every count, on and off a 16-byte destination boundary, equal to the
// pass it copies.
TEST(LinearAltPasses, U16CopyOfTheColumnPassBlendsAlike) {
  static const decltype(&tz_base::ResizeLinearAltColumnPassCopy_U16) kCopy[] =
      TZ_EACH_BUILD_OF(ResizeLinearAltColumnPassCopy_U16);
  Rng rng{31};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t n = 0; n <= 31; ++n)
      for (int32_t shift : {0, 1}) {
        Fenced<uint16_t> row0(n), row1(n), dst(size_t(n) + shift), pass(size_t(n) + shift);
        for (int32_t i = 0; i < n; ++i)
          row0[i] = Sample<uint16_t>(rng), row1[i] = Sample<uint16_t>(rng);
        const uint16_t wy = static_cast<uint16_t>(Q14Weight(rng));
        kCopy[b](dst.data() + shift, uint32_t(n), wy, row0.data(), row1.data());
        Alt<uint16_t>::Col(b, false, pass.data() + shift, n, &wy, row0.data(), row1.data());
        for (int32_t i = 0; i < n; ++i) {
          ASSERT_EQ(dst[size_t(i) + shift], ColValue(row0[i], row1[i], wy))
              << tztest::BuildName(b) << " n " << n;
          ASSERT_EQ(dst[size_t(i) + shift], pass[size_t(i) + shift]);
        }
        EXPECT_TRUE(dst.Intact() && row0.Intact() && row1.Intact());
      }
    const uint16_t a[3] = {1, 2, 0}, c[3] = {2, 2, 65535};
    uint16_t d[3];
    kCopy[b](d, 3, 8192, a, c);
    EXPECT_EQ(d[0], 2);
    EXPECT_EQ(d[1], 2);
    EXPECT_EQ(d[2], 32768);
  }
}

}  // namespace
