// The main driver's per-axis tables: where each destination row and column
// reads the source, its fraction or weight, and the border counts. Every
// coordinate decision of the main path is taken here, once per row and
// column; the kernels only look the results up.
#include <cstddef>
#include <cstdint>

#include "frame/target.h"
#include "resize/front/resize_driver.h"

namespace TZ_BUILD_NS {
namespace {

// A double that the caller keeps in range, converted without the undefined
// behaviour of a plain cast when it is not.
int32_t TruncToInt32(double v) {
  if (!(v < 2147483648.0)) return v != v ? 0 : INT32_MAX;
  if (!(v > -2147483649.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The source coordinate of destination coordinate d: (d + 0.5) * ratio +
// addend, the addend formed once per axis.
inline double MapCoordinate(double d, double ratio, double addend) {
  if constexpr (kBuild == tz::Build::Avx2) {
    return __builtin_fma(d + 0.5, ratio, addend);  // fused: one rounding
  } else {
    const double scaled = (d + 0.5) * ratio;
    return scaled + addend;
  }
}

// floor(c). Builds before SSE4.1 have no rounding instruction, and the
// library call costs more than the rest of a table entry: below 2^52 in
// magnitude a truncation to int64 is exact, and one step down mends a
// negative fraction. Zero (either sign), larger magnitudes, infinities and
// NaN take the library's floor itself.
inline double FloorOf(double c) {
  if constexpr (!kHasSse41) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52: every double above is whole
    if (c > -kWhole && c < kWhole && c != 0.0) {
      const double t = static_cast<double>(static_cast<int64_t>(c));
      return t > c ? t - 1.0 : t;
    }
  }
  return __builtin_floor(c);
}

// Which entries of a nearest table the vector loops of this build fill: they
// group the shift as ((d + 0.5) * ratio + offset) - 1e-10, the single-entry
// loops as (d + 0.5) * ratio + (offset - 1e-10). The two differ at most in
// the last bit of the double.
struct NearestGrouping {
  int32_t vectorBegin, vectorEnd;
};
NearestGrouping NearestVectorRange(const int32_t* table, int32_t count) {
  if constexpr (kBuild == tz::Build::Ssse3) {
    return {0, 0};
  } else if constexpr (kBuild == tz::Build::Avx || kBuild == tz::Build::Avx2) {
    constexpr int32_t lanes = kBuild == tz::Build::Avx2 ? 8 : 4;
    int32_t begin = 0;
    if (count >= 16) {
      const uintptr_t mis = reinterpret_cast<uintptr_t>(table) % 32;
      begin = mis ? static_cast<int32_t>((32 - mis) / sizeof(int32_t)) : 0;
    }
    return {begin, begin + (count - begin) / lanes * lanes};
  } else {
    return {0, count >= 4 ? count / 4 * 4 : 0};
  }
}

// Nearest indices of one axis. The index is clamped into the source: a
// centre rounding to the very end of the last pixel would otherwise read one
// past it.
void NearestAxis(int32_t first, int32_t count, double ratio, double offset, int32_t size,
                 int32_t multiplier, int32_t* table) {
  const NearestGrouping g = NearestVectorRange(table, count);
  const double singleAddend = offset - 1e-10;
  for (int32_t j = 0; j < count; ++j) {
    const double d = static_cast<double>(static_cast<int64_t>(first) + j);
    double s;
    if (j >= g.vectorBegin && j < g.vectorEnd)
      s = MapCoordinate(d, ratio, offset) - 1e-10;
    else
      s = MapCoordinate(d, ratio, singleAddend);
    int32_t i = TruncToInt32(s);
    if (i > size - 1) i = size - 1;
    if (i < 0) i = 0;
    table[j] = Wrap32(static_cast<int64_t>(i) * multiplier);
  }
}

// The interpolating modes' coordinates of one axis: the first tap, the
// fraction or weight (by the store callback) and the cumulative counts of
// the levels the mode uses (lo[K]: c < K, hi[K]: c >= size - 1 - K).
template <int kLevels, class Store>
void InterpolatingAxisAt(int32_t first, int32_t count, double ratio, double offset, int32_t size,
                         int32_t multiplier, int32_t* table, int32_t* lo, int32_t* hi,
                         Store store) {
  const double addend = offset - 0.5;
  // The counts run in registers: through lo and hi every table store would
  // reload them.
  int32_t below[kLevels] = {}, above[kLevels] = {};
  for (int32_t j = 0; j < count; ++j) {
    const double d = static_cast<double>(static_cast<int64_t>(first) + j);
    const double c = MapCoordinate(d, ratio, addend);
    const double i = FloorOf(c);
    // In [0, 1] for every finite c; a coordinate that overflowed to infinity
    // (the entry lets through ratios near the double range) lies in a
    // border strip, where a zero weight is as good as any.
    double f = c - i;
    f = f >= 0.0 ? f : 0.0;
    f = f > 1.0 ? 1.0 : f;
    table[j] = Wrap32(static_cast<int64_t>(TruncToInt32(i)) * multiplier);
    store(j, f);
    for (int32_t k = 0; k < kLevels; ++k) {
      below[k] += c < static_cast<double>(k);
      above[k] += c >= static_cast<double>(size - 1 - k);
    }
  }
  for (int32_t k = 0; k < kLevels; ++k) {
    lo[k] += below[k];
    hi[k] += above[k];
  }
}
template <class Store>
void InterpolatingAxis(int32_t first, int32_t count, double ratio, double offset, int32_t size,
                       int32_t multiplier, int32_t levels, int32_t* table, int32_t* lo, int32_t* hi,
                       Store store) {
  if (levels == 1)
    InterpolatingAxisAt<1>(first, count, ratio, offset, size, multiplier, table, lo, hi, store);
  else if (levels == 2)
    InterpolatingAxisAt<2>(first, count, ratio, offset, size, multiplier, table, lo, hi, store);
  else
    InterpolatingAxisAt<3>(first, count, ratio, offset, size, multiplier, table, lo, hi, store);
}

// Q14 weight of a fraction; the 1e-7 gives a fraction that rounding left a
// hair below a multiple of 1/16384 that multiple.
inline int32_t Q14Weight(double f) { return static_cast<int32_t>(f * 16384.0 + 1e-7); }

// Border levels each mode counts: linear 1, cubic 2, six-tap 3; nearest
// and the modes without tables none.
int32_t BorderLevels(ResizeMode mode) {
  if (mode == ResizeMode::Linear) return 1;
  if (IsCubicMode(mode)) return 2;
  if (mode == ResizeMode::Lanczos3) return 3;
  return 0;
}

// The first and last source index of one axis's table, as the table
// builders compute them: the coordinate grows with the destination
// coordinate, so the table's ends are its extremes. Nearest indices come
// from either grouping of the shift (they differ at most in the last bit)
// and are clamped as the table clamps them.
struct AxisReach {
  int64_t first, last;
};
AxisReach NearestReach(int32_t first, int32_t count, double ratio, double offset, int32_t size) {
  const auto index = [&](int32_t j) {
    const double d = static_cast<double>(static_cast<int64_t>(first) + j);
    const int32_t grouped = TruncToInt32(MapCoordinate(d, ratio, offset) - 1e-10);
    const int32_t single = TruncToInt32(MapCoordinate(d, ratio, offset - 1e-10));
    const auto clamp = [size](int64_t i) -> int64_t {
      return i > size - 1 ? size - 1 : i < 0 ? 0 : i;
    };
    return AxisReach{clamp(grouped < single ? grouped : single),
                     clamp(grouped < single ? single : grouped)};
  };
  return {index(0).first, index(count - 1).last};
}
AxisReach InterpolatingReach(int32_t first, int32_t count, double ratio, double offset) {
  const double addend = offset - 0.5;
  const auto index = [&](int32_t j) -> int64_t {
    const double d = static_cast<double>(static_cast<int64_t>(first) + j);
    return TruncToInt32(FloorOf(MapCoordinate(d, ratio, addend)));
  };
  return {index(0), index(count - 1)};
}

// Taps a mode reads beyond its table's index: back, before it, and ahead.
struct TapSpan {
  int32_t back, ahead;
};
TapSpan TapsOf(ResizeMode mode) {
  if (mode == ResizeMode::Linear) return {0, 1};
  if (IsCubicMode(mode)) return {1, 2};
  if (mode == ResizeMode::Lanczos3) return {2, 3};
  return {0, 0};
}

// The lowest and highest index the call's tables hold or its kernels read:
// the table's own ends, and taps up to `ahead` past the last index where
// they stay inside the source (the border passes clamp the others there).
// Index 0 is always in, so both ends bound the offsets from either side.
AxisReach IndexRange(AxisReach r, TapSpan taps, int32_t size) {
  const int64_t lo = r.first < 0 ? r.first : 0;
  int64_t ahead = r.last + taps.ahead;
  if (ahead > size - 1) ahead = size - 1;
  return {lo, r.last > ahead ? r.last : ahead};
}

}  // namespace

ResizeBorderCounts BuildResizeTables(ResizeWork* work, const ResizeAxesArgs& a) {
  ResizeBorderCounts n{};
  // Rows first, all of them, then the columns.
  if (a.mode == ResizeMode::Nearest) {
    NearestAxis(a.dstY, a.dstHeight, a.yRatio, a.yOffset, a.srcSize.height, a.srcStep,
                work->rowOfs);
    NearestAxis(a.dstX, a.dstWidth, a.xRatio, a.xOffset, a.srcSize.width, a.colMultiplier,
                work->colOfs);
    return n;
  }
  const int32_t levels = BorderLevels(a.mode);
  if (levels == 0) return n;  // a mode without tables builds nothing

  if (a.mode == ResizeMode::Linear && a.sampleType == SampleU8) {
    auto* yQ = static_cast<int16_t*>(work->yW);
    auto* xQ = static_cast<int16_t*>(work->xW);
    InterpolatingAxis(a.dstY, a.dstHeight, a.yRatio, a.yOffset, a.srcSize.height, a.srcStep, levels,
                      work->rowOfs, n.top, n.bottom,
                      [yQ](int32_t j, double f) { yQ[j] = static_cast<int16_t>(Q14Weight(f)); });
    InterpolatingAxis(a.dstX, a.dstWidth, a.xRatio, a.xOffset, a.srcSize.width, a.colMultiplier,
                      levels, work->colOfs, n.left, n.right, [xQ](int32_t j, double f) {
                        const int32_t q = Q14Weight(f);
                        xQ[2 * j] = static_cast<int16_t>(16384 - q);
                        xQ[2 * j + 1] = static_cast<int16_t>(q);
                      });
  } else {
    // Linear fractions of the other types, or the fractions the cubic and
    // six-tap weight generators start from.
    const bool linear = a.mode == ResizeMode::Linear;
    float* yF = linear ? static_cast<float*>(work->yW) : work->yFrac;
    float* xF = linear ? static_cast<float*>(work->xW) : work->xFrac;
    InterpolatingAxis(a.dstY, a.dstHeight, a.yRatio, a.yOffset, a.srcSize.height, a.srcStep, levels,
                      work->rowOfs, n.top, n.bottom,
                      [yF](int32_t j, double f) { yF[j] = static_cast<float>(f); });
    InterpolatingAxis(a.dstX, a.dstWidth, a.xRatio, a.xOffset, a.srcSize.width, a.colMultiplier,
                      levels, work->colOfs, n.left, n.right,
                      [xF](int32_t j, double f) { xF[j] = static_cast<float>(f); });
  }
  return n;
}

bool ResizeSourceOffsetsFit(const ResizeAxesArgs& a, int32_t lastSample) {
  AxisReach rows, cols;
  if (a.mode == ResizeMode::Nearest) {
    rows = NearestReach(a.dstY, a.dstHeight, a.yRatio, a.yOffset, a.srcSize.height);
    cols = NearestReach(a.dstX, a.dstWidth, a.xRatio, a.xOffset, a.srcSize.width);
  } else if (BorderLevels(a.mode) > 0) {
    rows = InterpolatingReach(a.dstY, a.dstHeight, a.yRatio, a.yOffset);
    cols = InterpolatingReach(a.dstX, a.dstWidth, a.xRatio, a.xOffset);
  } else {
    return true;  // a mode without tables forms no offset
  }
  const TapSpan taps = TapsOf(a.mode);
  rows = IndexRange(rows, taps, a.srcSize.height);
  cols = IndexRange(cols, taps, a.srcSize.width);
  // Every row offset plus every column offset (with the pixel's last
  // sample read) must be an int32: the tables hold them as int32 and the
  // kernels add them in int32.
  const int64_t r0 = rows.first * a.srcStep, r1 = rows.last * a.srcStep;
  const int64_t c0 = cols.first * a.colMultiplier;
  const int64_t c1 = cols.last * a.colMultiplier + lastSample;
  const int64_t lowest = (r0 < r1 ? r0 : r1) + c0;
  const int64_t highest = (r0 < r1 ? r1 : r0) + c1;
  return lowest >= INT32_MIN && highest <= INT32_MAX;
}

}  // namespace TZ_BUILD_NS
