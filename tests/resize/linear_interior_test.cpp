// The linear interior kernels called directly, every build against a plain
// per-pixel model of the blend it states: the 8-bit Q14 chain exactly, the
// float chains bit for bit with each build's fused or (1 - wy) places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tz_fma.h"
#include "resize/nearest_linear/linear_interior.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

using tztest::BuildSupported;
using tztest::GuardPageBlock;

enum class Ty { U8, U16, S16, F32, F64 };
using tztest::kAvx;
using tztest::kAvx2;

template <Ty>
struct TyTraits;
template <>
struct TyTraits<Ty::U8> {
  using T = uint8_t;
  using R = int16_t;
};
template <>
struct TyTraits<Ty::U16> {
  using T = uint16_t;
  using R = float;
};
template <>
struct TyTraits<Ty::S16> {
  using T = int16_t;
  using R = float;
};
template <>
struct TyTraits<Ty::F32> {
  using T = float;
  using R = float;
};
template <>
struct TyTraits<Ty::F64> {
  using T = double;
  using R = double;
};

const ResizeLinearInteriorFn kOneChannel[5][5] = {
    TZ_EACH_BUILD_OF(ResizeLinearInterior_U8_1ch), TZ_EACH_BUILD_OF(ResizeLinearInterior_U16_1ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_S16_1ch), TZ_EACH_BUILD_OF(ResizeLinearInterior_F32_1ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_F64_1ch)};
const ResizeLinearInteriorFn kInterleaved[5][5] = {
    TZ_EACH_BUILD_OF(ResizeLinearInterior_U8_3or4ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_U16_3or4ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_S16_3or4ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_F32_3or4ch),
    TZ_EACH_BUILD_OF(ResizeLinearInterior_F64_3or4ch)};

// ---- the model ----------------------------------------------------------------

template <class R>
R Sep(R a, R b, R w) {
  R d = b - a;
  R m = d * w;
  return a + m;
}
template <class R>
R Fma(R a, R b, R w) {
  return tztest::Fma(b - a, w, a);
}

// How many leading ring values of a row pass the AVX2 build fuses.
int64_t FusedRowValues(Ty ty, int n, int64_t width) {
  if (n == 1) return ty == Ty::F64 ? width - width % 2 : width - width % 4;
  if (ty == Ty::F64 && n == 3) return 3 * width - width % 2;
  return n * width;
}
// How many leading values of a column pass the AVX2 build fuses (not the
// contiguous f32 pass, which has a form of its own).
int64_t FusedColValues(Ty ty, bool threeOfFour, int64_t count) {
  if (threeOfFour) return ty == Ty::F32 || ty == Ty::F64 ? count : count - count % 4;
  return ty == Ty::F64 ? count - count % 2 : count - count % 4;
}

template <class R>
R ModelRow(Ty ty, int build, int n, int64_t width, int64_t i, R a, R b, R w) {
  return build == kAvx2 && i < FusedRowValues(ty, n, width) ? Fma(a, b, w) : Sep(a, b, w);
}
template <class R>
R ModelCol(Ty ty, int build, bool threeOfFour, int64_t count, int64_t i, R u, R l, R wy) {
  if (ty == Ty::F32 && !threeOfFour && build >= kAvx) {
    const R q = 1 - wy;
    if (build == kAvx2 && i < count - count % 4) return tztest::Fma(q, u, wy * l);
    const R a = q * u, b = wy * l;
    return a + b;
  }
  return build == kAvx2 && i < FusedColValues(ty, threeOfFour, count) ? Fma(u, l, wy)
                                                                      : Sep(u, l, wy);
}

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <class T>
T ModelStore(int build, float v) {
  constexpr float kBias = 0.50000012f;
  if constexpr (std::is_same_v<T, uint16_t>) {
    const float s = build <= tztest::kSsse3 ? v + kBias : v;
    return static_cast<T>(Clamp(std::trunc(double{s}), 0, 65535));
  } else if constexpr (std::is_same_v<T, int16_t>) {
    const float s = v + (v < 0 ? -kBias : kBias);
    return static_cast<T>(Clamp(std::trunc(double{s}), -32768, 32767));
  } else {
    return v;
  }
}
template <class T>
T ModelStore(int, double v) {
  return v;
}

int32_t Q14Row(int32_t p0, int32_t p1, int32_t a, int32_t b) {
  return (p0 * a + p1 * b + 128) >> 8;
}
uint8_t Q14Col(int32_t u, int32_t l, int32_t w) {
  return static_cast<uint8_t>(Clamp((u * (16384 - w) + l * w + 524288) >> 20, 0, 255));
}

// ---- one case: tables, buffers, run, compare ---------------------------------

struct Layout {
  int ps, ch;
};  // (1, 1) one channel
const Layout kLayouts[] = {{1, 1}, {3, 3}, {4, 3}, {4, 4}};

