// The edge-replicating six-tap kernels (six-tap table slots 16-21) and their
// row passes against independent models, in every build the processor runs:
// the passes against a plain model of each zone's stated order (the AVX2
// build's fused forms through the hardware FMA) with the interior run in
// the six-tap interior pass's own per-build order, poisoned pixels around
// the readable ones; the kernels against the closed form of their ring
// (position k holds the filtered row clamp(b - 2 + k, b0 - t, B - 1)) at
// positive, zero and negative steps, the buffers the ring leaves each row
// in, and the whole result against the driven six-tap path (border pass
// plus interior).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "../lanczos/lanczos_model.h"
#include "alt_test_support.h"
#include "resize/alternative/replicate.h"
#include "resize/front/resize_driver.h"
#include "resize/front/resize_tables.h"
#include "resize/front/work_size.h"
#include "tz_fma.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace {

using alttest::Fenced;
using alttest::Rng;
using tztest::BuildSupported;
using tztest::kAvx;
using tztest::kAvx2;

constexpr int kBuilds = tz::kBuildCount;
float F(float a, float b, float c) { return tztest::Fma(a, b, c); }

template <class T>
constexpr bool kF32 = std::is_same_v<T, float>;

// The layouts: pixel stride, channels, ring values per destination column.
struct Layout {
  int32_t ps, ch, n;
  const char* name;
};
const Layout kLayouts[] = {{1, 1, 1, "1ch"}, {3, 3, 3, "3ch"}, {4, 3, 3, "3of4"}, {4, 4, 4, "4ch"}};

// L: the pixels before pixel 0 that leftAvail (topAvail) admits.
int32_t Avail(int32_t a) { return a == 0 || a == 1 ? a : 2; }

// ---- the members, by name and through the table ----------------------------------------

