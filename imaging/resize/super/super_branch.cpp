// The main driver's super-sampling branch: the footprint of the destination
// rectangle, worked out once per call, and the choice of kernel by sample
// type, layout and whether the ratios and the start are whole.
#include <cstddef>
#include <cstdint>

#include "resize/front/resize_branch.h"
#include "resize/front/work_layout.h"
#include "resize/super/super.h"
#include "resize/super/super_common.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

int32_t ClampToInt32(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

// One axis of the footprint. origin is the source coordinate of the
// rectangle's first edge, span the rectangle's extent in source pixels less
// the 1e-10 end tolerance.
struct AxisFootprint {
  int64_t start, end;
  double cover;
};

AxisFootprint Footprint(double origin, double span) {
  AxisFootprint a;
  // An origin less than 1e-10 below a whole number starts on it, on either
  // side of zero: a whole negative origin must not start one pixel early.
  a.start = FloorCount(origin + kStartEpsilon);
  const double c = (1.0 - origin) + static_cast<double>(a.start);
  a.cover = c - __builtin_trunc(c);
  // A start past the origin (by under 1e-10) begins on that pixel: a share
  // that rounding left just above 1e-10 must not add a slot the footprint
  // lacks, which would walk one row past the last real one.
  if (static_cast<double>(a.start) > origin) a.cover = 0.0;
  a.end = -FloorCount(-(span + origin));  // the ceiling
  return a;
}

// The source pointer's pixel and the replicas before it.
struct AxisPlacement {
  int64_t first, before;
};
AxisPlacement Place(int64_t start, int64_t size) {
  AxisPlacement p;
  p.before = start < 0 ? -start : 0;
  p.first = start < 0 ? 0 : start > size - 1 ? size - 1 : start;
  return p;
}

bool HasFraction(double ratio) { return ratio - __builtin_trunc(ratio) > kCoverEpsilon; }

}  // namespace

ResizeSuperGeometry ResizeSuperSetup(ImageSize srcSize, int32_t dstX, int32_t dstY,
                                     int32_t dstWidth, int32_t dstHeight, double xRatio,
                                     double yRatio, double xOffset, double yOffset) {
  const int64_t srcW = srcSize.width, srcH = srcSize.height;
  double x0, y0, xSpan, ySpan;
  if constexpr (kHasFma) {
    // Fused: one rounding each where the other builds round twice.
    x0 = __builtin_fma(static_cast<double>(dstX), xRatio, xOffset);
    y0 = __builtin_fma(static_cast<double>(dstY), yRatio, yOffset);
    xSpan = __builtin_fma(static_cast<double>(dstWidth), xRatio, -kStartEpsilon);
    ySpan = __builtin_fma(static_cast<double>(dstHeight), yRatio, -kStartEpsilon);
  } else {
    x0 = static_cast<double>(dstX) * xRatio + xOffset;
    y0 = static_cast<double>(dstY) * yRatio + yOffset;
    xSpan = static_cast<double>(dstWidth) * xRatio - kStartEpsilon;
    ySpan = static_cast<double>(dstHeight) * yRatio - kStartEpsilon;
  }
  AxisFootprint ax = Footprint(x0, xSpan), ay = Footprint(y0, ySpan);

  bool integer = !HasFraction(xRatio) && !HasFraction(yRatio) && !(ax.cover > kCoverEpsilon) &&
                 !(ay.cover > kCoverEpsilon);
  const int64_t xInt = FloorCount(xRatio), yInt = FloorCount(yRatio);
  if (integer) {
    // A footprint beginning less than 1e-7 before a pixel's far edge: the
    // whole-ratio kernels have no share to weigh that sliver with, so their
    // blocks start on the next pixel.
    if (ax.cover > kStartEpsilon) ++ax.start;
    if (ay.cover > kStartEpsilon) ++ay.start;
    ax.cover = 0.0;
    ay.cover = 0.0;
  }

  const AxisPlacement px = Place(ax.start, srcW), py = Place(ay.start, srcH);
  ResizeSuperGeometry g{};
  g.integerRatio = integer;
  g.xFirstCover = ax.cover;
  g.yFirstCover = ay.cover;

  // Replicas after the image count the columns and rows the kernel reads:
  // whole blocks on the whole-ratio path, the walk's slots otherwise. A count
  // taken from the 1e-10 end alone can name a row the kernel never adds and
  // make it read the row above the last one in its place.
  int64_t xRead, yRead;
  if (integer) {
    xRead = static_cast<int64_t>(dstWidth) * xInt;
    yRead = static_cast<int64_t>(dstHeight) * yInt;
  } else {
    xRead = SlotsRead(xRatio, ax.cover, dstWidth);
    yRead = SlotsRead(yRatio, ay.cover, dstHeight);
  }
  int64_t xEnd = ax.end;
  if (xEnd < ax.start + xRead) xEnd = ax.start + xRead;
  const int64_t right = ax.start + xRead > srcW ? ax.start + xRead - srcW : 0;
  const int64_t bottom = ay.start + yRead > srcH ? ay.start + yRead - srcH : 0;
  int64_t cols = xEnd - ax.start - right;
  if (cols > srcW - px.first) cols = srcW - px.first;
  if (cols < 1) cols = 1;

  g.xStart = ClampToInt32(ax.start);
  g.yStart = ClampToInt32(ay.start);
  g.xEnd = ClampToInt32(ax.end);
  g.yEnd = ClampToInt32(ay.end);
  g.firstCol = ClampToInt32(px.first);
  g.firstRow = ClampToInt32(py.first);
  g.srcCols = ClampToInt32(cols);
  g.leftRepl = ClampToInt32(px.before);
  g.topRepl = ClampToInt32(py.before);
  g.rightRepl = ClampToInt32(right);
  g.bottomRepl = ClampToInt32(bottom);
  return g;
}

