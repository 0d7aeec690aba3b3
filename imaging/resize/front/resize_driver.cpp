// The main driver: the destination origin and the steps in samples, the
// work carve and the coordinate tables, then the mode's family branch.
#include "resize/front/resize_driver.h"

#include <cstddef>
#include <cstdint>

#include "resize/front/resize_branch.h"

namespace TZ_BUILD_NS {

uint8_t* ResizeInteriorStart(const ResizeBranchCall& c, int32_t plane, int32_t level) {
  const ResizeBorderCounts& n = c.counts;
  const ptrdiff_t top = n.top[level], left = n.left[level];
  if (IsPlanar(c.args.layout))
    return c.planes.dst[plane] + c.bytesPerSample * (top * c.dstStep + left);
  return c.planes.dst[plane] + top * c.args.dstStep +
         left * c.args.layout.pixelStride * c.bytesPerSample;
}

namespace {

// The entry's fall-backs for sources too small for six or four taps,
// applied by the driver too: a direct call would otherwise read outside such
// a source (the cubic border taps of a 1-high source reach rows 1 and 2).
ResizeDriverArgs WithSmallSourceFallBack(const ResizeDriverArgs& requested) {
  ResizeDriverArgs a = requested;
  const ImageSize s = a.srcSize;
  if (a.mode == ResizeMode::Lanczos3 &&
      (s.width < LanczosMinSourceSize || s.height < LanczosMinSourceSize))
    a.mode = ResizeMode::CubicLagrange;
  if (IsCubicMode(a.mode) && (s.width < CubicMinSourceSize || s.height < CubicMinSourceSize))
    a.mode = ResizeMode::Linear;
  return a;
}

int32_t SampleShift(int32_t bytesPerSample) {
  return bytesPerSample == 4 ? 2 : bytesPerSample == 2 ? 1 : 0;
}

// The coordinate tables' view of a call: steps in samples, columns scaled
// by the pixel stride of an interleaved image.
ResizeAxesArgs AxesOf(const ResizeDriverArgs& a) {
  return {.srcSize = a.srcSize,
          .srcStep = a.srcStep >> SampleShift(BytesPerSample(a.sampleType)),
          .dstX = a.dstX,
          .dstY = a.dstY,
          .dstWidth = a.dstWidth,
          .dstHeight = a.dstHeight,
          .xRatio = a.xRatio,
          .yRatio = a.yRatio,
          .xOffset = a.xOffset,
          .yOffset = a.yOffset,
          .mode = a.mode,
          .sampleType = a.sampleType,
          .colMultiplier = IsInterleaved(a.layout) ? a.layout.pixelStride : 1};
}

}  // namespace

PrimStatus ResizeDriverCheck(const ResizeDriverArgs& requested) {
  const ResizeDriverArgs a = WithSmallSourceFallBack(requested);
  if (!IsDriverSampleType(a.sampleType) || a.mode == ResizeMode::SuperSample) return StatusOk;
  // The last sample a kernel reads in a pixel: three-sample kernels read
  // three, whatever the stride.
  const int32_t lastSample = IsInterleaved(a.layout) ? (a.layout.channels == 4 ? 3 : 2) : 0;
  return ResizeSourceOffsetsFit(AxesOf(a), lastSample) ? StatusOk : StatusBadSize;
}

PrimStatus ResizeDriver(const ResizeDriverArgs& requested) {
  const ResizeDriverArgs a = WithSmallSourceFallBack(requested);
  // The driver runs the four sample types of its tables; any other code
  // writes nothing.
  if (!IsDriverSampleType(a.sampleType)) return StatusOk;
  const int32_t bps = BytesPerSample(a.sampleType);
  const ResizeLayout& layout = a.layout;
  const bool planar = IsPlanar(layout);

  // Destination origin, formed at pointer width: a step times a row index
  // can pass 2^31 bytes in a tall image.
  ResizePlanes planes{};
  if (planar) {
    const ptrdiff_t planeOffset =
        static_cast<ptrdiff_t>(a.dstY) * a.dstStep + static_cast<ptrdiff_t>(a.dstX) * bps;
    planes.count = layout.channels == 4 ? 4 : 3;
    for (int32_t p = 0; p < planes.count; ++p) {
      planes.src[p] = static_cast<const void* const*>(a.src)[p];
      planes.dst[p] = static_cast<uint8_t*>(static_cast<void* const*>(a.dst)[p]) + planeOffset;
    }
  } else {
    planes.count = 1;
    planes.src[0] = a.src;
    planes.dst[0] = static_cast<uint8_t*>(a.dst) + static_cast<ptrdiff_t>(a.dstY) * a.dstStep +
                    static_cast<ptrdiff_t>(a.dstX) * layout.pixelStride * bps;
  }

  // Super-sampling builds no table and takes its steps in bytes: its one
  // piece of the buffer is the kernel's row.
  if (a.mode == ResizeMode::SuperSample) {
    const ResizeWork work =
        CarveResizeTables(a.buffer, a.mode, a.sampleType, a.dstWidth, a.dstHeight);
    const ResizeBorderCounts none{};
    ResizeSuperBranch({.args = a,
                       .planes = planes,
                       .bytesPerSample = bps,
                       .srcStep = a.srcStep,
                       .dstStep = a.dstStep,
                       .interleaved = IsInterleaved(layout),
                       .kernelLayout = KernelLayoutOf(layout),
                       .kernelPixelStride = planar ? 0 : layout.pixelStride,
                       .kernelChannels = planar ? 0 : layout.channels,
                       .work = work,
                       .counts = none});
    return StatusOk;
  }

  // A source whose offsets leave the int32 range is refused before the
  // buffer or the destination is touched.
  const PrimStatus refused = ResizeDriverCheck(a);
  if (refused != StatusOk) return refused;

  // Steps in samples from here on; the byte step stays for the interior's
  // row advance.
  const ResizeAxesArgs axes = AxesOf(a);
  const int32_t srcStep = axes.srcStep;
  const int32_t dstStep = a.dstStep >> SampleShift(bps);
  const bool interleaved = IsInterleaved(layout);

  ResizeWork work = CarveResizeTables(a.buffer, a.mode, a.sampleType, a.dstWidth, a.dstHeight);
  const ResizeBorderCounts counts = BuildResizeTables(&work, axes);
  CarveResizeRings(&work, a.mode, a.sampleType, layout, a.dstWidth, a.dstHeight, counts);

  const ResizeBranchCall call{.args = a,
                              .planes = planes,
                              .bytesPerSample = bps,
                              .srcStep = srcStep,
                              .dstStep = dstStep,
                              .interleaved = interleaved,
                              .kernelLayout = KernelLayoutOf(layout),
                              .kernelPixelStride = planar ? 0 : layout.pixelStride,
                              .kernelChannels = planar ? 0 : layout.channels,
                              .work = work,
                              .counts = counts};
  switch (a.mode) {
    case ResizeMode::Nearest:
      ResizeNearestBranch(call);
      break;
    case ResizeMode::Linear:
      ResizeLinearBranch(call);
      break;
    case ResizeMode::CubicLagrange:
    case ResizeMode::CubicBSpline:
    case ResizeMode::CubicCatmullRom:
    case ResizeMode::CubicMitchellNetravali:
      ResizeCubicBranch(call);
      break;
    case ResizeMode::Lanczos3:
      ResizeLanczosBranch(call);
      break;
    default:  // modes without a table write nothing
      break;
  }
  return StatusOk;
}

}  // namespace TZ_BUILD_NS