struct Case {
  int width, height;  // interior
  int srcW, srcH;
  int stepSign;  // +1, 0 (every rowOfs 0), -1 (bottom-up source)
  int dstSign;   // +1 or -1
  Layout layout;
  uint32_t seed;
  int colStep = 0;   // 1 or 2: every column that many source pixels on, from 0
  int rowStep = 0;   // > 0: every tap row that many source rows on, from 0
  int fixedWx = -1;  // >= 0: every column's Q14 weight
  int fixedWy = -1;  // >= 0: every row's Q14 weight
  // colNum > 0: column x at source pixel (x * colNum + colPhase) / colDen
  int colNum = 0, colDen = 1, colPhase = 0;
  std::string Name() const {
    // A stream, not literal + string: that draws a false overlap warning
    // from g++ 12 at -O3.
    std::ostringstream s;
    s << "w" << width << " h" << height << " src " << srcW << "x" << srcH << " step " << stepSign
      << " dst " << dstSign << " ps " << layout.ps << " ch " << layout.ch;
    return s.str();
  }
};

// A typed view of a guard-page block: one element past the end faults.
template <class E>
struct Tail {
  explicit Tail(size_t n) : block(n * sizeof(E)), count(n) {}
  E* data() { return reinterpret_cast<E*>(block.data()); }
  E& operator[](size_t i) { return data()[i]; }
  GuardPageBlock block;
  size_t count;
};

