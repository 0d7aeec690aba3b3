#include "resize/front/resize_driver.h"

#include <cstddef>
#include <cstdint>

#include "frame/checked_copy.h"
#include "resize/front/resize_tables.h"
#include "resize/cubic/cubic.h"
#include "resize/nearest_linear/linear_border.h"

namespace TZ_BUILD_NS {
namespace {

// Border passes that another build's compiler output equals: BuildAvx2
// runs BuildAvx's 8-bit passes, BuildSse41 the baseline's interleaved 8-bit
// and float passes.
#if TZ_BUILD == 4
namespace border_u8_owner = tz_avx;
#else
namespace border_u8_owner = TZ_BUILD_NS;
#endif
#if TZ_BUILD == 2
namespace border_u8_interleaved_owner = tz_base;
namespace border_f32_interleaved_owner = tz_base;
#else
namespace border_u8_interleaved_owner = border_u8_owner;
namespace border_f32_interleaved_owner = TZ_BUILD_NS;
#endif

// BuildSse41 runs the baseline's float cubic border passes.
#if TZ_BUILD == 2
namespace cubic_float_owner = tz_base;
#else
namespace cubic_float_owner = TZ_BUILD_NS;
#endif

uint8_t* AlignUp(uint8_t* p, uintptr_t alignment) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return p + ((alignment - v % alignment) % alignment);
}

// Places count elements of elemSize bytes at the next multiple of alignment.
void* Place(ResizeWork* work, uintptr_t alignment, ptrdiff_t count, ptrdiff_t elemSize) {
  uint8_t* p = AlignUp(work->end, alignment);
  work->end = p + (count > 0 ? count * elemSize : 0);
  return p;
}

bool IsCubic(int32_t mode) {
  return mode >= static_cast<int32_t>(InterpCubicLagrange) &&
         mode <= static_cast<int32_t>(InterpCubicMitchellNetravali);
}

int32_t BytesPerSample(int32_t sampleType) {
  return sampleType == SampleF32 ? 4 : sampleType == SampleU8 ? 1 : 2;
}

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
template <class Store>
void InterpolatingAxis(int32_t first, int32_t count, double ratio, double offset, int32_t size,
                       int32_t multiplier, int32_t levels, int32_t* table, int32_t* lo,
                       int32_t* hi, Store store) {
  const double addend = offset - 0.5;
  for (int32_t j = 0; j < count; ++j) {
    const double d = static_cast<double>(static_cast<int64_t>(first) + j);
    const double c = MapCoordinate(d, ratio, addend);
    const double i = __builtin_floor(c);
    // In [0, 1] for every finite c; a coordinate that overflowed to infinity
    // (the entry lets through ratios near the double range) lies in a
    // border strip, where a zero weight is as good as any.
    double f = c - i;
    if (!(f >= 0.0)) f = 0.0;
    if (f > 1.0) f = 1.0;
    table[j] = Wrap32(static_cast<int64_t>(TruncToInt32(i)) * multiplier);
    store(j, f);
    for (int32_t k = 0; k < levels; ++k) {
      if (c < static_cast<double>(k)) ++lo[k];
      if (c >= static_cast<double>(size - 1 - k)) ++hi[k];
    }
  }
}

// Q14 weight of a fraction; the 1e-7 gives a fraction that rounding left a
// hair below a multiple of 1/16384 that multiple.
inline int32_t Q14Weight(double f) { return static_cast<int32_t>(f * 16384.0 + 1e-7); }

// The one image the driver works on, or its planes: every kernel call runs
// once per entry, all planes of one step before the next step.
struct Planes {
  int32_t count;
  const void* src[4];
  uint8_t* dst[4];  // the rectangle's first pixel of each plane
};

void LinearBorderOf(int32_t sampleType, bool interleaved, const void* src, void* dst,
                    int32_t srcStep, int32_t dstStep, ImageSize srcSize, int32_t width,
                    int32_t height, const ResizeWork& w, const ResizeBorderCounts& n,
                    int32_t pixelStride, int32_t channels) {
  const float* yF = static_cast<const float*>(w.yW);
  const float* xF = static_cast<const float*>(w.xW);
  switch (sampleType) {
    case SampleU8: {
      const auto* yQ = static_cast<const uint16_t*>(w.yW);
      const auto* xQ = static_cast<const uint16_t*>(w.xW);
      if (interleaved)
        border_u8_interleaved_owner::ResizeLinearBorder_U8_3or4ch(
            static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), srcStep, dstStep,
            srcSize, width, height, w.rowOfs, w.colOfs, yQ, xQ, n.top0, n.bottom0, n.left0,
            n.right0, pixelStride, channels);
      else
        border_u8_owner::ResizeLinearBorder_U8_1ch(
            static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), srcStep, dstStep,
            srcSize, width, height, w.rowOfs, w.colOfs, yQ, xQ, n.top0, n.bottom0, n.left0,
            n.right0);
      break;
    }
    case SampleU16:
      if (interleaved)
        ResizeLinearBorder_U16_3or4ch(static_cast<const uint16_t*>(src),
                                      static_cast<uint16_t*>(dst), srcStep, dstStep, srcSize,
                                      width, height, w.rowOfs, w.colOfs, yF, xF, n.top0,
                                      n.bottom0, n.left0, n.right0, pixelStride, channels);
      else
        ResizeLinearBorder_U16_1ch(static_cast<const uint16_t*>(src), static_cast<uint16_t*>(dst),
                                   srcStep, dstStep, srcSize, width, height, w.rowOfs, w.colOfs,
                                   yF, xF, n.top0, n.bottom0, n.left0, n.right0);
      break;
    case SampleF32:
      if (interleaved)
        border_f32_interleaved_owner::ResizeLinearBorder_F32_3or4ch(
            static_cast<const float*>(src), static_cast<float*>(dst), srcStep, dstStep, srcSize,
            width, height, w.rowOfs, w.colOfs, yF, xF, n.top0, n.bottom0, n.left0, n.right0,
            pixelStride, channels);
      else
        ResizeLinearBorder_F32_1ch(static_cast<const float*>(src), static_cast<float*>(dst),
                                   srcStep, dstStep, srcSize, width, height, w.rowOfs, w.colOfs,
                                   yF, xF, n.top0, n.bottom0, n.left0, n.right0);
      break;
    default:  // SampleS16
      if (interleaved)
        ResizeLinearBorder_S16_3or4ch(static_cast<const int16_t*>(src),
                                      static_cast<int16_t*>(dst), srcStep, dstStep, srcSize,
                                      width, height, w.rowOfs, w.colOfs, yF, xF, n.top0,
                                      n.bottom0, n.left0, n.right0, pixelStride, channels);
      else
        ResizeLinearBorder_S16_1ch(static_cast<const int16_t*>(src), static_cast<int16_t*>(dst),
                                   srcStep, dstStep, srcSize, width, height, w.rowOfs, w.colOfs,
                                   yF, xF, n.top0, n.bottom0, n.left0, n.right0);
      break;
  }
}