template <class T>
struct Members;
#define TZ_REPLICATE_TEST_MEMBERS(Tn, T, slotIndex)                                             \
  template <>                                                                                   \
  struct Members<T> {                                                                           \
    static constexpr int kSlot = slotIndex;                                                     \
    static constexpr decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_1ch) k1[kBuilds] = \
        TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_1ch);                             \
    static constexpr decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_3ch) k3[kBuilds] = \
        TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_3ch);                             \
    static constexpr decltype(&tz_base::ResizeLanczosReplicateRowPass_##Tn##_4ch) k4[kBuilds] = \
        TZ_EACH_BUILD_OF(ResizeLanczosReplicateRowPass_##Tn##_4ch);                             \
    static constexpr ResizeLanczosReplicate1Fn kOne[kBuilds] =                                  \
        TZ_EACH_BUILD_OF(ResizeLanczosReplicate_##Tn##_1ch);                                    \
    static constexpr ResizeLanczosReplicate3or4Fn kMany[kBuilds] =                              \
        TZ_EACH_BUILD_OF(ResizeLanczosReplicate_##Tn##_3or4ch);                                 \
  };
TZ_REPLICATE_TEST_MEMBERS(U8, uint8_t, 0)
TZ_REPLICATE_TEST_MEMBERS(U16, uint16_t, 1)
TZ_REPLICATE_TEST_MEMBERS(F32, float, 2)
#undef TZ_REPLICATE_TEST_MEMBERS

const ResizeLanczosKernels* const kTables[kBuilds] = {
    &tz_base::ResizeLanczosTable, &tz_ssse3::ResizeLanczosTable, &tz_sse41::ResizeLanczosTable,
    &tz_avx::ResizeLanczosTable, &tz_avx2::ResizeLanczosTable};

template <class T>
void RowPass(int b, const Layout& L, const T* row, const int32_t* colOfs, const float* xW,
             float* out, int32_t width, int32_t leftAvail, int32_t rightBound) {
  if (L.ch == 1)
    Members<T>::k1[b](row, colOfs, xW, out, width, leftAvail, rightBound);
  else if (L.ch == 3)
    Members<T>::k3[b](row, L.ps, colOfs, xW, out, width, leftAvail, rightBound);
  else
    Members<T>::k4[b](row, colOfs, xW, out, width, leftAvail, rightBound);
}

// ---- the row pass model -----------------------------------------------------------------

enum class Zone { L0, L1, R3, R2, R1 };

// p[k + 2] is the sample of the pixel k taps from the centre.
float EdgeModel(bool fused, Zone z, bool leftZero, const float* p, const float* w) {
  const float m2 = p[0], m1 = p[1], p0 = p[2], p1 = p[3], p2 = p[4], p3 = p[5];
  const float w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5];
  switch (z) {
    case Zone::L0:
      if (fused) return F((w0 + w1) + w2, p0, F(p3, w5, F(p1, w3, p2 * w4)));
      return ((w0 + w1) + w2) * p0 + ((p1 * w3 + p2 * w4) + p3 * w5);
    case Zone::L1:
      if (fused) return F(m1, w0, F(p1, w3, p2 * w4)) + F(m1, w1, F(p0, w2, p3 * w5));
      return (w0 + w1) * m1 + (((p0 * w2 + p1 * w3) + p2 * w4) + p3 * w5);
    case Zone::R3:
      if (fused && leftZero) return F(p2, w4, F(m2, w0, m1 * w1)) + F(p2, w5, F(p1, w3, p0 * w2));
      if (fused) return F(p2, w4, F(m1, w1, p0 * w2)) + F(p2, w5, F(m2, w0, p1 * w3));
      if (leftZero) return (w4 + w5) * p2 + (((p1 * w3 + m2 * w0) + m1 * w1) + p0 * w2);
      return (w4 + w5) * p2 + (((m2 * w0 + m1 * w1) + p0 * w2) + p1 * w3);
    case Zone::R2:
      if (fused && leftZero) return F((w3 + w4) + w5, p1, F(m1, w1, F(p0, w2, m2 * w0)));
      if (fused) return F((w3 + w4) + w5, p1, F(p0, w2, F(m2, w0, m1 * w1)));
      if (leftZero) return ((w3 + w4) + w5) * p1 + ((p0 * w2 + m2 * w0) + m1 * w1);
      return ((w3 + w4) + w5) * p1 + ((m2 * w0 + m1 * w1) + p0 * w2);
    case Zone::R1:
      if (fused) return F(((w2 + w3) + w4) + w5, p0, F(m2, w0, m1 * w1));
      return (((w2 + w3) + w4) + w5) * p0 + (m2 * w0 + m1 * w1);
  }
  return 0.0f;
}

// The walk of a row pass over its zones, as stated: left zones, the run of
// centres below rightBound - 3 (the interior pass's values), right zones;
// the walk ends at the first column no zone still to come takes.
template <class T>
void RowModel(int b, const Layout& L, const T* row, const int32_t* colOfs, const float* xW,
              float* out, int32_t width, int32_t leftAvail, int32_t R) {
  const int64_t S = L.ps == 3 ? 3 : L.ps == 1 ? 1 : 4;
  const int n = L.n;
  const bool leftZero = leftAvail == 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  int32_t x = 0;
  // Only the taps a zone reads are loaded; the others stay NaN.
  const auto zone = [&](Zone z, int64_t c, int first, int last) {
    for (; x < width && colOfs[x] == c * S; ++x)
      for (int i = 0; i < n; ++i) {
        float p[6];
        for (int k = -2; k <= 3; ++k)
          p[k + 2] = k >= first && k <= last ? float(row[(c + k) * S + i]) : nan;
        out[n * x + i] = EdgeModel(b == kAvx2, z, leftZero, p, xW + 6 * x);
      }
  };
  if (leftAvail == 0) {
    zone(Zone::L0, 0, 0, 3);
    zone(Zone::L1, 1, -1, 3);
  } else if (leftAvail == 1) {
    zone(Zone::L1, 0, -1, 3);
  }
  const int32_t x0 = x;
  while (x < width && colOfs[x] < (R - 3) * S) ++x;
  const int32_t m = x - x0;
  const bool xW16 = reinterpret_cast<uintptr_t>(xW + 6 * x0) % 16 == 0;
  for (int32_t j = x0; j < x; ++j) {
    const float* w = xW + 6 * j;
    const T* c = row + colOfs[j];
    if (n == 1) {
      const T* s = c - 2;
      if (kF32<T> && b == kAvx2)
        out[j] = F(w[1], float(c[-1]), F(w[2], float(c[0]), w[4] * float(c[2]))) +
                 F(w[0], float(c[-2]), F(w[3], float(c[1]), w[5] * float(c[3])));
      else if (kF32<T> && b == kAvx)
        out[j] = ((((w[0] * float(c[-2]) + w[1] * float(c[-1])) + w[2] * float(c[0])) +
                   w[3] * float(c[1])) +
                  w[4] * float(c[2])) +
                 w[5] * float(c[3]);
      else
        out[j] = lzmodel::RowValue1(b, s, w, j - x0, m, xW16);
    } else {
      for (int i = 0; i < n; ++i) {
        float t[6];
        for (int k = 0; k < 6; ++k) t[k] = float(c[(k - 2) * S + i]);
        out[n * j + i] = lzmodel::RowValueN(b, kF32<T> && n == 4, t, w);
      }
    }
  }
  zone(Zone::R3, R - 3, -2, 2);
  zone(Zone::R2, R - 2, -2, 1);
  zone(Zone::R1, R - 1, -2, 0);
}

// ---- inputs ---------------------------------------------------------------------------------

template <class T>
T RandomSample(Rng& r) {
  if constexpr (kF32<T>) {
    if (r.Below(12) == 0) return r.Below(2) ? -0.0f : 3.0e6f;
    return r.Unit() * 2000.0f - 700.0f;
  } else {
    return T(r.Next() >> (32 - 8 * sizeof(T)));
  }
}
// What a sample that must never enter a result holds.
template <class T>
T Poison() {
  if constexpr (kF32<T>)
    return std::numeric_limits<float>::quiet_NaN();
  else
    return std::numeric_limits<T>::max();
}
float RandomWeight(Rng& r) { return r.Unit() * 1.3f - 0.3f; }

// One source row: two poisoned pixels, the L readable pixels before pixel 0,
// pixels 0 .. R - 1; the last readable sample lies right before a guard page.
// The samples of a pixel beyond the first n (the fourth of three-of-four)
// are poisoned too.
template <class T>
struct SourceRow {
  Fenced<T> mem;
  T* row;
  SourceRow(const Layout& L, int32_t left, int32_t R, Rng& r)
      : mem(size_t(2 + left + R) * L.ps, false) {
    for (size_t i = 0; i < mem.size(); ++i) {
      const size_t pixel = i / size_t(L.ps), k = i % size_t(L.ps);
      mem[i] = pixel < 2 || k >= size_t(L.n) ? Poison<T>() : RandomSample<T>(r);
    }
    row = mem.data() + size_t(2 + left) * L.ps;
  }
};

// Ascending base columns inside 0 .. R - 1 with repeats (enlarging) and
// jumps (reducing), as entries on the pixel grid.
std::vector<int32_t> BaseColumns(Rng& r, int32_t width, int32_t R, int32_t S) {
  std::vector<int32_t> c(size_t(width > 0 ? width : 0));
  int32_t at = r.Below(3) == 0 ? r.Below(R) : r.Below(3);
  const int32_t steps[] = {0, 0, 1, 1, 1, 2, 3};
  for (int32_t x = 0; x < width; ++x) {
    c[size_t(x)] = std::min(at, R - 1) * S;
    at += steps[r.Below(7)];
  }
  return c;
}

bool SameBits(const void* a, const void* b, size_t bytes) {
  return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

constexpr float kStale = -7.25f;  // a ring value the pass must leave alone

template <class T>
void CheckRowPasses(uint32_t seed) {
  Rng rng{seed};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t leftAvail : {0, 1, 2, 7, -1})
        for (int32_t width = 0; width <= 40; ++width)
          for (int32_t wShift : {0, 2}) {
            const int32_t left = Avail(leftAvail);
            const int32_t R = 5 - left + rng.Below(12);
            SourceRow<T> src(L, left, R, rng);
            std::vector<int32_t> cols = BaseColumns(rng, width, R, L.ps);
            // Now and then the last columns lie past the row: the walk ends there.
            if (width > 2 && rng.Below(5) == 0) cols[size_t(width) - 1] = R * L.ps;
            Fenced<int32_t> colOfs(static_cast<size_t>(width));
            if (!cols.empty()) std::memcpy(colOfs.data(), cols.data(), cols.size() * 4);
            Fenced<float> xW(6 * size_t(width) + 2);
            for (size_t i = 0; i < xW.size(); ++i) xW[i] = RandomWeight(rng);
            Fenced<float> out(size_t(L.n) * width);
            for (size_t i = 0; i < out.size(); ++i) out[i] = kStale;
            std::vector<float> model(out.size(), kStale);
            RowModel<T>(b, L, src.row, colOfs.data(), xW.data() + wShift, model.data(), width,
                        leftAvail, R);
            RowPass<T>(b, L, src.row, colOfs.data(), xW.data() + wShift, out.data(), width,
                       leftAvail, R);
            ASSERT_TRUE(SameBits(out.data(), model.data(), model.size() * 4))
                << tztest::BuildName(b) << " " << L.name << " leftAvail " << leftAvail << " R " << R
                << " width " << width << " xW+" << wShift;
            ASSERT_TRUE(src.mem.Intact() && colOfs.Intact() && xW.Intact() && out.Intact());
          }
  }
}

TEST(ReplicateRowPass, EachZoneFollowsItsOrderU8) { CheckRowPasses<uint8_t>(11); }
TEST(ReplicateRowPass, EachZoneFollowsItsOrderU16) { CheckRowPasses<uint16_t>(12); }
TEST(ReplicateRowPass, EachZoneFollowsItsOrderF32) { CheckRowPasses<float>(13); }

// rightBound 5, leftAvail 0, centres 0 .. 4: zones L0, L1, R3, R2, R1 in
// turn; each value is the six-tap sum with its taps clamped into pixels
// 0 .. 4, exact in f32 for these weights; nothing outside is read.
TEST(ReplicateRowPass, FiveColumnRowRunsEveryEdgeZone) {
  const float weights[6] = {1, 2, 3, 4, 5, 6};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts) {
      Fenced<uint8_t> row(size_t(5) * L.ps, false);
      for (int32_t k = 0; k < 5; ++k)
        for (int32_t i = 0; i < L.ps; ++i)
          row[size_t(k * L.ps + i)] = uint8_t(i < L.n ? 10 * (k + 1) + i : 255);
      Fenced<int32_t> colOfs(5);
      for (int32_t x = 0; x < 5; ++x) colOfs[x] = x * L.ps;
      Fenced<float> xW(30);
      for (int i = 0; i < 30; ++i) xW[i] = weights[i % 6];
      Fenced<float> out(size_t(5) * L.n);
      RowPass<uint8_t>(b, L, row.data(), colOfs.data(), xW.data(), out.data(), 5, 0, 5);
      const float expected[5] = {530, 710, 850, 950, 1010};
      for (int32_t x = 0; x < 5; ++x)
        for (int32_t i = 0; i < L.n; ++i)
          EXPECT_EQ(out[size_t(x * L.n + i)], expected[x] + 21.0f * float(i))
              << tztest::BuildName(b) << " " << L.name << " column " << x << " sample " << i;
      EXPECT_TRUE(row.Intact() && out.Intact());
    }
  }
}

