// The ResizeWorkSize entry of each build: it tests nothing itself and
// answers what the work-size calculation of the same build answers.
#include "frame/dispatch.h"
#include "resize/front/work_size.h"

namespace TZ_BUILD_NS {

PrimStatus ResizeWorkSize(ImageRect srcRoi, ImageRect dstRoi, int32_t nChannel,
                          uint32_t interpolation, int32_t* pBufSize) {
  return CalcResizeWorkSize(srcRoi, dstRoi, nChannel, interpolation, pBufSize);
}

}  // namespace TZ_BUILD_NS