// The cubic border pass of the layout and sample type: the one-channel pass
// for one channel and for each plane, else the interleaved one (any code
// but the integer ones takes the float member).
void CubicBorderOf(int32_t sampleType, bool interleaved, const void* src, void* dst,
                   int32_t srcStep, int32_t dstStep, ImageSize srcSize, int32_t width,
                   int32_t height, const ResizeWork& w, const ResizeBorderCounts& n,
                   int32_t pixelStride, int32_t channels) {
  const auto* yW = static_cast<const float*>(w.yW);
  const auto* xW = static_cast<const float*>(w.xW);
#define TZ_CUBIC_BORDER(owner, T, Tn)                                                         \
  if (interleaved)                                                                            \
    owner::ResizeCubicBorder_##Tn##_3or4ch(                                                   \
        static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, srcSize, width,   \
        height, w.rowOfs, w.colOfs, yW, xW, n.top0, n.bottom0, n.left0, n.right0, n.top1,    \
        n.bottom1, n.left1, n.right1, pixelStride, channels);                                 \
  else                                                                                        \
    owner::ResizeCubicBorder_##Tn##_1ch(                                                      \
        static_cast<const T*>(src), static_cast<T*>(dst), srcStep, dstStep, srcSize, width,   \
        height, w.rowOfs, w.colOfs, yW, xW, n.top0, n.bottom0, n.left0, n.right0, n.top1,    \
        n.bottom1, n.left1, n.right1);
  switch (sampleType) {
    case SampleU8:
      TZ_CUBIC_BORDER(TZ_BUILD_NS, uint8_t, U8)
      break;
    case SampleU16:
      TZ_CUBIC_BORDER(TZ_BUILD_NS, uint16_t, U16)
      break;
    case SampleS16:
      TZ_CUBIC_BORDER(TZ_BUILD_NS, int16_t, S16)
      break;
    default:  // SampleF32
      TZ_CUBIC_BORDER(cubic_float_owner, float, F32)
      break;
  }