template <Ty ty>
void RunCase(const Case& c) {
  using T = typename TyTraits<ty>::T;
  using R = typename TyTraits<ty>::R;
  constexpr bool kU8 = ty == Ty::U8;
  std::mt19937 rng(c.seed);
  const int ps = c.layout.ps, ch = c.layout.ch;
  const bool one = ch == 1 && ps == 1;
  const int n = one ? 1 : (ch == 3 ? 3 : 4);  // ring values per pixel
  const bool threeOfFour = ps != ch;

  // Source: rows of exactly srcW pixels, the last sample in memory right
  // before an inaccessible page.
  const int64_t rowElems = int64_t{c.srcW} * ps;
  Tail<T> srcBlock(static_cast<size_t>(rowElems * c.srcH));
  for (size_t i = 0; i < srcBlock.count; ++i) {
    const uint32_t r = rng();
    if constexpr (std::is_same_v<T, uint8_t>)
      srcBlock[i] = static_cast<T>(r % 8 == 0 ? (r & 16 ? 255 : 0) : r);
    else if constexpr (std::is_same_v<T, uint16_t>)
      srcBlock[i] = static_cast<T>(r % 8 == 0 ? (r & 16 ? 65535 : 0) : r);
    else if constexpr (std::is_same_v<T, int16_t>)
      srcBlock[i] = static_cast<T>(r % 8 == 0 ? (r & 16 ? 32767 : -32768) : r);
    else
      srcBlock[i] = static_cast<T>((static_cast<int32_t>(r % 2000001) - 1000000) / 997.0);
  }
  const T* src;
  int32_t srcStep;
  if (c.stepSign > 0) {
    src = srcBlock.data();
    srcStep = static_cast<int32_t>(rowElems);
  } else if (c.stepSign < 0) {
    src = srcBlock.data() + rowElems * (c.srcH - 1);
    srcStep = -static_cast<int32_t>(rowElems);
  } else {
    src = srcBlock.data();
    srcStep = 0;
  }

  // Tap tables: columns and rows never decrease and move by 0, 1 or more,
  // so the ring reuses, advances and jumps; every tap inside the source.
  Tail<int32_t> colOfs(c.width), rowOfs(c.height);
  std::vector<int32_t> col(c.width), row(c.height);
  for (int x = 0, v = static_cast<int>(rng() % (c.srcW - 1)); x < c.width; ++x) {
    if (c.colStep) v = x * c.colStep;
    if (c.colNum) v = (x * c.colNum + c.colPhase) / c.colDen;
    col[x] = v;
    colOfs[x] = v * (one ? 1 : ps);
    v = std::min<int>(c.srcW - 2, v + static_cast<int>(rng() % 4 == 0 ? rng() % 3 : 0) +
                                      static_cast<int>(rng() % 2));
  }
  const int lastRow = c.stepSign == 0 ? 0 : c.srcH - 2;
  for (int y = 0, v = static_cast<int>(rng() % (lastRow + 1)); y < c.height; ++y) {
    if (c.rowStep) v = std::min(lastRow, y * c.rowStep);
    row[y] = v;
    rowOfs[y] = v * srcStep;
    const uint32_t r = rng() % 5;
    v = std::min(lastRow, v + (r < 2 ? 0 : static_cast<int>(r - 1)));
  }

  // Weights: some at the extremes, the rest anywhere between.
  Tail<int16_t> xW8(kU8 ? 2 * c.width : 1);
  Tail<uint16_t> yW8(kU8 ? c.height : 1);
  Tail<R> xWf(kU8 ? 1 : c.width), yWf(kU8 ? 1 : c.height);
  std::vector<int32_t> wx8(c.width), wy8(c.height);
  std::vector<R> wxf(c.width), wyf(c.height);
  auto q14 = [&] {
    const uint32_t r = rng();
    return r % 6 == 0 ? 0 : r % 6 == 1 ? 16384 : static_cast<int32_t>(r % 16385);
  };
  auto frac = [&] {
    const uint32_t r = rng();
    return r % 6 == 0 ? R(0) : r % 6 == 1 ? R(1) : static_cast<R>((r % 1000003) / 1000003.0);
  };
  for (int x = 0; x < c.width; ++x) {
    if constexpr (kU8) {
      wx8[x] = c.fixedWx >= 0 ? c.fixedWx : q14();
      xW8[2 * x] = static_cast<int16_t>(16384 - wx8[x]);
      xW8[2 * x + 1] = static_cast<int16_t>(wx8[x]);
    } else {
      wxf[x] = frac();
      xWf[x] = wxf[x];
    }
  }
  for (int y = 0; y < c.height; ++y) {
    if constexpr (kU8) {
      wy8[y] = c.fixedWy >= 0 ? c.fixedWy : q14();
      yW8[y] = static_cast<uint16_t>(wy8[y]);
    } else {
      wyf[y] = frac();
      yWf[y] = wyf[y];
    }
  }

  // Destination rows with a gap after each; everything outside the written
  // samples must keep its canary bytes.
  const int64_t dstRowElems = int64_t{c.width} * ps + 5;
  std::vector<T> dstBuf(static_cast<size_t>(dstRowElems * c.height));
  std::vector<uint8_t> canary(dstBuf.size() * sizeof(T));
  for (auto& b : canary) b = static_cast<uint8_t>(rng() | 0x40);
  T* dst = dstBuf.data() + (c.dstSign < 0 ? dstRowElems * (c.height - 1) : 0);
  const int32_t dstStep = static_cast<int32_t>(c.dstSign * dstRowElems);

  Tail<R> ring0(static_cast<size_t>(c.width) * n), ring1(static_cast<size_t>(c.width) * n);
  const int64_t count = threeOfFour ? 3 * int64_t{c.width} : int64_t{c.width} * n;

  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    std::memcpy(dstBuf.data(), canary.data(), canary.size());
    const ResizeLinearInteriorFn fn = (one ? kOneChannel : kInterleaved)[static_cast<int>(ty)][b];
    fn(src, dst, srcStep, dstStep, c.width, c.height, rowOfs.data(), colOfs.data(),
       kU8 ? static_cast<const void*>(yW8.data()) : yWf.data(),
       kU8 ? static_cast<const void*>(xW8.data()) : xWf.data(), ring0.data(), ring1.data(),
       one ? 0 : ps, one ? 0 : ch);

    std::vector<uint8_t> expect(canary);
    T* e = reinterpret_cast<T*>(expect.data()) + (dst - dstBuf.data());
    for (int y = 0; y < c.height; ++y) {
      const T* up = src + rowOfs[y];
      const T* lo = up + srcStep;
      for (int x = 0; x < c.width; ++x) {
        const int s = one ? 1 : ps;
        for (int k = 0; k < (threeOfFour ? 3 : n); ++k) {
          const int64_t at = int64_t{colOfs[x]} + k;
          T v;
          if constexpr (kU8) {
            const int32_t r0 = Q14Row(up[at], up[at + s], 16384 - wx8[x], wx8[x]);
            const int32_t r1 = Q14Row(lo[at], lo[at + s], 16384 - wx8[x], wx8[x]);
            v = Q14Col(r0, r1, wy8[y]);
          } else {
            const int64_t ri = int64_t{x} * n + k;
            const R r0 = ModelRow<R>(ty, b, n, c.width, ri, static_cast<R>(up[at]),
                                     static_cast<R>(up[at + s]), wxf[x]);
            const R r1 = ModelRow<R>(ty, b, n, c.width, ri, static_cast<R>(lo[at]),
                                     static_cast<R>(lo[at + s]), wxf[x]);
            const int64_t ci = threeOfFour ? 3 * int64_t{x} + k : ri;
            v = ModelStore<T>(b, ModelCol<R>(ty, b, threeOfFour, count, ci, r0, r1, wyf[y]));
          }
          e[int64_t{y} * dstStep + int64_t{x} * (one ? 1 : ps) + k] = v;
        }
      }
    }
    std::vector<uint8_t> got(canary.size());
    std::memcpy(got.data(), dstBuf.data(), got.size());
    if (got != expect) {
      size_t i = 0;
      while (got[i] == expect[i]) ++i;
      ADD_FAILURE() << tztest::BuildName(b) << " " << c.Name() << ": first wrong byte " << i
                    << " (element " << i / sizeof(T) << ")";
      return;
    }
  }
}