// Weights (0, 0, 1, 0, 0, 0) give back each centre pixel, edge or not.
TEST(ReplicateRowPass, CentreWeightReproducesTheCentrePixel) {
  Rng rng{5};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t leftAvail : {0, 1, 2}) {
        const int32_t left = Avail(leftAvail), R = 9, width = 23;
        SourceRow<uint16_t> src(L, left, R, rng);
        std::vector<int32_t> cols = BaseColumns(rng, width, R, L.ps);
        std::vector<float> xW(6 * width, 0.0f), out(size_t(width) * L.n + 4);
        for (int32_t x = 0; x < width; ++x) xW[6 * size_t(x) + 2] = 1.0f;
        float* o =
            out.data() + (L.n == 4 ? (4 - reinterpret_cast<uintptr_t>(out.data()) / 4 % 4) % 4 : 0);
        RowPass<uint16_t>(b, L, src.row, cols.data(), xW.data(), o, width, leftAvail, R);
        for (int32_t x = 0; x < width; ++x)
          for (int32_t i = 0; i < L.n; ++i)
            EXPECT_EQ(o[x * L.n + i], float(src.row[cols[size_t(x)] + i]))
                << L.name << " column " << x;
      }
  }
}

// Rows the callers' guarantees exclude (too narrow for the edge zones,
// entries below 0, past the row, off the pixel grid or going back) read
// nothing outside pixels -L .. rightBound - 1: the guard page follows the
// last readable sample, the two pixels before pixel -L and every unused
// fourth sample hold NaN, so any such read that reached a value shows (off
// the grid only where every sample of a pixel counts: there a fourth
// sample is one of the row's).
TEST(ReplicateRowPass, EntriesOutsideTheGuaranteesReadOnlyTheRow) {
  Rng rng{17};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t leftAvail : {0, 1, 2})
        for (int32_t R = 1; R <= 9; ++R)
          for (int trial = 0; trial < 12; ++trial) {
            const int32_t left = Avail(leftAvail), width = 1 + rng.Below(24);
            SourceRow<float> src(L, left, R, rng);
            Fenced<int32_t> colOfs(static_cast<size_t>(width));
            for (int32_t x = 0; x < width; ++x)
              colOfs[size_t(x)] = (rng.Below(R + 6) - 3) * L.ps +
                                  (rng.Below(4) == 0 && L.ps == L.n ? rng.Below(L.ps) : 0);
            Fenced<float> xW(6 * size_t(width));
            for (size_t i = 0; i < xW.size(); ++i) xW[i] = RandomWeight(rng);
            Fenced<float> out(size_t(L.n) * width);
            for (size_t i = 0; i < out.size(); ++i) out[i] = kStale;
            RowPass<float>(b, L, src.row, colOfs.data(), xW.data(), out.data(), width, leftAvail,
                           R);
            for (size_t i = 0; i < out.size(); ++i)
              ASSERT_FALSE(std::isnan(out[i]))
                  << tztest::BuildName(b) << " " << L.name << " leftAvail " << leftAvail << " R "
                  << R << " value " << i;
            ASSERT_TRUE(src.mem.Intact() && colOfs.Intact() && xW.Intact() && out.Intact());
          }
  }
}