#undef TZ_CUBIC_BORDER
}

using CubicWeightsFn = void (*)(const float*, int32_t, float*);
CubicWeightsFn CubicWeightsOf(int32_t mode) {
  switch (mode) {
    case InterpCubicLagrange: return &ResizeLagrangeWeights;
    case InterpCubicBSpline: return &ResizeBSplineWeights;
    case InterpCubicCatmullRom: return &ResizeCatmullRomWeights;
    default: return &ResizeMitchellNetravaliWeights;
  }
}

}  // namespace

ResizeWork CarveResizeTables(void* buffer, int32_t mode, int32_t sampleType, int32_t dstWidth,
                             int32_t dstHeight) {
  ResizeWork w{};
  w.end = AlignUp(static_cast<uint8_t*>(buffer), 16);
  if (mode == InterpSuperSample) return w;  // the kernel takes the whole buffer as its row
  const ptrdiff_t W = dstWidth, H = dstHeight;
  w.colOfs = static_cast<int32_t*>(Place(&w, 16, W, 4));
  w.rowOfs = static_cast<int32_t*>(Place(&w, 16, H, 4));
  if (mode == InterpLinear) {
    const bool q14 = sampleType == SampleU8;
    w.xW = Place(&w, 32, q14 ? 2 * W : W, q14 ? 2 : 4);
    w.yW = Place(&w, 32, H, q14 ? 2 : 4);
  } else if (IsCubic(mode)) {
    w.xFrac = static_cast<float*>(Place(&w, 64, W, 4));
    w.yFrac = static_cast<float*>(Place(&w, 64, H, 4));
  } else if (mode == InterpLanczos3) {
    w.xFrac = static_cast<float*>(Place(&w, 32, W, 4));
    w.yFrac = static_cast<float*>(Place(&w, 32, H, 4));
  }
  return w;
}

void CarveResizeRings(ResizeWork* w, int32_t mode, int32_t sampleType, int32_t planar,
                      int32_t channels, int32_t dstWidth, int32_t dstHeight,
                      const ResizeBorderCounts& n) {
  const ptrdiff_t W = dstWidth, H = dstHeight;
  if (mode == InterpLinear) {
    const bool packed = planar != 1 && channels != 1;
    const ptrdiff_t r = (W - n.left0 - n.right0) * (packed ? channels : 1);
    const ptrdiff_t elem = sampleType == SampleU8 ? 2 : 4;
    w->ring[0] = Place(w, 32, r, elem);
    w->ring[1] = Place(w, sampleType == SampleU8 && packed ? 16 : 32, r, elem);
  } else if (IsCubic(mode)) {
    const ptrdiff_t r = (W - n.left1 - n.right1) * channels;
    for (int k = 0; k < 4; ++k) w->ring[k] = Place(w, 64, r, 4);
    w->xW = Place(w, 32, 4 * W, 4);
    w->yW = Place(w, 32, 4 * H, 4);
  } else if (mode == InterpLanczos3) {
    const ptrdiff_t r = (W - n.left2 - n.right2) * channels;
    for (int k = 0; k < 6; ++k) w->ring[k] = Place(w, 32, r, 4);
    w->xW = Place(w, 32, 6 * W, 4);
    w->yW = Place(w, 32, 6 * H, 4);
  }
}