template <Ty ty>
void SweepSmall(uint32_t seed) {
  for (const Layout& l : kLayouts)
    for (int stepSign : {1, 0, -1})
      for (int w = 1; w <= 40; ++w)
        for (int h = 1; h <= 6; ++h) {
          Case c{w,
                 h,
                 2 + w % 7 + (w * 3) / 4,
                 stepSign == 0 ? 1 : 2 + h % 3 + h,
                 stepSign,
                 (w + h) % 3 == 0 ? -1 : 1,
                 l,
                 seed++};
          RunCase<ty>(c);
          if (::testing::Test::HasFailure()) return;
        }
  // Wide rows: every vector body and tail of the widest builds.
  for (const Layout& l : kLayouts)
    for (int w : {63, 64, 65, 100, 257})
      for (int stepSign : {1, -1}) {
        RunCase<ty>(Case{w, 4, w / 2 + 3, 6, stepSign, 1, l, seed++});
        if (::testing::Test::HasFailure()) return;
      }
}

TEST(LinearInterior, U8MatchesQ14ModelInEveryBuild) { SweepSmall<Ty::U8>(1000); }

TEST(LinearInterior, U8SameSizeAndHalvingTablesReadOnlyTheirTaps) {
  // Columns exactly one or two source pixels apart, the last tap the last
  // byte of the source before an inaccessible page.
  uint32_t seed = 600;
  for (int colStep : {1, 2})
    for (int stepSign : {1, -1})
      for (int w = 1; w <= 70; ++w) {
        Case c{w, 3, colStep == 1 ? w + 1 : 2 * w, 4, stepSign, 1, {1, 1}, seed++, colStep};
        RunCase<Ty::U8>(c);
        if (HasFailure()) return;
      }
}
TEST(LinearInterior, U8ExactHalvingMatchesModelInEveryBuild) {
  // Taps 2x and 2x + 1 with both weights 8192, the taps of the last column
  // the last bytes before an inaccessible page; tap rows two apart (every
  // destination row refills both ring rows), one apart, three apart or
  // anywhere, with row weights 8192, the ends, or anything between.
  uint32_t seed = 700;
  for (int rowStep : {2, 1, 3, 0})
    for (int wy : {8192, 0, 16384, 12000, -1})
      for (int stepSign : {1, 0, -1})
        for (int w : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 64, 65, 100}) {
          const int h = 7;
          Case c{w,        h,
                 2 * w,    rowStep ? rowStep * (h - 1) + 2 : 9,
                 stepSign, w % 2 ? -1 : 1,
                 {1, 1},   seed++,
                 2,        rowStep,
                 8192,     wy};
          RunCase<Ty::U8>(c);
          if (HasFailure()) {
            ADD_FAILURE() << "row step " << rowStep << " row weight " << wy;
            return;
          }
        }
}
TEST(LinearInterior, U8DoublingAndGatheredTablesReadOnlyTheirTaps) {
  // Columns one source pixel on every second column (an exact doubling,
  // either phase), 25 / 48 and 3 / 5 pixels on per column (mostly doubling
  // blocks, and the others between them), or 1.5, 1.75 and 2.5 pixels on
  // (the shuffled and the gathered blocks); the taps of the last column the
  // last bytes before an inaccessible page, reached through the last tap
  // row.
  struct Walk {
    int num, den;
  };
  uint32_t seed = 800;
  for (const Walk wk : {Walk{1, 2}, Walk{25, 48}, Walk{3, 5}, Walk{3, 2}, Walk{7, 4}, Walk{5, 2}})
    for (int phase : std::set<int>{0, 1, wk.den / 2, wk.den - 1})
      for (int stepSign : {1, -1})
        for (int w = 1; w <= 70; ++w) {
          const int h = 3;
          Case c{w, h, (((w - 1) * wk.num + phase) / wk.den) + 2, 2 * (h - 1) + 2, stepSign, 1,
                 {1, 1}, seed++};
          c.rowStep = 2;
          c.colNum = wk.num;
          c.colDen = wk.den;
          c.colPhase = phase;
          RunCase<Ty::U8>(c);
          if (HasFailure()) {
            ADD_FAILURE() << "columns " << wk.num << "/" << wk.den << " phase " << phase;
            return;
          }
        }
}
TEST(LinearInterior, U16MatchesModelInEveryBuild) { SweepSmall<Ty::U16>(2000); }
TEST(LinearInterior, S16MatchesModelInEveryBuild) { SweepSmall<Ty::S16>(3000); }
TEST(LinearInterior, F32MatchesModelInEveryBuild) { SweepSmall<Ty::F32>(4000); }
TEST(LinearInterior, F64MatchesModelInEveryBuild) { SweepSmall<Ty::F64>(5000); }

// ---- golden values -------------------------------------------------------------