// A width below 1 writes nothing and reads nothing.
TEST(ReplicateRowPass, EmptyWidthTouchesNothing) {
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t width : {0, -1, -40}) {
        RowPass<uint8_t>(b, L, nullptr, nullptr, nullptr, nullptr, width, 0, 5);
        RowPass<float>(b, L, nullptr, nullptr, nullptr, nullptr, width, 2, 3);
      }
  }
}

// ---- the kernels ----------------------------------------------------------------------------

// One call of a kernel over a source of rows -t .. B - 1 (t from topAvail),
// stored top-down (dir 1), bottom-up (dir -1) or as one row that every step
// of 0 reads (dir 0). The source ends at a guard page after its last row in
// memory; each ring row and the destination are fenced.
template <class T>
struct KernelRun {
  Layout L;
  int32_t width, B, R, leftAvail, topAvail, stepOne, dir;
  std::vector<int32_t> base;  // b(y); height = its size unless given
  int32_t height;
  int32_t step = 0, left = 0, top = 0, rowLen = 0;
  std::unique_ptr<Fenced<T>> mem;
  std::vector<int32_t> colOfs;
  std::vector<float> xW, yW;
  std::vector<std::unique_ptr<Fenced<float>>> ring;
  std::unique_ptr<Fenced<T>> dst;
  int32_t dstStep = 0;
  std::vector<T> dstBefore;

