// Shared pieces of the super-sampling tests: random calls shaped by the
// front end, the per-build kernel lists and sample generators.
#pragma once
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/super/super.h"
#include "tz_test_builds.h"
#include "tz_sample_type.h"

namespace supertest {

// Builds seeded random inputs for the super-sampling tests and gathers the routines of each build
// to run on them. The random stream is a plain struct passed by reference, so one seed fixes the
// whole sequence, and an added or removed draw changes every later value. MakeCall draws sizes,
// region, factors and shifts in that order, then has ResizePrepare turn them into parameters.
// RandomSamples fills pixel data from the same stream, and Kernels selects the routine tables by
// sample type.
struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    // The high bits are returned because the low bits of a power-of-two congruential generator
    // repeat quickly; the result is below 2^31.
    return static_cast<uint32_t>(s >> 33);
  }
  // Both ends are inclusive, and hi must not be below lo: hi = lo - 1 would make the divisor zero.
  int32_t In(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1));
  }
  double Unit() { return (Next() >> 8) * (1.0 / 16777216.0); }
};

// A mode-8 call as Resize_U8 shapes it: a source region inside a larger
// image, factors of at most 1, shifts; the front end's rectangle.
struct RandomCall {
  ImageSize srcSize;
  ImageRect srcRoi, dstRoi;
  double xFactor, yFactor, xShift, yShift;
  ResizeParams p;
  // True when ResizePrepare returned StatusOk; check it before using p.
  bool ok;
};

// whole: factors 1/k with shifts on whole source pixels (the whole-ratio
// kernels); otherwise any factor in [0.01, 1].
inline RandomCall MakeCall(Rng& r, bool whole, int32_t maxSize = 300, double minFactor = 0.01) {
  RandomCall c{};
  c.srcSize = {r.In(1, maxSize), r.In(1, maxSize)};
  const bool inside = r.Next() % 3 == 0;
  if (inside) {
    // The origin stops one short of the size, so at least one column and row remain for the extent
    // drawn next.
    c.srcRoi.x = r.In(0, c.srcSize.width - 1);
    c.srcRoi.y = r.In(0, c.srcSize.height - 1);
    c.srcRoi.width = r.In(1, c.srcSize.width - c.srcRoi.x);
    c.srcRoi.height = r.In(1, c.srcSize.height - c.srcRoi.y);
  } else {
    c.srcRoi = {0, 0, c.srcSize.width, c.srcSize.height};
  }
  auto factor = [&](int32_t size) {
    (void)size;
    // Largest k whose 1/k is not below minFactor: 0.25 gives 4, so the whole ratios then run from
    // 1 to 4. One draw in four may reach 70, the others stay at 6 or less.
    const int32_t most = static_cast<int32_t>(1.0 / minFactor);
    if (whole) {
      const int32_t k =
          r.Next() % 4 == 0 ? r.In(1, most < 70 ? most : 70) : r.In(1, most < 6 ? most : 6);
      return 1.0 / k;
    }
    const double span = 1.0 - minFactor;
    return r.Next() % 5 == 0 ? minFactor + 0.05 * span * r.Unit() : minFactor + span * r.Unit();
  };
  c.xFactor = factor(c.srcSize.width);
  c.yFactor = factor(c.srcSize.height);
  auto shift = [&](double f) {
    // A multiple of the factor moves the origin by whole source pixels: factor 1/4 times -3 is a
    // shift of -0.75, or 3 source pixels.
    if (whole) return f * r.In(-3, 3);
    return r.Next() % 4 == 0 ? 0.0 : (r.Unit() - 0.5) * 2.0;
  };
  c.xShift = shift(c.xFactor);
  c.yShift = shift(c.yFactor);
  c.dstRoi = {0, 0, 400, 400};
  // ResizePrepare takes the region by address, so it gets a copy and c.srcRoi keeps the drawn
  // values.
  ImageRect roi = c.srcRoi;
  // One byte stands in for the source, destination and buffer pointers, which works only while the
  // preparation step doesn't access pixels through them.
  static const uint8_t dummy = 0;
  c.ok = tz_base::ResizePrepare(&dummy, c.srcSize, &roi, &dummy, c.dstRoi, c.xFactor, c.yFactor,
                                c.xShift, c.yShift, InterpSuperSample, &dummy, &c.p) == StatusOk;
  return c;
}

template <class T>
std::vector<T> RandomSamples(Rng& r, size_t n) {
  std::vector<T> v(n);
  for (auto& x : v) {
    // One draw per sample whatever T is. The int16_t branch spans the full range: remainder 0
    // becomes -32768 and 65535 becomes 32767.
    if constexpr (std::is_same_v<T, float>)
      x = static_cast<float>((r.Unit() - 0.5) * 2000.0);
    else if constexpr (std::is_same_v<T, int16_t>)
      x = static_cast<int16_t>(static_cast<int32_t>(r.Next() % 65536) - 32768);
    else if constexpr (std::is_same_v<T, uint16_t>)
      x = static_cast<uint16_t>(r.Next() % 65536);
    else
      x = static_cast<uint8_t>(r.Next() % 256);
  }
  return v;
}

// Each build's kernels of one sample type.
template <class T>
struct Kernels;
#define TZ_SUPER_TEST_KERNELS(Tn, T, Sum)                                                        \
  template <>                                                                                    \
  struct Kernels<T> {                                                                            \
    using Frac = decltype(&tz_base::ResizeSuperFrac_##Tn##_1ch);                                 \
    using Int = decltype(&tz_base::ResizeSuperInt_##Tn##_1ch);                                   \
    static inline const std::vector<Frac> frac = TZ_EACH_BUILD_OF(ResizeSuperFrac_##Tn##_1ch);   \
    static inline const std::vector<Int> whole = TZ_EACH_BUILD_OF(ResizeSuperInt_##Tn##_1ch);    \
    using Frac4 = decltype(&tz_base::ResizeSuperFrac_##Tn##_4ch);                                \
    using Int4 = decltype(&tz_base::ResizeSuperInt_##Tn##_4ch);                                  \
    using Frac3 = decltype(&tz_base::ResizeSuperFrac_##Tn##_3ch);                                \
    using Int3 = decltype(&tz_base::ResizeSuperInt_##Tn##_3ch);                                  \
    static inline const std::vector<Frac4> frac4 = TZ_EACH_BUILD_OF(ResizeSuperFrac_##Tn##_4ch); \
    static inline const std::vector<Int4> whole4 = TZ_EACH_BUILD_OF(ResizeSuperInt_##Tn##_4ch);  \
    static inline const std::vector<Frac3> frac3 = TZ_EACH_BUILD_OF(ResizeSuperFrac_##Tn##_3ch); \
    static inline const std::vector<Int3> whole3 = TZ_EACH_BUILD_OF(ResizeSuperInt_##Tn##_3ch);  \
  };
// Kernels has no general definition, so a sample type absent from this list fails to compile.
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_TEST_KERNELS)
#undef TZ_SUPER_TEST_KERNELS

using SetupFn = decltype(&tz_base::ResizeSuperSetup);
// Indexed by build number; call only entries whose build the processor supports, or an illegal
// instruction may result.
inline const std::vector<SetupFn> kSetups = TZ_EACH_BUILD_OF(ResizeSuperSetup);
using DriverFn = decltype(&tz_base::ResizeDriver);
inline const std::vector<DriverFn> kDrivers = TZ_EACH_BUILD_OF(ResizeDriver);
using EntryFn = decltype(&tz_base::Resize_U8);
inline const std::vector<EntryFn> kEntries = TZ_EACH_BUILD_OF(Resize_U8);

}  // namespace supertest