TEST(LinearInterior, U8RingValuesAndTwoRoundingsHalfUp) {
  // Upper taps (10, 200), lower taps (50, 90), column weight 4096, row
  // weight 12288: ring values 3680 (57.5 x 64) and 3840, sample 59.
  const uint8_t src[4] = {10, 200, 50, 90};
  const int32_t colOfs[1] = {0};
  alignas(16) const int16_t xW[2] = {16384 - 4096, 4096};
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    alignas(16) int16_t upper[1], lower[1];
    const decltype(&tz_base::ResizeLinearRowPass_U8_1ch) row[] =
        TZ_EACH_BUILD_OF(ResizeLinearRowPass_U8_1ch);
    const decltype(&tz_base::ResizeLinearColumnPass_U8) col[] =
        TZ_EACH_BUILD_OF(ResizeLinearColumnPass_U8);
    row[b](src, 1, colOfs, xW, upper);
    row[b](src + 2, 1, colOfs, xW, lower);
    EXPECT_EQ(upper[0], 3680) << tztest::BuildName(b);
    EXPECT_EQ(lower[0], 3840) << tztest::BuildName(b);
    uint8_t out = 0;
    col[b](&out, 1, 12288, upper, lower);
    EXPECT_EQ(out, 59) << tztest::BuildName(b);

    // A half across with no vertical weight: ring value 32, sample 1.
    const uint8_t half[2] = {0, 1};
    alignas(16) const int16_t hw[2] = {8192, 8192};
    row[b](half, 1, colOfs, hw, upper);
    EXPECT_EQ(upper[0], 32) << tztest::BuildName(b);
    col[b](&out, 1, 0, upper, upper);
    EXPECT_EQ(out, 1) << tztest::BuildName(b);
  }
}

TEST(LinearInterior, U16StoreBiasOfTheEarlyBuildsOnly) {
  const decltype(&tz_base::ResizeLinearColumnPass_U16) col[] =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_U16);
  const decltype(&tz_base::ResizeLinearColumnPass_S16) cols[] =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_S16);
  const float belowHalf = std::nextafter(1.5f, 0.0f);
  struct {
    float v;
    uint16_t early, late;
  } u16[] = {{0.5f, 1, 0},
             {2.5f, 3, 2},
             {65534.5f, 65535, 65534},
             {belowHalf, 2, 1},
             {70000.0f, 65535, 65535},
             {-3.0f, 0, 0},
             {3e9f, 65535, 65535},
             {-3e9f, 0, 0}};
  struct {
    float v;
    int16_t all;
  } s16[] = {{2.5f, 3},           {-2.5f, -3},       {-belowHalf, -2}, {belowHalf, 2},
             {-40000.0f, -32768}, {40000.0f, 32767}, {3e9f, 32767},    {-3e9f, -32768}};
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (const auto& t : u16) {
      // Eight equal values run the vector blocks, one more the tail.
      std::vector<float> ring(9, t.v);
      std::vector<uint16_t> out(9);
      col[b](out.data(), 9, 0.0f, ring.data(), ring.data());
      for (uint16_t o : out)
        EXPECT_EQ(o, b <= tztest::kSsse3 ? t.early : t.late)
            << tztest::BuildName(b) << " v " << t.v;
    }
    // Every exact half of the unsigned range: up in the early builds, down
    // (truncated) in the later ones.
    {
      std::vector<float> halves(65535);
      for (int k = 0; k < 65535; ++k) halves[k] = static_cast<float>(k) + 0.5f;
      std::vector<uint16_t> out(65535);
      col[b](out.data(), 65535, 0.0f, halves.data(), halves.data());
      for (int k = 0; k < 65535; ++k)
        ASSERT_EQ(out[k], b <= tztest::kSsse3 ? k + 1 : k) << tztest::BuildName(b) << " k " << k;
    }
    for (const auto& t : s16) {
      std::vector<float> ring(9, t.v);
      std::vector<int16_t> out(9);
      cols[b](out.data(), 9, 0.0f, ring.data(), ring.data());
      for (int16_t o : out) EXPECT_EQ(o, t.all) << tztest::BuildName(b) << " v " << t.v;
    }
  }
}

TEST(LinearInterior, F32ColumnPassOneMinusFormOfTheAvxBuilds) {
  const decltype(&tz_base::ResizeLinearColumnPass_F32) col[] =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_F32);
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    // Taps of opposite sign near the largest float: l - u overflows, so
    // even weight 0 gives NaN, except through (1 - wy) * u + wy * l.
    std::vector<float> u(5, 3e38f), l(5, -3e38f), out(5);
    col[b](out.data(), 5, 0.0f, u.data(), l.data());
    for (float o : out) {
      if (b >= kAvx)
        EXPECT_EQ(o, 3e38f) << tztest::BuildName(b);
      else
        EXPECT_TRUE(std::isnan(o)) << tztest::BuildName(b);
    }
    // Weight 1 gives the lower value exactly in the (1 - wy) form.
    std::vector<float> u2(5, 0.1f), l2(5, 0.7f);
    col[b](out.data(), 5, 1.0f, u2.data(), l2.data());
    for (float o : out)
      EXPECT_EQ(o, b >= kAvx ? 0.7f : Sep(0.1f, 0.7f, 1.0f)) << tztest::BuildName(b);
  }
}

// ---- direct passes: the ones other kernel sets call -----------------------------