  KernelRun(const Layout& layout, int32_t w, int32_t rows, int32_t srcW, int32_t la, int32_t ta,
            int32_t one, int32_t d, std::vector<int32_t> b, Rng& r, int32_t h = -1000)
      : L(layout),
        width(w),
        B(rows),
        R(srcW),
        leftAvail(la),
        topAvail(ta),
        stepOne(one),
        dir(d),
        base(std::move(b)) {
    height = h == -1000 ? int32_t(base.size()) : h;
    left = Avail(leftAvail), top = Avail(topAvail);
    rowLen = (left + R) * L.ps;
    step = rowLen + r.Below(3);
    const int32_t stored = dir == 0 ? 1 : top + B;
    mem = std::make_unique<Fenced<T>>(size_t(stored - 1) * step + rowLen, false);
    for (size_t i = 0; i < mem->size(); ++i) (*mem)[i] = RandomSample<T>(r);
    for (int32_t y = 0; y < stored; ++y)
      for (int32_t i = 0; i < rowLen; ++i)
        if (i % L.ps >= L.n) (*mem)[size_t(y) * step + i] = Poison<T>();
    colOfs = BaseColumns(r, width, R, L.ps);
    xW.resize(6 * size_t(std::max(width, 0)));
    for (float& v : xW) v = RandomWeight(r);
    yW.resize(6 * base.size());
    for (float& v : yW) v = RandomWeight(r);
    for (int k = 0; k < 6; ++k) {
      ring.push_back(std::make_unique<Fenced<float>>(size_t(std::max(width, 0)) * L.n));
      for (size_t i = 0; i < ring.back()->size(); ++i) (*ring.back())[i] = kStale;
    }
    dstStep = std::max(width, 0) * L.ps + 3;
    const size_t dstLen =
        base.empty() ? 8 : size_t(base.size() - 1) * dstStep + size_t(std::max(width, 0)) * L.ps;
    dst = std::make_unique<Fenced<T>>(dstLen);
    for (size_t i = 0; i < dstLen; ++i) (*dst)[i] = T(0x5A);
    dstBefore.assign(dst->data(), dst->data() + dstLen);
  }

  int32_t SrcStep() const { return dir * step; }
  // Pixel 0 of source row r (any row when the step is 0).
  const T* Row(int32_t r) const {
    if (dir == 0) return mem->data() + left * L.ps;
    const int32_t at = dir > 0 ? top + r : B - 1 - r;
    return mem->data() + size_t(at) * step + left * L.ps;
  }
  std::vector<int32_t> RowOfs() const {
    std::vector<int32_t> o;
    for (int32_t b : base) o.push_back(b * SrcStep());
    return o;
  }

  void Run(int b, bool throughTable) {
    const std::vector<int32_t> rowOfs = RowOfs();
    float* r[6];
    for (int k = 0; k < 6; ++k) r[k] = ring[size_t(k)]->data();
    const int32_t* ro = rowOfs.empty() ? nullptr : rowOfs.data();
    if (L.ch == 1) {
      const ResizeLanczosReplicate1Fn fn =
          throughTable ? kTables[b]->replicate1[Members<T>::kSlot] : Members<T>::kOne[b];
      fn(Row(0), dst->data(), SrcStep(), dstStep, width, height, ro, colOfs.data(), yW.data(),
         xW.data(), r[0], r[1], r[2], r[3], r[4], r[5], leftAvail, topAvail, R, B, stepOne);
    } else {
      const ResizeLanczosReplicate3or4Fn fn =
          throughTable ? kTables[b]->replicate3or4[Members<T>::kSlot] : Members<T>::kMany[b];
      fn(Row(0), dst->data(), SrcStep(), dstStep, width, height, ro, colOfs.data(), yW.data(),
         xW.data(), r[0], r[1], r[2], r[3], r[4], r[5], leftAvail, topAvail, R, B, stepOne, L.ps,
         L.ch);
    }
  }

  // Source row r filtered by the model of build b's row pass.
  std::vector<float> Filtered(int b, int32_t r) const {
    std::vector<float> out(size_t(width) * L.n, kStale);
    RowModel<T>(b, L, Row(r), colOfs.data(), xW.data(), out.data(), width, leftAvail, R);
    return out;
  }
  int32_t Clamp(int32_t r) const { return std::min(std::max(r, base[0] - top), B - 1); }

  // The destination as build b writes it when destination row y is formed
  // from the filtered rows rows[y][0 .. 5].
  std::vector<T> Expected(int b, const std::vector<std::array<int32_t, 6>>& rows) const {
    std::vector<T> out = dstBefore;
    const bool contiguous = L.ps == L.ch;
    const size_t count = size_t(width) * L.ch;
    for (int32_t y = 0; y < height; ++y) {
      std::vector<float> f[6];
      const float* p[6];
      for (int k = 0; k < 6; ++k)
        f[k] = Filtered(b, rows[size_t(y)][size_t(k)]), p[k] = f[k].data();
      for (size_t i = 0; i < count; ++i) {
        const float v =
            lzmodel::ColumnValue(b, kF32<T> && contiguous, p, i, count, yW.data() + 6 * y);
        const size_t at = size_t(y) * dstStep + (contiguous ? i : i / 3 * 4 + i % 3);
        out[at] = lzmodel::InteriorStore<T>(v);
      }
    }
    return out;
  }
  // The ring of every destination row by the closed form.
  std::vector<std::array<int32_t, 6>> ClosedForm() const {
    std::vector<std::array<int32_t, 6>> rows;
    for (int32_t y = 0; y < height; ++y) {
      std::array<int32_t, 6> a;
      for (int k = 0; k < 6; ++k) a[size_t(k)] = dir == 0 ? 0 : Clamp(base[size_t(y)] - 2 + k);
      rows.push_back(a);
    }
    return rows;
  }
  bool FencesIntact() {
    bool ok = mem->Intact() && dst->Intact();
    for (auto& r : ring) ok = ok && r->Intact();
    return ok;
  }
  bool DstIs(const std::vector<T>& v) {
    return SameBits(dst->data(), v.data(), v.size() * sizeof(T));
  }
  bool RingHolds(int b, int k, int32_t r) {
    const std::vector<float> f = Filtered(b, r);
    return SameBits(ring[size_t(k)]->data(), f.data(), f.size() * 4);
  }
};

