// The cubic branch of the main driver, for the four cubic modes: the
// mode's weights from the fractions, the border pass of the layout, then
// the interior kernel, which is the same for all four.
#include "resize/cubic/cubic.h"
#include "resize/front/resize_branch.h"
#include "resize/front/resize_tables.h"

namespace TZ_BUILD_NS {
namespace {

using CubicWeightsFn = void (*)(const float*, int32_t, float*);
// Maps a mode to the routine that turns fractions into weights. The default label takes
// Mitchell-Netravali and also every value not listed, so the result is never null, but a new cubic
// mode without its own case would silently get those weights.
CubicWeightsFn CubicWeightsOf(ResizeMode mode) {
  switch (mode) {
    case ResizeMode::CubicLagrange:
      return &ResizeLagrangeWeights;
    case ResizeMode::CubicBSpline:
      return &ResizeBSplineWeights;
    case ResizeMode::CubicCatmullRom:
      return &ResizeCatmullRomWeights;
    default:
      return &ResizeMitchellNetravaliWeights;
  }
}

// The border pass of one plane (or of the interleaved image): the
// one-channel pass for one channel and for each plane, else the interleaved
// one.
template <class T, class OneFn, class ThreeFn>
void CubicBorder(const ResizeBranchCall& c, int32_t p, OneFn one, ThreeFn three) {
  const ResizeWork& w = c.work;
  const ResizeBorderCounts& n = c.counts;
  const auto* src = static_cast<const T*>(c.planes.src[p]);
  auto* dst = reinterpret_cast<T*>(c.planes.dst[p]);
  const auto* yW = static_cast<const float*>(w.yW);
  const auto* xW = static_cast<const float*>(w.xW);
  // Index 0 of each count is the outer level and index 1 the inner one. Only the interleaved pass
  // needs the pixel stride and channel count; a plane is walked with stride 1.
  if (c.interleaved)
    three(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight,
          w.rowOfs, w.colOfs, yW, xW, n.top[0], n.bottom[0], n.left[0], n.right[0], n.top[1],
          n.bottom[1], n.left[1], n.right[1], c.args.layout.pixelStride, c.args.layout.channels);
  else
    one(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight, w.rowOfs,
        w.colOfs, yW, xW, n.top[0], n.bottom[0], n.left[0], n.right[0], n.top[1], n.bottom[1],
        n.left[1], n.right[1]);
}

// Used for the float passes only; the integer cases take this build's own routines directly.
#define TZ_CUBIC_BORDER_PASS(routine, owners) OwnedBy(owners, kBuild, TZ_EACH_BUILD_OF(routine))

void CubicBorderOf(const ResizeBranchCall& c, int32_t p) {
  switch (c.args.sampleType) {
    case SampleU8:
      CubicBorder<uint8_t>(c, p, &ResizeCubicBorder_U8_1ch, &ResizeCubicBorder_U8_3or4ch);
      break;
    case SampleU16:
      CubicBorder<uint16_t>(c, p, &ResizeCubicBorder_U16_1ch, &ResizeCubicBorder_U16_3or4ch);
      break;
    case SampleS16:
      CubicBorder<int16_t>(c, p, &ResizeCubicBorder_S16_1ch, &ResizeCubicBorder_S16_3or4ch);
      break;
    default:  // SampleF32: BuildSse41 runs the baseline's float passes
      CubicBorder<float>(c, p, TZ_CUBIC_BORDER_PASS(ResizeCubicBorder_F32_1ch, kSse41RunsBase),
                         TZ_CUBIC_BORDER_PASS(ResizeCubicBorder_F32_3or4ch, kSse41RunsBase));
      break;
  }
}

#undef TZ_CUBIC_BORDER_PASS

}  // namespace

// The weights must come first, since the border passes and the interior kernel both read them. The
// borders run before the early returns, so a destination too small to have an interior is still
// written.
void ResizeCubicBranch(const ResizeBranchCall& c) {
  const ResizeWork& work = c.work;
  const ResizeBorderCounts& n = c.counts;
  const int32_t dstWidth = c.args.dstWidth, dstHeight = c.args.dstHeight;
  auto* xW = static_cast<float*>(work.xW);
  auto* yW = static_cast<float*>(work.yW);
  const CubicWeightsFn weights = CubicWeightsOf(c.args.mode);
  // Four weights per destination column, borders included, because the border pass indexes the
  // table by destination x.
  weights(work.xFrac, dstWidth, xW);
  weights(work.yFrac, dstHeight, yW);

  for (int32_t p = 0; p < c.planes.count; ++p) CubicBorderOf(c, p);

  // With dstHeight 10, top[1] 2 and bottom[1] 3, five rows remain; zero or less means the strips
  // cover everything.
  const int32_t h = dstHeight - n.top[1] - n.bottom[1];
  if (h <= 0) return;
  const int32_t w = dstWidth - n.left[1] - n.right[1];
  if (w <= 0) return;
  const ResizeCubicInteriorFn interior =
      ResizeCubicTable.slot[CubicSlot(KernelSet::Main, c.args.sampleType, c.kernelLayout)];
  // Offsets and weights advance with the destination start: top[1] of 2 skips two row offsets but
  // eight row weights. All planes filter into the same four ring buffers, so they must run one
  // after another.
  for (int32_t p = 0; p < c.planes.count; ++p)
    interior(c.planes.src[p], ResizeInteriorStart(c, p, 1), c.srcStep, c.dstStep, w, h,
             work.rowOfs + n.top[1], work.colOfs + n.left[1],
             yW + 4 * static_cast<ptrdiff_t>(n.top[1]), xW + 4 * static_cast<ptrdiff_t>(n.left[1]),
             work.ring[0], work.ring[1], work.ring[2], work.ring[3], c.kernelPixelStride,
             c.kernelChannels);
}

}  // namespace TZ_BUILD_NS