ResizeBorderCounts BuildResizeTables(ResizeWork* work, ImageSize srcSize, int32_t srcStep,
                                     int32_t dstX, int32_t dstY, int32_t dstWidth,
                                     int32_t dstHeight, double xRatio, double yRatio,
                                     double xOffset, double yOffset, int32_t mode,
                                     int32_t sampleType, int32_t colMultiplier) {
  ResizeBorderCounts n{};
  // Rows first, all of them, then the columns.
  if (mode == static_cast<int32_t>(InterpNearest)) {
    NearestAxis(dstY, dstHeight, yRatio, yOffset, srcSize.height, srcStep, work->rowOfs);
    NearestAxis(dstX, dstWidth, xRatio, xOffset, srcSize.width, colMultiplier, work->colOfs);
    return n;
  }
  int32_t levels;
  if (mode == static_cast<int32_t>(InterpLinear))
    levels = 1;
  else if (IsCubic(mode))
    levels = 2;
  else if (mode == static_cast<int32_t>(InterpLanczos3))
    levels = 3;
  else
    return n;  // a mode without tables builds nothing

  int32_t top[3] = {0, 0, 0}, bottom[3] = {0, 0, 0}, left[3] = {0, 0, 0}, right[3] = {0, 0, 0};
  if (mode == static_cast<int32_t>(InterpLinear) && sampleType == SampleU8) {
    auto* yQ = static_cast<int16_t*>(work->yW);
    auto* xQ = static_cast<int16_t*>(work->xW);
    InterpolatingAxis(dstY, dstHeight, yRatio, yOffset, srcSize.height, srcStep, levels,
                      work->rowOfs, top, bottom,
                      [yQ](int32_t j, double f) { yQ[j] = static_cast<int16_t>(Q14Weight(f)); });
    InterpolatingAxis(dstX, dstWidth, xRatio, xOffset, srcSize.width, colMultiplier, levels,
                      work->colOfs, left, right, [xQ](int32_t j, double f) {
                        const int32_t q = Q14Weight(f);
                        xQ[2 * j] = static_cast<int16_t>(16384 - q);
                        xQ[2 * j + 1] = static_cast<int16_t>(q);
                      });
  } else {
    // Linear fractions of the other types, or the fractions the cubic and
    // six-tap weight generators start from.
    const bool linear = mode == static_cast<int32_t>(InterpLinear);
    float* yF = linear ? static_cast<float*>(work->yW) : work->yFrac;
    float* xF = linear ? static_cast<float*>(work->xW) : work->xFrac;
    InterpolatingAxis(dstY, dstHeight, yRatio, yOffset, srcSize.height, srcStep, levels,
                      work->rowOfs, top, bottom,
                      [yF](int32_t j, double f) { yF[j] = static_cast<float>(f); });
    InterpolatingAxis(dstX, dstWidth, xRatio, xOffset, srcSize.width, colMultiplier, levels,
                      work->colOfs, left, right,
                      [xF](int32_t j, double f) { xF[j] = static_cast<float>(f); });
  }
  n.top0 = top[0], n.bottom0 = bottom[0], n.left0 = left[0], n.right0 = right[0];
  n.top1 = top[1], n.bottom1 = bottom[1], n.left1 = left[1], n.right1 = right[1];
  n.top2 = top[2], n.bottom2 = bottom[2], n.left2 = left[2], n.right2 = right[2];
  return n;
}