// Base rows that keep the callers' guarantees: from row 0 for sources of
// one or two rows, else at most B - 3; never back, by at most one row a
// destination row in step-one mode.
std::vector<int32_t> BaseRows(Rng& r, int32_t height, int32_t B, bool stepOne) {
  std::vector<int32_t> b;
  int32_t at = B <= 2 ? 0 : r.Below(B - 2);
  const int32_t jumps[] = {0, 0, 1, 1, 2, 3, 5, 7};
  for (int32_t y = 0; y < height; ++y) {
    b.push_back(at);
    at = std::min(B - 1, at + (stepOne ? r.Below(2) : jumps[r.Below(8)]));
  }
  return b;
}

constexpr int32_t kLefts[] = {0, 1, 2, 5};
constexpr int32_t kTops[] = {0, 1, 2, 3, -1};

template <class T>
void CheckKernels(uint32_t seed) {
  Rng rng{seed};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t dir : {1, -1, 0})
        for (int32_t stepOne : {0, 1})
          for (int32_t width = 1; width <= 40; ++width) {
            const int32_t height = 1 + rng.Below(6);
            const int32_t B = 1 + rng.Below(9);
            const int32_t leftAvail = kLefts[rng.Below(4)];
            const int32_t topAvail = kTops[rng.Below(5)];
            const int32_t R = 5 - Avail(leftAvail) + rng.Below(10);
            KernelRun<T> run(L, width, B, R, leftAvail, topAvail, stepOne, dir,
                             BaseRows(rng, height, B, stepOne), rng);
            const std::vector<T> expected = run.Expected(b, run.ClosedForm());
            for (bool table : {true, false}) {
              run.Run(b, table);
              ASSERT_TRUE(run.DstIs(expected))
                  << tztest::BuildName(b) << " " << L.name << " dir " << dir << " stepOne "
                  << stepOne << " width " << width << " height " << height << " B " << B
                  << " topAvail " << topAvail << " leftAvail " << leftAvail
                  << (table ? " (slot)" : " (by name)");
              ASSERT_TRUE(run.FencesIntact());
            }
          }
  }
}

TEST(ReplicateKernel, RingHoldsTheClampedRowsU8) { CheckKernels<uint8_t>(31); }
TEST(ReplicateKernel, RingHoldsTheClampedRowsU16) { CheckKernels<uint16_t>(32); }
TEST(ReplicateKernel, RingHoldsTheClampedRowsF32) { CheckKernels<float>(33); }

// The buffers the ring leaves each filtered row in, worked by hand: new
// rows come in from the bottom of the window up, each into the buffer of
// the row that left at the top, and rows that stay never move.
TEST(ReplicateKernel, RefillOrderLeavesEachRowInItsBuffer) {
  const struct {
    int32_t B, topAvail, stepOne;
    std::vector<int32_t> base;
    int32_t buffers[6];  // the row each ring buffer holds on return
  } cases[] = {
      // Priming rows 0 .. 4 into buffers 1 .. 5; 2 brings 5 into buffer 0;
      // 3 brings 6 into 1; 5 brings 8 into 2, then 7 into 3; 9 brings 12
      // into 4, 11 into 5, 10 into 0, 9 into 1.
      {20, 2, 0, {2, 2, 3, 5, 9}, {10, 9, 8, 7, 12, 11}},
      // A jump of six or more rows refills all six, base + 3 first and
      // base - 2 last (here clamped to the last row 11).
      {12, 2, 0, {2, 2, 3, 5, 11}, {11, 11, 9, 10, 11, 11}},
      // Step-one mode: one row per advance, then copies of the newest row
      // from base row B - 3 on.
      {6, 0, 1, {0, 0, 1, 2, 3, 4, 5}, {3, 4, 5, 5, 5, 5}},
      // A first base row at B - 3: row 0 brings in the last row at once.
      {7, 1, 0, {4}, {6, 3, 3, 4, 5, 6}},
  };
  Rng rng{41};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const auto& c : cases)
      for (int32_t dir : {1, -1})
        for (const Layout& L : kLayouts) {
          KernelRun<float> run(L, 7, c.B, 8, 0, c.topAvail, c.stepOne, dir, c.base, rng);
          run.Run(b, true);
          ASSERT_TRUE(run.DstIs(run.Expected(b, run.ClosedForm()))) << L.name << " dir " << dir;
          for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(run.RingHolds(b, k, c.buffers[k]))
                << tztest::BuildName(b) << " " << L.name << " dir " << dir << " buffer " << k
                << " row " << c.buffers[k];
          EXPECT_TRUE(run.FencesIntact());
        }
  }
}