template <class R>
struct RowPassCase {
  const char* name;
  Ty ty;
  int n, stride, tapStep;  // samples per pixel, source pixel distance, right tap distance
  void (*fn3[5])(const R*, int32_t, int32_t, const int32_t*, const R*, R*);
  void (*fn[5])(const R*, int32_t, const int32_t*, const R*, R*);
};

template <class R>
void CheckRowPass(const RowPassCase<R>& t) {
  std::mt19937 rng(77);
  for (int width = 1; width <= 40; ++width) {
    const int srcW = width + 3;
    Tail<R> srcRow(static_cast<size_t>(srcW) * t.stride);
    for (size_t i = 0; i < srcRow.count; ++i)
      srcRow[i] = static_cast<R>((static_cast<int32_t>(rng() % 2000001) - 1000000) / 977.0);
    Tail<int32_t> colOfs(width);
    Tail<R> xW(width);
    for (int x = 0; x < width; ++x) {
      colOfs[x] = static_cast<int32_t>(std::min<int>(srcW - 2, x * srcW / width)) * t.stride;
      xW[x] = static_cast<R>((rng() % 1000003) / 1000003.0);
    }
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      Tail<R> out(static_cast<size_t>(width) * t.n);
      if (t.fn3[b])
        t.fn3[b](srcRow.data(), width, t.stride, colOfs.data(), xW.data(), out.data());
      else
        t.fn[b](srcRow.data(), width, colOfs.data(), xW.data(), out.data());
      for (int x = 0; x < width; ++x)
        for (int k = 0; k < t.n; ++k) {
          const R a = srcRow[colOfs[x] + k], bb = srcRow[colOfs[x] + t.tapStep + k];
          const R want = ModelRow<R>(t.ty, b, t.n, width, int64_t{x} * t.n + k, a, bb, xW[x]);
          ASSERT_EQ(out[static_cast<size_t>(x) * t.n + k], want)
              << t.name << " " << tztest::BuildName(b) << " width " << width << " x " << x << " k "
              << k;
        }
    }
  }
}

TEST(LinearInterior, FloatRowPassesMatchModelAndStayInTheirRing) {
  const RowPassCase<float> f32[] = {
      {"F32_3ch stride 3", Ty::F32, 3, 3, 3, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_3ch), {}},
      {"F32_3ch stride 4", Ty::F32, 3, 4, 4, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_3ch), {}},
      {"F32_4ch", Ty::F32, 4, 4, 4, {}, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_4ch)},
      {"F32_1ch", Ty::F32, 1, 1, 1, {}, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F32_1ch)}};
  for (const auto& t : f32) CheckRowPass(t);
  const RowPassCase<double> f64[] = {
      {"F64_3ch stride 3", Ty::F64, 3, 3, 3, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F64_3ch), {}},
      {"F64_3ch stride 4", Ty::F64, 3, 4, 4, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F64_3ch), {}},
      {"F64_4ch", Ty::F64, 4, 4, 4, {}, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F64_4ch)},
      {"F64_1ch", Ty::F64, 1, 1, 1, {}, TZ_EACH_BUILD_OF(ResizeLinearRowPass_F64_1ch)}};
  for (const auto& t : f64) CheckRowPass(t);
}

template <class R>
void CheckThreeOfFourColumn(Ty ty, void (*const fn[5])(R*, int32_t, R, const R*, const R*)) {
  std::mt19937 rng(91);
  for (int width = 1; width <= 20; ++width) {
    Tail<R> upper(3 * width), lower(3 * width);  // one value past the row faults
    for (int i = 0; i < 3 * width; ++i) {
      upper[i] = static_cast<R>((rng() % 200001) / 99.0 - 1000);
      lower[i] = static_cast<R>((rng() % 200001) / 99.0 - 1000);
    }
    const R wy = static_cast<R>((rng() % 1000003) / 1000003.0);
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      std::vector<R> dst(4 * width + 4, R(-7.25));
      fn[b](dst.data(), width, wy, upper.data(), lower.data());
      for (int x = 0; x < width; ++x) {
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(dst[4 * x + k], ModelCol<R>(ty, b, true, 3 * width, 3 * x + k, upper[3 * x + k],
                                                lower[3 * x + k], wy))
              << tztest::BuildName(b) << " width " << width;
        ASSERT_EQ(dst[4 * x + 3], R(-7.25)) << "fourth sample touched, " << tztest::BuildName(b);
      }
      for (int i = 4 * width; i < 4 * width + 4; ++i) ASSERT_EQ(dst[i], R(-7.25));
    }
  }
}

TEST(LinearInterior, FloatThreeOfFourColumnPassesLeaveTheFourthSample) {
  void (*const f32[5])(float*, int32_t, float, const float*, const float*) =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_F32_3of4ch);
  void (*const f64[5])(double*, int32_t, double, const double*, const double*) =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_F64_3of4ch);
  CheckThreeOfFourColumn<float>(Ty::F32, f32);
  CheckThreeOfFourColumn<double>(Ty::F64, f64);
}