PrimStatus ResizeDriver(const void* src, ImageSize srcSize, int32_t srcStep, void* dst,
                        int32_t dstStep, int32_t dstX, int32_t dstY, int32_t dstWidth,
                        int32_t dstHeight, double xRatio, double yRatio, double xOffset,
                        double yOffset, double norm, int32_t mode, void* buffer,
                        int32_t pixelStride, int32_t channels, int32_t sampleType,
                        int32_t planar) {
  (void)norm;  // read only by the super-sampling set-up
  const int32_t bps = BytesPerSample(sampleType);
  const bool isPlanar = planar == 1;
  const bool interleaved = !isPlanar && channels != 1;

  // Destination origin, formed at pointer width: a step times a row index
  // can pass 2^31 bytes in a tall image.
  Planes planes{};
  if (isPlanar) {
    const ptrdiff_t planeOffset =
        static_cast<ptrdiff_t>(dstY) * dstStep + static_cast<ptrdiff_t>(dstX) * bps;
    planes.count = channels == 4 ? 4 : 3;
    for (int32_t p = 0; p < planes.count; ++p) {
      planes.src[p] = static_cast<const void* const*>(src)[p];
      planes.dst[p] = static_cast<uint8_t*>(static_cast<void* const*>(dst)[p]) + planeOffset;
    }
  } else {
    planes.count = 1;
    planes.src[0] = src;
    planes.dst[0] = static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(dstY) * dstStep +
                    static_cast<ptrdiff_t>(dstX) * pixelStride * bps;
  }

  // Super-sampling builds no table and takes its steps in bytes; its
  // kernels are not part of this library yet.
  if (mode == InterpSuperSample) return StatusOk;

  // Steps in samples from here on; the byte step stays for the interior's
  // row advance.
  const int32_t shift = bps == 4 ? 2 : bps == 2 ? 1 : 0;
  const int32_t srcStepS = srcStep >> shift;
  const int32_t dstStepS = dstStep >> shift;
  const int32_t colMultiplier = interleaved ? pixelStride : 1;

  ResizeWork work = CarveResizeTables(buffer, mode, sampleType, dstWidth, dstHeight);

  const ResizeBorderCounts counts =
      BuildResizeTables(&work, srcSize, srcStepS, dstX, dstY, dstWidth, dstHeight, xRatio, yRatio,
                        xOffset, yOffset, mode, sampleType, colMultiplier);
  CarveResizeRings(&work, mode, sampleType, planar, channels, dstWidth, dstHeight, counts);

  switch (mode) {
    case InterpNearest: {
      ResizeNearestCopyFn copy;
      if (isPlanar)
        copy = ResizeNearestTable[4 + sampleType];
      else
        copy = ResizeNearestTable[sampleType + 4 * (channels == 1) + 8 * (channels == 4)];
      for (int32_t p = 0; p < planes.count; ++p)
        copy(planes.src[p], planes.dst[p], dstStepS, dstWidth, dstHeight, work.rowOfs,
             work.colOfs, isPlanar ? 0 : pixelStride);
      break;
    }

    case InterpLinear: {
      for (int32_t p = 0; p < planes.count; ++p)
        LinearBorderOf(sampleType, interleaved, planes.src[p], planes.dst[p], srcStepS, dstStepS,
                       srcSize, dstWidth, dstHeight, work, counts, pixelStride, channels);

      // Bring the interior's weights down to entry 0. A side without
      // interior entries gives a count below 1, which the move refuses.
      if (sampleType == SampleU8) {
        auto* xQ = static_cast<int16_t*>(work.xW);
        auto* yQ = static_cast<int16_t*>(work.yW);
        CheckedMove16(xQ + 2 * counts.left0, xQ, 2 * dstWidth - 2 * counts.left0);
        CheckedMove16(yQ + counts.top0, yQ, dstHeight - counts.top0);
      } else {
        auto* xF = static_cast<float*>(work.xW);
        auto* yF = static_cast<float*>(work.yW);
        CheckedMove32(xF + counts.left0, xF, dstWidth - counts.left0);
        CheckedMove32(yF + counts.top0, yF, dstHeight - counts.top0);
      }

      const int32_t h = dstHeight - counts.top0 - counts.bottom0;
      if (h <= 0) break;
      const int32_t w = dstWidth - counts.left0 - counts.right0;
      if (w <= 0) break;
      const ResizeLinearInteriorFn interior =
          ResizeLinearTable[isPlanar ? 12 + sampleType : 8 + sampleType + 4 * (channels == 1)];
      for (int32_t p = 0; p < planes.count; ++p) {
        const ptrdiff_t offset =
            isPlanar ? bps * (static_cast<ptrdiff_t>(counts.top0) * dstStepS + counts.left0)
                     : static_cast<ptrdiff_t>(counts.top0) * dstStep +
                           static_cast<ptrdiff_t>(counts.left0) * pixelStride * bps;
        interior(planes.src[p], planes.dst[p] + offset, srcStepS, dstStepS, w, h,
                 work.rowOfs + counts.top0, work.colOfs + counts.left0, work.yW, work.xW,
                 work.ring[0], work.ring[1], isPlanar ? 0 : pixelStride, isPlanar ? 0 : channels);
      }
      break;
    }

    case InterpCubicLagrange:
    case InterpCubicBSpline:
    case InterpCubicCatmullRom:
    case InterpCubicMitchellNetravali: {
      // The four modes differ only in the weights made from the fractions.
      auto* xW = static_cast<float*>(work.xW);
      auto* yW = static_cast<float*>(work.yW);
      const CubicWeightsFn weights = CubicWeightsOf(mode);
      weights(work.xFrac, dstWidth, xW);
      weights(work.yFrac, dstHeight, yW);

      for (int32_t p = 0; p < planes.count; ++p)
        CubicBorderOf(sampleType, interleaved, planes.src[p], planes.dst[p], srcStepS, dstStepS,
                      srcSize, dstWidth, dstHeight, work, counts, pixelStride, channels);

      const int32_t h = dstHeight - counts.top1 - counts.bottom1;
      if (h <= 0) break;
      const int32_t w = dstWidth - counts.left1 - counts.right1;
      if (w <= 0) break;
      const ResizeCubicInteriorFn interior =
          ResizeCubicTable[isPlanar ? 4 + sampleType : sampleType + 4 * (channels == 1)];
      for (int32_t p = 0; p < planes.count; ++p) {
        const ptrdiff_t offset =
            isPlanar ? bps * (static_cast<ptrdiff_t>(counts.top1) * dstStepS + counts.left1)
                     : static_cast<ptrdiff_t>(counts.top1) * dstStep +
                           static_cast<ptrdiff_t>(counts.left1) * pixelStride * bps;
        interior(planes.src[p], planes.dst[p] + offset, srcStepS, dstStepS, w, h,
                 work.rowOfs + counts.top1, work.colOfs + counts.left1,
                 yW + 4 * static_cast<ptrdiff_t>(counts.top1),
                 xW + 4 * static_cast<ptrdiff_t>(counts.left1), work.ring[0], work.ring[1],
                 work.ring[2], work.ring[3], isPlanar ? 0 : pixelStride, isPlanar ? 0 : channels);
      }
      break;
    }

    // The six-tap mode: its weight generator, border passes and interior
    // table go here.
    case InterpLanczos3:
      break;

    default:  // modes without a table write nothing
      break;
  }
  return StatusOk;
}

}  // namespace TZ_BUILD_NS
