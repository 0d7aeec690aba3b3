// What the main driver hands a kernel family once its tables are built:
// the planes, the steps in samples, the carved work buffer and the border
// counts. Each family's branch (one file per family beside its kernels)
// runs its weights, border passes and interior kernel from this record.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"
#include "resize/front/resize_driver.h"
#include "resize/front/resize_types.h"

// The one image the driver works on, or its planes: every kernel call runs
// once per entry, all planes of one step before the next step.
struct ResizePlanes {
  int32_t count;
  const void* src[4];
  uint8_t* dst[4];  // the rectangle's first pixel of each plane
};

struct ResizeBranchCall {
  const ResizeDriverArgs& args;
  ResizePlanes planes;
  int32_t bytesPerSample;
  int32_t srcStep;            // samples
  int32_t dstStep;            // samples; args.dstStep keeps the bytes
  bool interleaved;           // not planar, channels other than 1
  KernelLayout kernelLayout;  // picks the table slot
  int32_t kernelPixelStride;  // passed to the kernels: 0 for planes
  int32_t kernelChannels;     // likewise
  const ResizeWork& work;
  const ResizeBorderCounts& counts;
};

TZ_IN_EACH_BUILD(
    // The interior's first pixel in plane p at border level K: topK rows and
    // leftK pixels into the rectangle.
    uint8_t* ResizeInteriorStart(const ResizeBranchCall& call, int32_t plane, int32_t level);

    // The families' branches. A family that lands adds its branch here and one
    // case to the driver's dispatch.
    void ResizeNearestBranch(const ResizeBranchCall& call);
    void ResizeLinearBranch(const ResizeBranchCall& call);
    void ResizeCubicBranch(const ResizeBranchCall& call);
    void ResizeLanczosBranch(const ResizeBranchCall& call);
    // Super-sampling: steps in bytes, no table, the carved row only.
    void ResizeSuperBranch(const ResizeBranchCall& call);)
