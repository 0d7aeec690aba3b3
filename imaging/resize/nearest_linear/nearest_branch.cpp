// The nearest-neighbour branch of the main driver: no weights and no border
// pass; one copy for the whole rectangle, or one per plane.
#include "resize/front/resize_branch.h"
#include "resize/front/resize_tables.h"

namespace TZ_BUILD_NS {

void ResizeNearestBranch(const ResizeBranchCall& c) {
  const ResizeNearestCopyFn copy =
      ResizeNearestTable.slot[NearestSlot(KernelSet::Main, c.args.sampleType, c.kernelLayout)];
  for (int32_t p = 0; p < c.planes.count; ++p)
    copy(c.planes.src[p], c.planes.dst[p], c.dstStep, c.args.dstWidth, c.args.dstHeight,
         c.work.rowOfs, c.work.colOfs, c.kernelPixelStride);
}

}  // namespace TZ_BUILD_NS