TEST(LinearInterior, U8PassesGiveQ14ValuesInEveryBlock) {
  // Every remainder of the vector steps, ring values checked directly (one
  // unit of 1/64 rarely shows in the final sample).
  const decltype(&tz_base::ResizeLinearRowPass_U8_1ch) row1[] =
      TZ_EACH_BUILD_OF(ResizeLinearRowPass_U8_1ch);
  const decltype(&tz_base::ResizeLinearRowPass_U8_3ch) row3[] =
      TZ_EACH_BUILD_OF(ResizeLinearRowPass_U8_3ch);
  const decltype(&tz_base::ResizeLinearRowPass_U8_4ch) row4[] =
      TZ_EACH_BUILD_OF(ResizeLinearRowPass_U8_4ch);
  const decltype(&tz_base::ResizeLinearColumnPass_U8) col[] =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_U8);
  std::mt19937 rng(5);
  for (int width = 1; width <= 80; ++width) {
    for (int n : {1, 3, 4}) {
      for (int stride : {n, 4}) {
        if (stride < n) continue;
        const int srcW = width + 2;
        Tail<uint8_t> srcRow(static_cast<size_t>(srcW) * stride);
        for (size_t i = 0; i < srcRow.count; ++i)
          srcRow[i] = static_cast<uint8_t>(rng() % 5 == 0 ? 255 : rng());
        Tail<int32_t> colOfs(width);
        Tail<int16_t> xW(2 * width);
        for (int x = 0; x < width; ++x) {
          colOfs[x] = static_cast<int32_t>(rng() % (srcW - 1)) * stride;
          const int32_t w =
              rng() % 4 == 0 ? 16384 * (rng() % 2) : static_cast<int32_t>(rng() % 16385);
          xW[2 * x] = static_cast<int16_t>(16384 - w);
          xW[2 * x + 1] = static_cast<int16_t>(w);
        }
        for (int b = 0; b < tz::kBuildCount; ++b) {
          if (!BuildSupported(b)) continue;
          Tail<int16_t> out(static_cast<size_t>(width) * n);
          if (n == 1)
            row1[b](srcRow.data(), width, colOfs.data(), xW.data(), out.data());
          else if (n == 3)
            row3[b](srcRow.data(), width, stride, colOfs.data(), xW.data(), out.data());
          else
            row4[b](srcRow.data(), width, colOfs.data(), xW.data(), out.data());
          for (int x = 0; x < width; ++x)
            for (int k = 0; k < n; ++k)
              ASSERT_EQ(out[static_cast<size_t>(x) * n + k],
                        Q14Row(srcRow[colOfs[x] + k], srcRow[colOfs[x] + (n == 1 ? 1 : stride) + k],
                               xW[2 * x], xW[2 * x + 1]))
                  << tztest::BuildName(b) << " n " << n << " stride " << stride << " width "
                  << width << " x " << x;
        }
      }
    }
    // Column pass: count samples exactly, into a destination at every
    // alignment, nothing written past it.
    Tail<int16_t> upper(width), lower(width);
    for (int i = 0; i < width; ++i) {
      upper[i] = static_cast<int16_t>(rng() % (255 * 64 + 1));
      lower[i] = static_cast<int16_t>(rng() % (255 * 64 + 1));
    }
    const uint32_t wy = rng() % 3 == 0 ? 16384 * (rng() % 2) : rng() % 16385;
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      Tail<uint8_t> dst(width);
      col[b](dst.data(), width, wy, upper.data(), lower.data());
      for (int i = 0; i < width; ++i)
        ASSERT_EQ(dst[i], Q14Col(upper[i], lower[i], static_cast<int32_t>(wy)))
            << tztest::BuildName(b) << " count " << width << " i " << i;
    }
  }
}

TEST(LinearInterior, U8ThreeOfFourColumnPassReadsNothingPastItsRing) {
  const decltype(&tz_base::ResizeLinearColumnPass_U8_3of4ch) fn[] =
      TZ_EACH_BUILD_OF(ResizeLinearColumnPass_U8_3of4ch);
  for (int width = 1; width <= 20; ++width) {
    Tail<int16_t> upper(3 * width), lower(3 * width);
    for (int i = 0; i < 3 * width; ++i) {
      upper[i] = static_cast<int16_t>((i * 977) % (255 * 64 + 1));
      lower[i] = static_cast<int16_t>((i * 331 + 5) % (255 * 64 + 1));
    }
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!BuildSupported(b)) continue;
      std::vector<uint8_t> dst(4 * width, 0xEE);
      fn[b](dst.data(), width, 5000, upper.data(), lower.data());
      for (int x = 0; x < width; ++x) {
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(dst[4 * x + k], Q14Col(upper[3 * x + k], lower[3 * x + k], 5000));
        ASSERT_EQ(dst[4 * x + 3], 0xEE);
      }
    }
  }
}

// ---- what the ring must never do ----------------------------------------------

