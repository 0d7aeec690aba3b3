// The Resize_U8 entry of each build and its preparation: argument checks in
// their fixed order, the fall-backs for small sources, the clipping of the
// source region and the integer destination rectangle.
#include <cstddef>
#include <cstdint>

#include "frame/dispatch.h"
#include "resize/front/resize_driver.h"
#include "resize/front/work_size.h"
#include "resize/separable/separable.h"

namespace TZ_BUILD_NS {
namespace {

bool IsFinite(double v) { return v - v == 0.0; }

bool KnownMode(uint32_t mode) {
  return mode == InterpNearest || mode == InterpLinear ||
         (mode >= InterpCubicLagrange && mode <= InterpSuperSample) || mode == InterpLanczos3;
}

bool TwoFlags(uint32_t word) {
  return (word & 0xC0000000u) == 0xC0000000u || (word & 0xA0000000u) == 0xA0000000u ||
         (word & 0x60000000u) == 0x60000000u;
}

// A rectangle bound converted to int32 by truncation. A bound beyond the
// int32 range is compared in double first: the rectangle it would bound is
// empty, and the saturated value keeps it so.
int32_t BoundToInt32(double v) {
  if (!(v < 2147483648.0)) return INT32_MAX;
  if (!(v > -2147483649.0)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The separable flag with a filtered mode; nearest and super-sampling
// ignore it and run the main driver.
bool SeparableRoute(const ResizeParams& p) {
  return p.separable && p.mode != static_cast<int32_t>(InterpNearest) &&
         p.mode != static_cast<int32_t>(InterpSuperSample);
}

// The routes whose kernels this library holds. The others are refused until
// their families land: each is one line here.
bool RouteBuilt(const ResizeParams& p) {
  if (SeparableRoute(p)) return true;
  switch (p.mode) {
    case InterpNearest:
    case InterpLinear:
    case InterpCubicLagrange:
    case InterpCubicBSpline:
    case InterpCubicCatmullRom:
    case InterpCubicMitchellNetravali:
    case InterpLanczos3:
    case InterpSuperSample:
      return true;
    default:  // modes without kernels
      return false;
  }
}

}  // namespace

PrimStatus ResizePrepare(const uint8_t* src, ImageSize srcSize, ImageRect* srcRoi,
                         const uint8_t* dst, ImageRect dstRoi, double xFactor, double yFactor,
                         double xShift, double yShift, uint32_t interpolation,
                         const uint8_t* buffer, ResizeParams* params) {
  if (!src || !dst || !buffer) return StatusNullPointer;
  if (srcSize.width < 1 || srcSize.height < 1 || srcRoi->x < 0 || srcRoi->y < 0 ||
      srcRoi->width < 1 || srcRoi->height < 1 || dstRoi.x < 0 || dstRoi.y < 0 || dstRoi.width < 1 ||
      dstRoi.height < 1)
    return StatusBadSize;
  // The drivers need finite positive ratios and finite offsets; a NaN or an
  // infinity would pass the comparisons alone.
  if (!(xFactor > 0.0) || !(yFactor > 0.0) || !IsFinite(xFactor) || !IsFinite(yFactor) ||
      !IsFinite(xShift) || !IsFinite(yShift))
    return StatusBadFactor;
  const uint32_t requested = interpolation & InterpModeMask;
  if (!KnownMode(requested)) return StatusBadInterpolation;
  if (TwoFlags(interpolation)) return StatusBadInterpolation;

  ResizeParams p{};
  if (requested == InterpSuperSample) {
    if (xFactor > 1.0 || yFactor > 1.0) return StatusBadFactor;
    p.norm = xFactor * yFactor;
  }
  int32_t mode = static_cast<int32_t>(requested);
  if (srcSize.width < LanczosMinSourceSize || srcSize.height < LanczosMinSourceSize) {
    if (mode == static_cast<int32_t>(InterpLanczos3)) mode = InterpCubicLagrange;
  }
  if (srcSize.width < CubicMinSourceSize || srcSize.height < CubicMinSourceSize) {
    if (mode >= static_cast<int32_t>(InterpCubicLagrange) &&
        mode <= static_cast<int32_t>(InterpCubicMitchellNetravali))
      mode = InterpLinear;
  }
  p.mode = mode;
  p.edgeBlendDst = interpolation & InterpFlagEdgeBlendDst;
  p.edgeBlendZero = interpolation & InterpFlagEdgeBlendZero;
  p.separable = interpolation & InterpFlagSeparable;

  if (srcRoi->x >= srcSize.width || srcRoi->y >= srcSize.height) return StatusNoIntersection;
  if (srcRoi->width > srcSize.width - srcRoi->x) srcRoi->width = srcSize.width - srcRoi->x;
  if (srcRoi->height > srcSize.height - srcRoi->y) srcRoi->height = srcSize.height - srcRoi->y;

  // The region's ends in 64 bits: dstRoi's sums can pass 2^31 for careless
  // callers.
  const double srcX0 = srcRoi->x, srcY0 = srcRoi->y;
  const double srcX1 = static_cast<double>(static_cast<int64_t>(srcRoi->x) + srcRoi->width);
  const double srcY1 = static_cast<double>(static_cast<int64_t>(srcRoi->y) + srcRoi->height);
  const double roiX0 = dstRoi.x, roiY0 = dstRoi.y;
  const double roiX1 = static_cast<double>(static_cast<int64_t>(dstRoi.x) + dstRoi.width);
  const double roiY1 = static_cast<double>(static_cast<int64_t>(dstRoi.y) + dstRoi.height);
  const double left = srcX0 * xFactor + xShift;
  const double right = srcX1 * xFactor + xShift;
  const double top = srcY0 * yFactor + yShift;
  const double bottom = srcY1 * yFactor + yShift;
  p.dstLeft = left > roiX0 ? left : roiX0;
  p.dstRight = right < roiX1 ? right : roiX1;
  p.dstTop = top > roiY0 ? top : roiY0;
  p.dstBottom = bottom < roiY1 ? bottom : roiY1;

  int32_t x0, y0, x1, y1;
  if (p.edgeBlendDst || p.edgeBlendZero) {
    // Only pixels wholly inside the bounds, with a tolerance of 1e-10.
    x0 = BoundToInt32(__builtin_ceil(p.dstLeft - 1e-10));
    y0 = BoundToInt32(__builtin_ceil(p.dstTop - 1e-10));
    x1 = BoundToInt32(__builtin_floor(p.dstRight + 1e-10));
    y1 = BoundToInt32(__builtin_floor(p.dstBottom + 1e-10));
  } else {
    // Pixels whose centre lies inside; a centre on a bound is inside.
    x0 = BoundToInt32(p.dstLeft + 0.4999999999);
    y0 = BoundToInt32(p.dstTop + 0.4999999999);
    x1 = BoundToInt32(p.dstRight + 0.5000000001);
    y1 = BoundToInt32(p.dstBottom + 0.5000000001);
  }
  if (x0 >= x1 || y0 >= y1) return StatusNoOperation;

  p.dstX = x0;
  p.dstY = y0;
  p.dstWidth = x1 - x0;
  p.dstHeight = y1 - y0;
  p.xRatio = 1.0 / xFactor;
  p.yRatio = 1.0 / yFactor;
  p.xOffset = 0.0 - xShift / xFactor;
  p.yOffset = 0.0 - yShift / yFactor;
  // A subnormal factor, or a shift far beyond the factor, overflows the
  // driver's ratio or offset: its coordinates would not be numbers.
  if (!IsFinite(p.xRatio) || !IsFinite(p.yRatio) || !IsFinite(p.xOffset) || !IsFinite(p.yOffset))
    return StatusBadFactor;
  *params = p;
  return StatusOk;
}

// pBuffer holds what ResizeWorkSize answers for srcRoi, dstRoi, one channel
// and the same interpolation word, and whatever the factors and shifts the
// call writes nothing past that size. The separable path's taps follow from
// the factors, the size query's from the rectangles: a call whose factors
// need more taps or filtered rows than the answer holds returns
// StatusBadFactor before anything is written.
PrimStatus Resize_U8(const uint8_t* pSrc, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                     uint8_t* pDst, int32_t dstStep, ImageRect dstRoi, double xFactor,
                     double yFactor, double xShift, double yShift, uint32_t interpolation,
                     uint8_t* pBuffer) {
  ImageRect srcCopy = srcRoi;
  const ImageRect dstCopy = dstRoi;
  ResizeParams p;
  PrimStatus status = ResizePrepare(pSrc, srcSize, &srcCopy, pDst, dstCopy, xFactor, yFactor,
                                    xShift, yShift, interpolation, pBuffer, &p);
  if (status != StatusOk) return status;
  if (!RouteBuilt(p)) return StatusBadInterpolation;

  const ResizeDriverArgs args{.src = pSrc,
                              .srcSize = srcSize,
                              .srcStep = srcStep,
                              .dst = pDst,
                              .dstStep = dstStep,
                              .dstX = p.dstX,
                              .dstY = p.dstY,
                              .dstWidth = p.dstWidth,
                              .dstHeight = p.dstHeight,
                              .xRatio = p.xRatio,
                              .yRatio = p.yRatio,
                              .xOffset = p.xOffset,
                              .yOffset = p.yOffset,
                              .norm = p.norm,
                              .mode = static_cast<ResizeMode>(p.mode),
                              .buffer = pBuffer,
                              .layout = LayoutOneChannel,
                              .sampleType = SampleU8};
  if (SeparableRoute(p)) {
    // The buffer rule above; a query that refuses the rectangles sets no
    // size to keep.
    int32_t reported = 0;
    const PrimStatus query = CalcResizeWorkSize(srcRoi, dstRoi, 1, interpolation, &reported);
    if ((query == StatusOk || query == StatusFlagIgnored) && ResizeSepWorkBytes(args) > reported)
      return StatusBadFactor;
    status = ResizeSepDriver(args);
  } else {
    // A source the main driver's int32 offsets cannot address is refused
    // before anything, the edge frame included, is written. (The separable
    // path forms its row offsets at pointer width.)
    status = ResizeDriverCheck(args);
    if (status != StatusOk) return status;
    status = ResizeDriver(args);
  }

  uint8_t* rect = pDst + static_cast<ptrdiff_t>(p.dstY) * dstStep + p.dstX;
  if (p.edgeBlendDst)
    ResizeEdgeBlendDst_U8_1ch(rect, dstStep, p.dstWidth, p.dstHeight, p.dstLeft, p.dstRight,
                              p.dstTop, p.dstBottom);
  if (p.edgeBlendZero)
    ResizeEdgeBlendZero_U8_1ch(rect, dstStep, p.dstWidth, p.dstHeight, p.dstLeft, p.dstRight,
                               p.dstTop, p.dstBottom);
  if (p.separable && (p.mode == static_cast<int32_t>(InterpNearest) ||
                      p.mode == static_cast<int32_t>(InterpSuperSample)))
    status |= StatusFlagIgnored;
  return status;
}

}  // namespace TZ_BUILD_NS
