/*
 * Runs the Lanczos row, column and interior functions of each build, mostly on pseudo-random input
 * from fixed seeds, and compares the results with the reference functions in lzmodel without any
 * tolerance. Members<T> holds one function table per pass, indexed by the build number that is the
 * test parameter. Row passes turn source samples into float ring rows, column passes combine six
 * ring rows into destination samples, and the interior kernels do both while moving the ring
 * through the source. Each pass is checked alone, then the ring order with rows whose values
 * identify them, and last the whole composition.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "lanczos_model.h"
#include "resize/lanczos/lanczos.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

using lzmodel::Bits;

// A linear congruential generator whose modulus of 2^32 comes from unsigned wraparound. A fixed
// seed gives every build the same data, but adding or reordering a draw changes everything drawn
// after it.
struct Rng {
  uint32_t s;
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // Dropping the low 8 bits discards the weakest bits of such a generator and leaves 24, so
  // dividing by 2^24 gives a value from 0 up to but not including 1.
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
  // The shifted value is below 2^24, so the cast cannot turn negative and the result lies in 0 to
  // n - 1. n must be positive, since zero would divide by zero.
  int32_t Below(int32_t n) { return int32_t(Next() >> 8) % n; }
};

template <class T>
T RandomSample(Rng& r) {
  if constexpr (std::is_floating_point_v<T>) {
    // Spans about -700 to 1300, so float sources hold both signs and fractions.
    return T(r.Unit() * 2000 - 700);
  } else {
    const double lo = double(std::numeric_limits<T>::lowest()),
                 hi = double(std::numeric_limits<T>::max());
    // This draw only chooses between an extreme and an ordinary value; the ordinary value takes a
    // fresh draw, so it still covers the full range.
    const double u = r.Unit();
    // Extremes now and then: they must widen exactly.
    if (u < 0.1) return T(lo);
    if (u > 0.9) return T(hi);
    // The + 1 makes the highest value reachable: for uint8_t the product is below 256 and floor
    // gives 0 to 255. For int16_t it is -32768 plus 0 to 65535.
    return T(lo + std::floor(r.Unit() * (hi - lo + 1)));
  }
}

// Weights of a plausible shape, some negative, summing near 1.
std::vector<float> RandomWeights(Rng& r, int32_t n) {
  // Six weights per output column or row, stored one set after another, so set x starts at 6 * x.
  std::vector<float> w(6 * size_t(n));
  // Each weight is drawn independently, from about -0.3 to 1.1.
  for (auto& v : w) v = float(r.Unit() * 1.4 - 0.3);
  return w;
}

// Per-build members of one sample type.
template <class T>
struct Members;
// Each specialisation keeps its tables as vectors in build order. The one- and four-sample row
// passes share a signature, while the three-sample pass also takes the pixel distance, since its
// pixels may lie 3 or 4 samples apart. The interior tables have one pointer type for all sample
// types, which lets a test mix types in one loop.
#define TZ_MEMBERS(Tn, T)                                                                      \
  template <>                                                                                  \
  struct Members<T> {                                                                          \
    using Row1 = void (*)(const T*, const int32_t*, const float*, float*, int32_t);            \
    using Row3 = void (*)(const T*, int32_t, const int32_t*, const float*, float*, int32_t);   \
    using Col = void (*)(T*, uint32_t, const float*, const float*, const float*, const float*, \
                         const float*, const float*, const float*);                            \
    static inline const std::vector<Row1> row1 =                                               \
        TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_1ch);                                     \
    static inline const std::vector<Row3> row3 =                                               \
        TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_3ch);                                     \
    static inline const std::vector<Row1> row4 =                                               \
        TZ_EACH_BUILD_OF(ResizeLanczosRowPass_##Tn##_4ch);                                     \
    static inline const std::vector<Col> col = TZ_EACH_BUILD_OF(ResizeLanczosColumnPass_##Tn); \
    static inline const std::vector<Col> col3of4 =                                             \
        TZ_EACH_BUILD_OF(ResizeLanczosColumnPass_##Tn##_3of4ch);                               \
    static inline const std::vector<ResizeLanczosInteriorFn> interior1 =                       \
        TZ_EACH_BUILD_OF(ResizeLanczosInterior_##Tn##_1ch);                                    \
    static inline const std::vector<ResizeLanczosInteriorFn> interior3or4 =                    \
        TZ_EACH_BUILD_OF(ResizeLanczosInterior_##Tn##_3or4ch);                                 \
  };
// The primary template is only declared, so using Members with a type outside this list fails to
// compile.
TZ_LANCZOS_SAMPLE_TYPES(TZ_MEMBERS)
#undef TZ_MEMBERS

// A float block of n values starting 16-byte aligned, or 8 bytes past.
struct FloatBlock {
  // Owns the memory p points into. Moving the block moves the vector's heap buffer along, so p
  // stays valid when a vector of blocks grows; a copy would keep pointing into the source block.
  std::vector<float> storage;
  float* p;
  // The 8 spare floats pay for the shift: reaching a 16-byte boundary skips at most 3 floats and
  // the misaligned start 2 more, so n values still fit with at least 3 to spare.
  FloatBlock(size_t n, bool aligned16) : storage(n + 8) {
    float* a = storage.data();
    while (reinterpret_cast<uintptr_t>(a) % 16 != 0) ++a;
    // Two floats are 8 bytes, so the false case is always misaligned for 16 bytes, never aligned
    // by luck.
    p = aligned16 ? a : a + 2;
  }
};

class LanczosPasses : public ::testing::TestWithParam<int> {
 protected:
  // A skip here prevents the test body from calling code the processor cannot run.
  void SetUp() override {
    if (!tztest::BuildSupported(GetParam())) GTEST_SKIP() << "processor lacks this build";
  }
  int build() const { return GetParam(); }
};

// One channel: every width from 0 to 40 at both weight parities, against
// the grouping the build states for each column; the source row ends at a
// guard page right after the last tap of the rightmost column, and ring
// entries past the width keep their canary.
template <class T>
void CheckRowPass1(int b) {
  Rng rng{21};
  const int32_t srcW = 64;
  tztest::GuardPageBlock row(srcW * sizeof(T));
  T* src = reinterpret_cast<T*>(row.data());
  for (int32_t i = 0; i < srcW; ++i) src[i] = RandomSample<T>(rng);
  for (int32_t width = 0; width <= 40; ++width)
    for (bool aligned : {true, false}) {
      std::vector<int32_t> colOfs(size_t(width) + 1);
      // Taps run from colOfs - 2 to colOfs + 3. With srcW = 64 the offset lies in 2 to 60, so the
      // taps stay within samples 0 to 63.
      for (int32_t x = 0; x < width; ++x) colOfs[x] = 2 + rng.Below(srcW - 5);
      // Random offsets might never reach the end of the row, so one column is forced to 60, whose
      // last tap is sample 63, right before the guard page. The width test also keeps Below from
      // dividing by zero.
      if (width > 0) colOfs[rng.Below(width)] = srcW - 4;  // the last tap is the row's last sample
      FloatBlock xW(6 * size_t(width) + 6, aligned);
      const std::vector<float> w = RandomWeights(rng, width);
      std::copy(w.begin(), w.end(), xW.p);
      std::vector<float> ring(size_t(width) + 8, -99.0f);
      // At width 0 the offsets and weights are null, so reading even one entry ahead of the width
      // check would fault.
      Members<T>::row1[b](src, width == 0 ? nullptr : colOfs.data(), width == 0 ? nullptr : xW.p,
                          ring.data(), width);
      for (int32_t x = 0; x < width; ++x) {
        // The model gets the first tap, two samples left of the offset, plus the column, the width
        // and the weight alignment, because the order in which a build adds the six products may
        // depend on them.
        const float m =
            lzmodel::RowValue1<T>(b, src + colOfs[x] - 2, xW.p + 6 * x, x, width, aligned);
        // Comparing through Bits catches a different order of additions, which a tolerance would
        // hide.
        ASSERT_EQ(Bits(ring[x]), Bits(m))
            << "width " << width << " aligned " << aligned << " column " << x;
      }
      for (size_t x = size_t(width); x < ring.size(); ++x) ASSERT_EQ(ring[x], -99.0f);
    }
}

TEST_P(LanczosPasses, RowPassOneChannelFollowsItsGrouping) {
  // An ASSERT failure returns only from the helper it is in, so the remaining sample types are
  // still checked.
  CheckRowPass1<uint8_t>(build());
  CheckRowPass1<uint16_t>(build());
  CheckRowPass1<int16_t>(build());
  CheckRowPass1<float>(build());
}

// The stated groupings on a case where they differ: weights (0, 0, 1, 0,
// 0, 0) reproduce the sample at colOfs in every build and type.
TEST_P(LanczosPasses, RowPassUnitWeightsReproduceTheCentre) {
  // The last column's taps are samples 3 to 8, which ends exactly at the ninth sample of each row
  // below.
  const int32_t colOfs[3] = {2, 3, 5};
  // The 1 sits at index 2 of each set of six, the tap at colOfs itself.
  alignas(16) float xW[18] = {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  const uint8_t u8[9] = {1, 2, 255, 4, 0, 6, 7, 8, 9};
  const int16_t s16[9] = {1, 2, -32768, 4, 32767, 6, 7, 8, 9};
  // 1e30 is also a tap of the other two columns, where its weight is 0: the product is exactly 0,
  // so it must not disturb the 4.5 expected in column 1.
  const float f32[9] = {1, 2, -0.0f, 4.5f, 5, 1e30f, 7, 8, 9};
  float ring[3];
  Members<uint8_t>::row1[build()](u8, colOfs, xW, ring, 3);
  EXPECT_EQ(ring[0], 255.0f);
  EXPECT_EQ(ring[2], 6.0f);
  Members<int16_t>::row1[build()](s16, colOfs, xW, ring, 3);
  EXPECT_EQ(ring[0], -32768.0f);
  EXPECT_EQ(ring[1], 4.0f);
  Members<float>::row1[build()](f32, colOfs, xW, ring, 3);
  EXPECT_EQ(ring[1], 4.5f);
  EXPECT_EQ(ring[2], 1e30f);
}

// Three samples at pixel distances 3 and 4, and four samples: widths 1 to
// 20 against the model; at distance 3 the row ends at a guard page right
// after the third sample of the last tap pixel.
template <class T>
void CheckRowPassN(int b) {
  Rng rng{33};
  for (int32_t layout = 0; layout < 3; ++layout) {
    // d is the pixel distance in samples and C the number of samples filtered per pixel, giving
    // (3, 3), (4, 3) and (4, 4) for d and C.
    const int32_t d = layout == 0 ? 3 : 4, C = layout == 2 ? 4 : 3;
    const int32_t srcW = 30;
    const size_t n = size_t(srcW) * d;
    tztest::GuardPageBlock row(n * sizeof(T));
    T* src = reinterpret_cast<T*>(row.data());
    for (size_t i = 0; i < n; ++i) src[i] = RandomSample<T>(rng);
    for (int32_t width = 1; width <= 20; ++width) {
      std::vector<int32_t> colOfs(static_cast<size_t>(width));
      // Offsets count samples, not pixels, so the pixel number is multiplied by d. Pixels 2 to 26
      // keep all six taps within the 30 of the row.
      for (int32_t x = 0; x < width; ++x) colOfs[x] = (2 + rng.Below(srcW - 5)) * d;
      // At d = 3 this column starts at 78, and its last tap reads samples 87 to 89, the end of a
      // 90-sample row. Loading a fourth sample there would fault.
      colOfs[rng.Below(width)] = (srcW - 4) * d;
      const std::vector<float> w = RandomWeights(rng, width);
      FloatBlock ring(size_t(C) * width + 8, true);
      // The six floats after the C * width results hold a marker that is checked below, so a store
      // that runs over the end shows up.
      std::fill(ring.p, ring.p + size_t(C) * width + 6, -99.0f);
      if (C == 4)
        Members<T>::row4[b](src, colOfs.data(), w.data(), ring.p, width);
      else
        Members<T>::row3[b](src, d, colOfs.data(), w.data(), ring.p, width);
      for (int32_t x = 0; x < width; ++x)
        for (int32_t c = 0; c < C; ++c) {
          float t[6];
          // Gathers channel c of the six tap pixels. For k = 0 the index is two pixels before the
          // offset, for k = 5 three pixels after it.
          for (int k = 0; k < 6; ++k) t[k] = float(src[colOfs[x] + (k - 2) * d + c]);
          const float m =
              lzmodel::RowValueN(b, std::is_floating_point_v<T> && C == 4, t, w.data() + 6 * x);
          ASSERT_EQ(Bits(ring.p[C * x + c]), Bits(m))
              << "layout " << layout << " width " << width << " at " << x;
        }
      for (size_t i = size_t(C) * width; i < size_t(C) * width + 6; ++i)
        ASSERT_EQ(ring.p[i], -99.0f);
    }
  }
}

TEST_P(LanczosPasses, RowPassThreeAndFourSamplesFollowTheirGrouping) {
  CheckRowPassN<uint8_t>(build());
  CheckRowPassN<uint16_t>(build());
  CheckRowPassN<int16_t>(build());
  CheckRowPassN<float>(build());
}

// Column passes: counts 0 to 40 against the model, bit for bit; nothing
// written past the count, and every fourth sample of the three-of-four
// passes untouched.
template <class T>
void CheckColumnPass(int b) {
  Rng rng{45};
  for (bool threeOfFour : {false, true})
    for (uint32_t count = 0; count <= 40; ++count) {
      // Ring rows hold only the filtered channels, so in the three-of-four case count pixels take
      // 3 floats each here but 4 samples each in the destination.
      const size_t values = threeOfFour ? 3 * size_t(count) : count;
      std::vector<FloatBlock> rings;
      const float* r[6];
      for (int k = 0; k < 6; ++k) {
        rings.emplace_back(values + 4, true);
        // Values from -30000 to 50000 make many sums fall outside the integer types, so saturation
        // is exercised together with the order of additions.
        for (size_t i = 0; i < values; ++i) rings.back().p[i] = float(rng.Unit() * 80000 - 30000);
        // This pointer outlives later growth of rings, because growth moves the blocks and their
        // heap buffers stay where they are.
        r[k] = rings.back().p;
      }
      float y[6];
      for (float& v : y) v = float(rng.Unit() * 1.4 - 0.3);
      const size_t samples = threeOfFour ? 4 * size_t(count) : count;
      tztest::Guarded dst((samples + 3) * sizeof(T));
      // A copy of the contents before the call, which later proves that skipped samples were left
      // alone.
      std::vector<uint8_t> before(dst.data(), dst.data() + dst.size());
      (threeOfFour ? Members<T>::col3of4 : Members<T>::col)[b](
          reinterpret_cast<T*>(dst.data()), count, y, r[0], r[1], r[2], r[3], r[4], r[5]);
      ASSERT_TRUE(dst.Intact());
      for (size_t i = 0; i < samples + 3; ++i) {
        T got;
        std::memcpy(&got, dst.data() + i * sizeof(T), sizeof(T));
        // Three of four leaves out indices 3, 7, 11 and so on, and the three samples past the
        // count must stay unchanged in both cases.
        const bool written = threeOfFour ? (i < samples && i % 4 != 3) : i < samples;
        if (!written) {
          ASSERT_EQ(0, std::memcmp(&got, before.data() + i * sizeof(T), sizeof(T)))
              << count << " at " << i;
          continue;
        }
        // Maps a destination sample to its ring float by dropping the skipped fourth samples: i =
        // 9 is pixel 2, channel 1, so j = 3 * 2 + 1 = 7.
        const size_t j = threeOfFour ? 3 * (i / 4) + i % 4 : i;
        // The model receives the position and the row length besides the data, so it can follow an
        // order that changes along the row. The flag marks float output without gaps.
        const float v =
            lzmodel::ColumnValue(b, std::is_floating_point_v<T> && !threeOfFour, r, j, values, y);
        const T want = lzmodel::InteriorStore<T>(v);
        // A byte comparison also tells -0 from +0 in float output, which == would not.
        ASSERT_EQ(0, std::memcmp(&got, &want, sizeof(T))) << count << " at " << i;
      }
    }
}

TEST_P(LanczosPasses, ColumnPassesFollowTheirOrder) {
  CheckColumnPass<uint8_t>(build());
  CheckColumnPass<uint16_t>(build());
  CheckColumnPass<int16_t>(build());
  CheckColumnPass<float>(build());
}

// Interior stores: ties to even, then saturation.
TEST_P(LanczosPasses, ColumnPassRoundsTiesToEvenAndSaturates) {
  // 255.5 rounds to 256, which uint8_t clamps to 255 and uint16_t keeps. 65535.5 is a tie that
  // goes to 65536 and clamps to 65535. 0.49999997f must give 0, although adding 0.5 in float and
  // truncating would give 1.
  const float cases[] = {2.5f,  3.5f,     -2.5f,    254.5f,    255.5f,
                         -3.0f, 65535.5f, 40000.0f, -40000.0f, 0.49999997f};
  const size_t n = std::size(cases);
  FloatBlock one(n + 4, true), zero(n + 4, true);
  for (size_t i = 0; i < n; ++i) one.p[i] = cases[i], zero.p[i] = 0.0f;
  // With weight 1 on the first row and 0 on five rows of zeros, the sum equals the case itself, so
  // only rounding and clamping are under test.
  const float y[6] = {1, 0, 0, 0, 0, 0};
  uint8_t u8[16];
  uint16_t u16[16];
  int16_t s16[16];
  Members<uint8_t>::col[build()](u8, uint32_t(n), y, one.p, zero.p, zero.p, zero.p, zero.p, zero.p);
  Members<uint16_t>::col[build()](u16, uint32_t(n), y, one.p, zero.p, zero.p, zero.p, zero.p,
                                  zero.p);
  Members<int16_t>::col[build()](s16, uint32_t(n), y, one.p, zero.p, zero.p, zero.p, zero.p,
                                 zero.p);
  const int u8Want[] = {2, 4, 0, 254, 255, 0, 255, 255, 0, 0};
  const int u16Want[] = {2, 4, 0, 254, 256, 0, 65535, 40000, 0, 0};
  const int s16Want[] = {2, 4, -2, 254, 256, -3, 32767, 32767, -32768, 0};
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(u8[i], u8Want[i]) << cases[i];
    EXPECT_EQ(u16[i], u16Want[i]) << cases[i];
    EXPECT_EQ(s16[i], s16Want[i]) << cases[i];
  }
}

// ---------------------------------------------------------------------------
// The ring, seen through the one-channel float kernel: x weights
// (0, 0, 1, 0, 0, 0) make a ring row the source row's value at the column,
// every source row r holds 1000 + r, and a one-hot y weight shows which row
// sits at a ring position.

struct RingRun {
  std::vector<float> src;
  std::vector<float> dst;
  std::vector<FloatBlock> rows;
  int32_t height;
};

// Runs a kernel of width 1 over 64 source rows and returns the destination with the final ring
// buffers. Each centre must allow taps from centre - 2 to centre + 3 within rows 0 to 63, except
// at step 0, where each offset becomes 0. positions repeats when it is shorter than centres, and
// its values must be 0 to 5.
RingRun RunRing(int b, const std::vector<int32_t>& centres, int32_t step,
                const std::vector<int>& positions) {
  RingRun run;
  const int32_t srcH = 64, srcW = 6;
  run.height = int32_t(centres.size());
  run.src.resize(size_t(srcH) * srcW);
  for (int32_t r = 0; r < srcH; ++r)
    for (int32_t c = 0; c < srcW; ++c) run.src[size_t(r) * srcW + c] = float(1000 + r);
  // Row r lies at element r * s from the origin; a negative step starts at
  // the last row.
  const int32_t s = step == 0 ? 0 : step > 0 ? srcW : -srcW;
  // For a negative step the origin is the last physical row, so walking by -6 floats climbs
  // through memory without leaving it.
  const float* origin = step >= 0 ? run.src.data() : run.src.data() + size_t(srcH - 1) * srcW;
  std::vector<float> flipped;
  // Refills the source so that a logical row still reads 1000 + r: logical row 10 lies 60 floats
  // before the origin, in physical row 53, and holds 1010.
  if (step < 0) {
    // Logical row r at origin + r * s: store row r at physical srcH - 1 - r.
    for (int32_t r = 0; r < srcH; ++r)
      for (int32_t c = 0; c < srcW; ++c) run.src[size_t(srcH - 1 - r) * srcW + c] = float(1000 + r);
  }
  std::vector<int32_t> rowOfs;
  for (int32_t c : centres) rowOfs.push_back(c * s);
  // The single column's taps are samples 0 to 5, exactly the six of a row.
  const int32_t colOfs[1] = {2};
  const float xW[6] = {0, 0, 1, 0, 0, 0};
  std::vector<float> yW(6 * centres.size(), 0.0f);
  // With a single 1 at position k, destination row y becomes the ring row at k, which is source
  // row centre + k - 2.
  for (size_t y = 0; y < centres.size(); ++y)
    yW[6 * y + size_t(positions[y % positions.size()])] = 1.0f;
  run.dst.assign(centres.size(), -1.0f);
  for (int k = 0; k < 6; ++k) run.rows.emplace_back(8, true);
  // Presets the ring with a value no source row holds, so an unfilled buffer cannot pass for a
  // filled one.
  for (auto& r : run.rows) std::fill(r.p, r.p + 4, -5.0f);
  Members<float>::interior1[b](origin, run.dst.data(), s, 1, 1, run.height, rowOfs.data(), colOfs,
                               yW.data(), xW, run.rows[0].p, run.rows[1].p, run.rows[2].p,
                               run.rows[3].p, run.rows[4].p, run.rows[5].p, 0, 0);
  return run;
}

// The worked example: centres 10, 10, 11, 13, 16, 20, 25, 31, 38, 37, 45.
// Each destination row shows the row at its chosen ring position; at the
// end the buffers hold rows 43 .. 48 in the order 5 4 0 2 3 1.
TEST_P(LanczosPasses, RingWorkedExample) {
  const std::vector<int32_t> centres = {10, 10, 11, 13, 16, 20, 25, 31, 38, 37, 45};
  const std::vector<int> positions = {0, 1, 2, 3, 4, 5};
  // The centre of the last refill: row 9 moved back and keeps 38.
  const int32_t kept[] = {10, 10, 11, 13, 16, 20, 25, 31, 38, 38, 45};
  // Both signs must give the same result, since RunRing lays out the source so that logical row
  // numbers agree.
  for (int32_t step : {1, -1}) {
    const RingRun run = RunRing(build(), centres, step, positions);
    // Row 9 tells the two rules apart: its position is 3, so keeping centre 38 gives 1039, while a
    // refill at 37 would give 1038.
    for (size_t y = 0; y < centres.size(); ++y)
      EXPECT_EQ(run.dst[y], float(1000 + kept[y] + positions[y % 6] - 2))
          << "step " << step << " row " << y;
    // finalOrder[k] is the buffer behind ring position k: buffer 5 holds row 43, the first tap of
    // centre 45, and buffer 1 holds row 48, the last.
    const int finalOrder[6] = {5, 4, 0, 2, 3, 1};
    for (int k = 0; k < 6; ++k)
      EXPECT_EQ(run.rows[finalOrder[k]].p[0], float(1000 + 43 + k)) << "step " << step;
  }
}

// Step 0: every tap is the one row; the first refill runs all six steps,
// and later equal entries refill nothing.
TEST_P(LanczosPasses, RingAtStepZero) {
  const RingRun run = RunRing(build(), {0, 0, 0}, 0, {0, 3, 5});
  for (size_t y = 0; y < 3; ++y) EXPECT_EQ(run.dst[y], 1000.0f);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(run.rows[k].p[0], 1000.0f);
}

// Random monotone centres, every step sign: the destination and the final
// buffer contents follow the refill rule.
TEST_P(LanczosPasses, RingFollowsTheRefillRule) {
  Rng rng{57};
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t height = 1 + rng.Below(12);
    std::vector<int32_t> centres;
    int32_t c = 2 + rng.Below(4);
    for (int32_t y = 0; y < height; ++y) {
      // Repeated centres leave the ring alone, jumps of 1 to 5 replace part of it, and jumps of 6
      // to 8 replace all of it.
      const int32_t jump = rng.Below(10) < 3 ? 0 : rng.Below(9);
      // The cap at 60 keeps the last tap, centre + 3, on source row 63. Twelve rows with large
      // jumps would otherwise run past it.
      c = std::min(c + jump, 60);
      centres.push_back(c);
    }
    const int32_t step = trial % 2 ? 1 : -1;
    std::vector<int> positions(static_cast<size_t>(height));
    for (auto& p : positions) p = rng.Below(6);
    const RingRun run = RunRing(build(), centres, step, positions);
    std::vector<int32_t> rowOfs(centres);  // in rows: the model works in any unit
    std::vector<std::pair<int64_t, int>> initial;
    // The model names each load as a source row and a buffer: initial holds those made before the
    // first destination row, and steps[y].filtered those made for row y.
    const auto steps = lzmodel::RingModel(rowOfs.data(), height, 1, &initial);
    // -1 marks a buffer that has not been loaded so far.
    int64_t content[6] = {-1, -1, -1, -1, -1, -1};
    for (const auto& f : initial) content[f.second] = f.first;
    for (int32_t y = 0; y < height; ++y) {
      // The loads for row y have to be applied before its order is used, because order may point
      // at a buffer that was just replaced.
      for (const auto& f : steps[size_t(y)].filtered) content[f.second] = f.first;
      const int buffer = steps[size_t(y)].order[positions[size_t(y)]];
      ASSERT_EQ(run.dst[size_t(y)], float(1000 + content[buffer])) << trial << " row " << y;
    }
    // Checking the buffers themselves finds a load into the wrong buffer even if no one-hot weight
    // happened to show it. Buffers the model never loads are left out.
    for (int k = 0; k < 6; ++k) {
      if (content[k] >= 0) {
        ASSERT_EQ(run.rows[k].p[0], float(1000 + content[k])) << trial << " buffer " << k;
      }
    }
  }
}

// Nothing to write: no pass runs, so not even the source, the tables or
// the ring are touched (null pointers would fault).
TEST_P(LanczosPasses, EmptyInteriorReadsNothing) {
  for (const auto& members : {Members<uint8_t>::interior1, Members<uint8_t>::interior3or4,
                              Members<float>::interior1, Members<int16_t>::interior3or4})
    for (auto [w, h] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-5, 2}, std::pair{2, -1}})
      members[build()](nullptr, nullptr, 7, 7, w, h, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, nullptr, 3, 3);
}

// ---------------------------------------------------------------------------
// Whole interior kernels against the composed models: the ring rule, the
// row pass of the layout and the column pass, every layout, heights 1 to
// 6, positive, zero and negative steps, both weight parities.

struct LayoutCase {
  int32_t ps, ch;  // ps 1: one channel
};

// Samples, offsets, weights and ring alignment are drawn anew for each combination, and the kernel
// runs once. The expected result is then rebuilt from the ring, row and column models, so an error
// in how the kernel joins its passes shows even if each pass is right alone.
template <class T>
void CheckInterior(int b) {
  Rng rng{69};
  const LayoutCase layouts[] = {{1, 1}, {3, 3}, {4, 4}, {4, 3}};
  for (const LayoutCase& L : layouts)
    for (int32_t stepSign : {1, 0, -1})
      for (int32_t height = 1; height <= 6; ++height)
        for (int32_t width : {1, 2, 3, 5, 8, 13, 17}) {
          const bool aligned = rng.Below(2) == 0;
          // Floats per pixel in a ring row. For ps 4 with ch 3 it is 3, so the ring is packed
          // although source and destination are not.
          const int32_t C = L.ps == 1 ? 1 : L.ch == 3 ? 3 : 4;
          const int32_t srcW = width + 12, srcH = 3 * height + 10;
          // Three padding samples per row make the row step differ from the pixel width, so
          // confusing the two reads the wrong data.
          const int32_t rowLen = srcW * L.ps + 3;
          std::vector<T> src(size_t(rowLen) * srcH);
          for (auto& v : src) v = RandomSample<T>(rng);
          const int32_t s = stepSign * rowLen;
          // A negative step starts at the last physical row. At step 0 all row offsets are 0, and
          // the six taps read the same row.
          const T* origin = stepSign >= 0 ? src.data() : src.data() + size_t(srcH - 1) * rowLen;
          std::vector<int32_t> rowOfs, colOfs;
          int32_t centre = 2 + rng.Below(3);
          for (int32_t y = 0; y < height; ++y) {
            rowOfs.push_back(centre * s);
            // Centres never decrease and stay at or below srcH - 4, so the lowest tap row, centre
            // + 3, still exists.
            centre = std::min(centre + rng.Below(4), srcH - 4);
          }
          for (int32_t x = 0; x < width; ++x) colOfs.push_back((2 + rng.Below(srcW - 5)) * L.ps);
          FloatBlock xW(6 * size_t(width) + 6, aligned);
          const std::vector<float> w = RandomWeights(rng, width);
          std::copy(w.begin(), w.end(), xW.p);
          const std::vector<float> yW = RandomWeights(rng, height);
          const int32_t dstStep = width * L.ps + 5;
          tztest::Guarded dst(size_t(dstStep) * height * sizeof(T));
          std::vector<uint8_t> before(dst.data(), dst.data() + dst.size());
          const size_t ringLen = size_t(C) * width;
          std::vector<FloatBlock> rows;
          for (int k = 0; k < 6; ++k) rows.emplace_back(ringLen + 4, true);
          const auto& kernel = L.ps == 1 ? Members<T>::interior1[b] : Members<T>::interior3or4[b];
          // The one-channel kernel is passed 0 for both ps and ch; the other takes its layout from
          // them.
          kernel(origin, dst.data(), s, dstStep, width, height, rowOfs.data(), colOfs.data(),
                 yW.data(), xW.p, rows[0].p, rows[1].p, rows[2].p, rows[3].p, rows[4].p, rows[5].p,
                 L.ps == 1 ? 0 : L.ps, L.ps == 1 ? 0 : L.ch);
          ASSERT_TRUE(dst.Intact());

          // The model: ring buffers filled by the row model.
          std::vector<std::vector<float>> model(6, std::vector<float>(ringLen));
          // Fills one model buffer from the source row at ofs, which counts samples from origin
          // and is negative for a negative step. It repeats the row checks above, but writes into
          // buffers that persist from one destination row to the next, as the kernel's ring does.
          auto filter = [&](int64_t ofs, int buffer) {
            const T* r = origin + ofs;
            for (int32_t x = 0; x < width; ++x) {
              if (C == 1) {
                model[buffer][x] =
                    lzmodel::RowValue1<T>(b, r + colOfs[x] - 2, xW.p + 6 * x, x, width, aligned);
                continue;
              }
              for (int32_t c = 0; c < C; ++c) {
                float t[6];
                for (int k = 0; k < 6; ++k) t[k] = float(r[colOfs[x] + (k - 2) * L.ps + c]);
                model[buffer][size_t(C) * x + c] =
                    lzmodel::RowValueN(b, std::is_floating_point_v<T> && C == 4, t, xW.p + 6 * x);
              }
            }
          };
          std::vector<std::pair<int64_t, int>> initial;
          // Passing s makes the model's loads come out as sample offsets, which filter can add to
          // origin directly.
          const auto steps = lzmodel::RingModel(rowOfs.data(), height, s, &initial);
          for (const auto& f : initial) filter(f.first, f.second);
          const std::string where = "ps " + std::to_string(L.ps) + " ch " + std::to_string(L.ch) +
                                    " step " + std::to_string(stepSign) + " h " +
                                    std::to_string(height) + " w " + std::to_string(width);
          for (int32_t y = 0; y < height; ++y) {
            for (const auto& f : steps[size_t(y)].filtered) filter(f.first, f.second);
            const float* r[6];
            // Puts the buffers in tap order: r[k] is the row that weight k applies to, whichever
            // buffer holds it.
            for (int k = 0; k < 6; ++k) r[k] = model[steps[size_t(y)].order[k]].data();
            // True when all samples of a pixel are written, so the column pass runs without gaps;
            // only ps 4 with ch 3 is false.
            const bool contiguous = L.ps == L.ch || L.ps == 1;
            for (int32_t x = 0; x < width; ++x)
              for (int32_t c = 0; c < L.ps; ++c) {
                const size_t at = (size_t(y) * dstStep + size_t(x) * L.ps + c) * sizeof(T);
                T got;
                std::memcpy(&got, dst.data() + at, sizeof(T));
                if (c >= C) {  // the fourth sample of three-of-four
                  ASSERT_EQ(0, std::memcmp(&got, before.data() + at, sizeof(T))) << where;
                  continue;
                }
                // at counts bytes in the unpacked destination, j floats in the packed ring. With
                // ps 4 and ch 3, pixel 2, channel 1 is sample 9 of its row but ring float 7.
                const size_t j = size_t(C) * x + c;
                const T want = lzmodel::InteriorStore<T>(
                    lzmodel::ColumnValue(b, std::is_floating_point_v<T> && contiguous, r, j,
                                         ringLen, yW.data() + 6 * y));
                ASSERT_EQ(0, std::memcmp(&got, &want, sizeof(T)))
                    << where << " at " << x << "," << y << " c " << c;
              }
          }
        }
}

TEST_P(LanczosPasses, InteriorKernelsMatchComposedModels) {
  CheckInterior<uint8_t>(build());
  CheckInterior<uint16_t>(build());
  CheckInterior<int16_t>(build());
  CheckInterior<float>(build());
}

// Each instance's parameter goes straight into the Members tables as an index, so it must stay
// below tz::kBuildCount.
INSTANTIATE_TEST_SUITE_P(AllBuilds, LanczosPasses, ::testing::Range(0, tz::kBuildCount),
                         [](const auto& info) { return tztest::BuildName(info.param); });

}  // namespace