TEST(LinearInterior, EmptyInteriorReadsAndWritesNothing) {
  // Null tables, source and rings: a kernel that looked at any of them for
  // an empty interior would fault.
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    for (int t = 0; t < 5; ++t)
      for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 2}, std::pair{2, -5}}) {
        kOneChannel[t][b](nullptr, nullptr, 1, 1, w, h, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr, 0, 0);
        kInterleaved[t][b](nullptr, nullptr, 1, 1, w, h, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 4, 3);
      }
  }
}

TEST(LinearInterior, RingBookkeepingDoesNotWrapNearTheOffsetLimit) {
  // The previous tap row plus the step lies past the 32-bit range while the
  // next tap row does not: the upper ring row must still hold the row at
  // previous + step (a wrapped sum would refill it from the new row).
  const int32_t step = 200;
  const int64_t base = int64_t{INT32_MAX} - 100;
  const int32_t rowOfs[2] = {static_cast<int32_t>(base), static_cast<int32_t>(base + 50)};
  std::vector<uint8_t> buf(600);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t* src = buf.data() - base;  // only offsets base .. base + 252 are read
  const int32_t colOfs[1] = {0};
  alignas(16) const int16_t xW[2] = {16384, 0};
  const uint16_t yW[2] = {0, 0};  // upper row only
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    alignas(16) int16_t r0[1], r1[1];
    uint8_t dst[2] = {0, 0};
    kOneChannel[0][b](src, dst, step, 1, 1, 2, rowOfs, colOfs, yW, xW, r0, r1, 0, 0);
    EXPECT_EQ(dst[0], buf[0]) << tztest::BuildName(b);
    EXPECT_EQ(dst[1], buf[step]) << tztest::BuildName(b);
  }
}

TEST(LinearInterior, SameSizeCopiesAndConstantSourcesSurvive) {
  // Every weight 0 reproduces the source; a constant source stays constant
  // whatever the weights.
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!BuildSupported(b)) continue;
    const int W = 37, H = 5;
    std::vector<uint8_t> src(W * H);
    for (int i = 0; i < W * H; ++i) src[i] = static_cast<uint8_t>(i * 13);
    std::vector<int32_t> colOfs(W - 1), rowOfs(H - 1);
    for (int x = 0; x < W - 1; ++x) colOfs[x] = x;
    for (int y = 0; y < H - 1; ++y) rowOfs[y] = y * W;
    std::vector<int16_t> xW(2 * (W - 1));
    for (int x = 0; x < W - 1; ++x) {
      xW[2 * x] = 16384;
      xW[2 * x + 1] = 0;
    }
    std::vector<uint16_t> yW(H - 1, 0);
    std::vector<int16_t> r0(W), r1(W);
    std::vector<uint8_t> dst(W * H, 0);
    kOneChannel[0][b](src.data(), dst.data(), W, W, W - 1, H - 1, rowOfs.data(), colOfs.data(),
                      yW.data(), xW.data(), r0.data(), r1.data(), 0, 0);
    for (int y = 0; y < H - 1; ++y)
      for (int x = 0; x < W - 1; ++x)
        ASSERT_EQ(dst[y * W + x], src[y * W + x]) << tztest::BuildName(b);

    std::vector<float> fsrc(W * H, 0.3f), fdst(W * H, 1.0f), f0(W), f1(W), fx(W - 1), fy(H - 1);
    std::vector<uint16_t> usrc(W * H, 65535), udst(W * H, 0);
    std::vector<int16_t> ssrc(W * H, -32768), sdst(W * H, 0);
    for (int x = 0; x < W - 1; ++x) fx[x] = static_cast<float>(x) / W;
    for (int y = 0; y < H - 1; ++y) fy[y] = static_cast<float>(y + 1) / H;
    kOneChannel[1][b](usrc.data(), udst.data(), W, W, W - 1, H - 1, rowOfs.data(), colOfs.data(),
                      fy.data(), fx.data(), f0.data(), f1.data(), 0, 0);
    kOneChannel[2][b](ssrc.data(), sdst.data(), W, W, W - 1, H - 1, rowOfs.data(), colOfs.data(),
                      fy.data(), fx.data(), f0.data(), f1.data(), 0, 0);
    kOneChannel[3][b](fsrc.data(), fdst.data(), W, W, W - 1, H - 1, rowOfs.data(), colOfs.data(),
                      fy.data(), fx.data(), f0.data(), f1.data(), 0, 0);
    for (int y = 0; y < H - 1; ++y)
      for (int x = 0; x < W - 1; ++x) {
        ASSERT_EQ(udst[y * W + x], 65535) << tztest::BuildName(b);
        ASSERT_EQ(sdst[y * W + x], -32768) << tztest::BuildName(b);
        // The (1 - wy) form of the AVX builds may move the last bit.
        if (b < kAvx)
          ASSERT_EQ(fdst[y * W + x], 0.3f) << tztest::BuildName(b);
        else
          ASSERT_FLOAT_EQ(fdst[y * W + x], 0.3f) << tztest::BuildName(b);
      }
  }
}

}  // namespace