// A first base row in the last two rows of a source of three or more (the
// first fill's rows b0 + 1 and b0 + 2 lie below the source): every row is
// clamped to row B - 1, nothing past it is read (the guard page follows it
// when the rows are stored top-down), and the result is the clamped one.
TEST(ReplicateKernel, FirstFillBelowTheSourceIsClamped) {
  Rng rng{43};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t B : {3, 4, 7})
        for (int32_t first : {B - 2, B - 1})
          for (int32_t stepOne : {0, 1})
            for (int32_t dir : {1, -1}) {
              std::vector<int32_t> base = {first, first, B - 1};
              KernelRun<uint8_t> run(L, 9, B, 6, 0, 2, stepOne, dir, base, rng);
              run.Run(b, true);
              EXPECT_TRUE(run.DstIs(run.Expected(b, run.ClosedForm())))
                  << tztest::BuildName(b) << " " << L.name << " B " << B << " b0 " << first;
              EXPECT_TRUE(run.FencesIntact());
            }
  }
}

// Outside the guarantees, as stated: a base row that goes back brings in
// nothing and the row takes the last ring with its own weights; in step-one
// mode an advance of two rows brings in only one, so the ring lags.
TEST(ReplicateKernel, RowsThatGoBackOrJumpInStepOneModeReuseTheRing) {
  Rng rng{47};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (int32_t dir : {1, -1}) {
        KernelRun<uint16_t> back(L, 11, 12, 7, 1, 2, 0, dir, {3, 5, 4}, rng);
        back.Run(b, true);
        EXPECT_TRUE(back.DstIs(
            back.Expected(b, {{1, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 7, 8}, {3, 4, 5, 6, 7, 8}})));
        KernelRun<uint16_t> lag(L, 11, 12, 7, 1, 2, 1, dir, {2, 4, 5}, rng);
        lag.Run(b, true);
        EXPECT_TRUE(lag.DstIs(
            lag.Expected(b, {{0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 7}, {2, 3, 4, 5, 7, 8}})))
            << tztest::BuildName(b) << " " << L.name << " dir " << dir;
        EXPECT_TRUE(back.FencesIntact() && lag.FencesIntact());
      }
  }
}

// A width below 1 touches nothing: no source row, ring row or destination
// sample (null pointers everywhere).
TEST(ReplicateKernel, EmptyWidthTouchesNothing) {
  const int32_t rowOfs[2] = {0, 0};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (int32_t width : {0, -1, -64}) {
      for (int k = 0; k < 3; ++k) {
        kTables[b]->replicate1[k](nullptr, nullptr, 4, 4, width, 2, rowOfs, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                  0, 5, 3, 0);
        kTables[b]->replicate3or4[k](nullptr, nullptr, 4, 4, width, 2, rowOfs, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     0, 0, 5, 3, 1, 4, 3);
      }
    }
  }
}

// ---- against the driven six-tap path ---------------------------------------------------------

// The whole image through ResizeDriver (border pass plus interior kernel)
// and through the edge-replicating kernel with the same centres and
// weights, the edges replicated (leftAvail and topAvail 0, the whole source
// readable): they differ only by the border pass's summation order and its
// biased rounding (trunc(v + 0.5000001) against ties to even), so integer
// samples agree within one and f32 ones to a few units in the last place of
// the largest term.
const decltype(&tz_base::ResizeDriver) kDrivers[kBuilds] = TZ_EACH_BUILD_OF(ResizeDriver);
const decltype(&tz_base::ResizeLanczosWeights) kWeights[kBuilds] =
    TZ_EACH_BUILD_OF(ResizeLanczosWeights);

// One axis as the driver maps it: centre floor(c) and fraction c - floor(c)
// of c = (d + 0.5) * ratio + offset - 0.5 (exact for these ratios).
void MapAxis(int32_t n, double ratio, double offset, std::vector<int32_t>* centre,
             std::vector<float>* frac) {
  for (int32_t d = 0; d < n; ++d) {
    const double c = (d + 0.5) * ratio + (offset - 0.5);
    const double i = std::floor(c);
    centre->push_back(int32_t(i));
    frac->push_back(float(c - i));
  }
}