// The front end keeps a destination column only when its centre maps into
// the source region, so a region that gives dstWidth columns is at least
// (dstWidth - 1) * xRatio pixels wide (less a tolerance well above the 1e-10
// of the centre test). The work layout's reservation for that width is what
// every caller has supplied: the size query answered it for the region. n is
// 1 for one channel and for planes (the planes reuse one row), else the
// layout's channel count as a caller passes it (3 or 4).
int64_t ResizeSuperRowBytes(int32_t dstWidth, double xRatio, int32_t channels) {
  double w = (static_cast<double>(dstWidth) - 1.0) * xRatio * (1.0 - 1e-9);
  if (!(w < 1.0e12)) w = 1.0e12;
  int64_t region = static_cast<int64_t>(w);
  if (region < 1) region = 1;
  WorkQuantities q{};
  q.v[static_cast<int32_t>(WorkQuantity::One)] = 1;
  q.v[static_cast<int32_t>(WorkQuantity::SrcWidth)] = region;
  q.v[static_cast<int32_t>(WorkQuantity::Channels)] = channels == 1 ? 1 : channels == 4 ? 4 : 3;
  return ReservedWorkBytes(WorkPath::SuperSample, q);
}

void ResizeSuperBranch(const ResizeBranchCall& call) {
  const ResizeDriverArgs& c = call.args;
  // An empty rectangle or source: no footprint, nothing read or written.
  if (c.dstWidth < 1 || c.dstHeight < 1 || c.srcSize.width < 1 || c.srcSize.height < 1) return;
  const bool planar = IsPlanar(c.layout);
  // Interleaved pixels: four channels, or three of pixelStride (3 or 4)
  // samples; a narrower stride has no kernel (its pixels would overlap).
  const bool four = call.interleaved && c.layout.channels == 4;
  const bool three = call.interleaved && !four;
  if (four && c.layout.pixelStride != 4) return;
  if (three && c.layout.pixelStride < 3) return;

  const ResizeSuperGeometry g = ResizeSuperSetup(c.srcSize, c.dstX, c.dstY, c.dstWidth, c.dstHeight,
                                                 c.xRatio, c.yRatio, c.xOffset, c.yOffset);
  const int32_t bps = call.bytesPerSample;
  const int32_t pixelStride = planar ? 1 : c.layout.pixelStride;

  // The work row in 32-bit places, as many as every caller has supplied.
  void* work = call.work.superRow;
  int64_t places = ResizeSuperRowBytes(c.dstWidth, c.xRatio, planar ? 1 : c.layout.channels) / 4;
  if (places > INT32_MAX) places = INT32_MAX;
  const int32_t workPlaces = static_cast<int32_t>(places);

  // Offsets at pointer width: a step times a row index can pass 2^31.
  const ptrdiff_t srcOffset = static_cast<ptrdiff_t>(g.firstRow) * c.srcStep +
                              static_cast<ptrdiff_t>(g.firstCol) * bps * pixelStride;
  ptrdiff_t dstOffset = static_cast<ptrdiff_t>(c.dstY) * c.dstStep +
                        static_cast<ptrdiff_t>(c.dstX) * bps * pixelStride;
  // A plane offset is rounded down to a whole sample.
  if (planar) dstOffset &= ~static_cast<ptrdiff_t>(bps - 1);

  for (int32_t p = 0; p < call.planes.count; ++p) {
    const auto* src = static_cast<const uint8_t*>(call.planes.src[p]) + srcOffset;
    auto* dst =
        static_cast<uint8_t*>(planar ? static_cast<void* const*>(c.dst)[p] : c.dst) + dstOffset;
#define TZ_SUPER_CALL(T, Tn)                                                                      \
  {                                                                                               \
    const auto* s = reinterpret_cast<const T*>(src);                                              \
    auto* d = reinterpret_cast<T*>(dst);                                                          \
    if (four && g.integerRatio)                                                                   \
      ResizeSuperInt_##Tn##_4ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,   \
                                g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, c.xRatio,       \
                                c.yRatio, c.norm, work, workPlaces);                              \
    else if (four)                                                                                \
      ResizeSuperFrac_##Tn##_4ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,  \
                                 g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover, \
                                 g.yFirstCover, c.xRatio, c.yRatio, c.norm, work, workPlaces);    \
    else if (three && g.integerRatio)                                                             \
      ResizeSuperInt_##Tn##_3ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,   \
                                g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, c.xRatio,       \
                                c.yRatio, c.norm, c.layout.pixelStride, work, workPlaces);        \
    else if (three)                                                                               \
      ResizeSuperFrac_##Tn##_3ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,  \
                                 g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover, \
                                 g.yFirstCover, c.xRatio, c.yRatio, c.norm, c.layout.pixelStride, \
                                 work, workPlaces);                                               \
    else if (g.integerRatio)                                                                      \
      ResizeSuperInt_##Tn##_1ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,   \
                                g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, c.xRatio,       \
                                c.yRatio, c.norm, work, workPlaces);                              \
    else                                                                                          \
      ResizeSuperFrac_##Tn##_1ch(s, d, c.srcStep, c.dstStep, g.srcCols, c.dstWidth, c.dstHeight,  \
                                 g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl, g.xFirstCover, \
                                 g.yFirstCover, c.xRatio, c.yRatio, c.norm, work, workPlaces);    \
  }
    switch (c.sampleType) {
      case SampleU8:
        TZ_SUPER_CALL(uint8_t, U8) break;
      case SampleU16:
        TZ_SUPER_CALL(uint16_t, U16) break;
      case SampleF32:
        TZ_SUPER_CALL(float, F32) break;
      case SampleS16:
        TZ_SUPER_CALL(int16_t, S16) break;
      default:
        break;  // no kernel: nothing written
    }
#undef TZ_SUPER_CALL
  }
}

}  // namespace TZ_BUILD_NS