template <class T>
void CheckAgainstDriver() {
  struct Case {
    int32_t sw, sh, dw, dh;
    double xOffset, yOffset;  // keep every centre inside the source
  };
  // Identity, reductions by 2 and 3, enlargements by 2 (shifted a quarter
  // pixel so the first centre is 0), and a mixed one.
  const Case cases[] = {{9, 7, 9, 7, 0, 0},         {14, 12, 7, 6, 0, 0},
                        {21, 18, 7, 6, 0, 0},       {7, 6, 14, 12, 0.25, 0.25},
                        {6, 6, 12, 12, 0.25, 0.25}, {12, 7, 6, 14, 0, 0.25}};
  Rng rng{61};
  for (int b = 0; b < kBuilds; ++b) {
    if (!BuildSupported(b)) continue;
    for (const Layout& L : kLayouts)
      for (const Case& c : cases) {
        const size_t srcLen = size_t(c.sw) * L.ps * c.sh;
        Fenced<T> src(srcLen, false);
        for (size_t i = 0; i < srcLen; ++i) src[i] = RandomSample<T>(rng);
        const int32_t dstStep = c.dw * L.ps;
        std::vector<T> driven(size_t(dstStep) * c.dh, T(0x33)), replicated = driven;
        const double xr = double(c.sw) / c.dw, yr = double(c.sh) / c.dh;
        int32_t size = 0;
        ASSERT_EQ(StatusOk, tz_base::CalcResizeWorkSize({0, 0, c.sw, c.sh}, {0, 0, c.dw, c.dh},
                                                        L.ch, InterpLanczos3, &size));
        std::vector<uint8_t> work(static_cast<size_t>(size));
        ASSERT_EQ(StatusOk, kDrivers[b]({.src = src.data(),
                                         .srcSize = {c.sw, c.sh},
                                         .srcStep = c.sw * L.ps * int32_t(sizeof(T)),
                                         .dst = driven.data(),
                                         .dstStep = dstStep * int32_t(sizeof(T)),
                                         .dstX = 0,
                                         .dstY = 0,
                                         .dstWidth = c.dw,
                                         .dstHeight = c.dh,
                                         .xRatio = xr,
                                         .yRatio = yr,
                                         .xOffset = c.xOffset,
                                         .yOffset = c.yOffset,
                                         .norm = 0.0,
                                         .mode = ResizeMode::Lanczos3,
                                         .buffer = work.data(),
                                         .layout = {L.ps, L.ch, 0},
                                         .sampleType = tztest::kSampleTypeOf<T>}));

        std::vector<int32_t> cx, cy;
        std::vector<float> fx, fy;
        MapAxis(c.dw, xr, c.xOffset, &cx, &fx);
        MapAxis(c.dh, yr, c.yOffset, &cy, &fy);
        std::vector<float> xW(6 * size_t(c.dw) + 4), yW(6 * size_t(c.dh) + 4);
        kWeights[b](fx.data(), uint32_t(c.dw), xW.data(), ResizeLanczosSampleTable);
        kWeights[b](fy.data(), uint32_t(c.dh), yW.data(), ResizeLanczosSampleTable);
        std::vector<int32_t> colOfs, rowOfs;
        for (int32_t x : cx) colOfs.push_back(x * L.ps);
        for (int32_t y : cy) rowOfs.push_back(y * c.sw * L.ps);
        std::vector<std::unique_ptr<Fenced<float>>> ring;
        float* r[6];
        for (int k = 0; k < 6; ++k) {
          ring.push_back(std::make_unique<Fenced<float>>(size_t(c.dw) * L.n));
          r[k] = ring.back()->data();
        }
        ASSERT_GE(cy[0], 0);
        ASSERT_LE(cy[0], c.sh - 3);
        if (L.ch == 1)
          kTables[b]->replicate1[Members<T>::kSlot](src.data(), replicated.data(), c.sw, dstStep,
                                                    c.dw, c.dh, rowOfs.data(), colOfs.data(),
                                                    yW.data(), xW.data(), r[0], r[1], r[2], r[3],
                                                    r[4], r[5], 0, 0, c.sw, c.sh, 0);
        else
          kTables[b]->replicate3or4[Members<T>::kSlot](
              src.data(), replicated.data(), c.sw * L.ps, dstStep, c.dw, c.dh, rowOfs.data(),
              colOfs.data(), yW.data(), xW.data(), r[0], r[1], r[2], r[3], r[4], r[5], 0, 0, c.sw,
              c.sh, 0, L.ps, L.ch);
        double largest = 0;
        for (size_t i = 0; i < srcLen; ++i)
          if (i % size_t(L.ps) < size_t(L.n))
            largest = std::max(largest, std::fabs(double(src[i])));
        for (size_t i = 0; i < driven.size(); ++i) {
          const double d = double(driven[i]), e = double(replicated[i]);
          const double tolerance = kF32<T> ? largest * 4e-6 : 1.0;
          ASSERT_LE(std::fabs(d - e), tolerance)
              << tztest::BuildName(b) << " " << L.name << " " << c.sw << "x" << c.sh << "->" << c.dw
              << "x" << c.dh << " sample " << i;
        }
        EXPECT_TRUE(src.Intact());
        for (auto& f : ring) EXPECT_TRUE(f->Intact());
      }
  }
}

TEST(ReplicateKernel, AgreesWithTheDrivenPathU8) { CheckAgainstDriver<uint8_t>(); }
TEST(ReplicateKernel, AgreesWithTheDrivenPathU16) { CheckAgainstDriver<uint16_t>(); }
TEST(ReplicateKernel, AgreesWithTheDrivenPathF32) { CheckAgainstDriver<float>(); }

}  // namespace
