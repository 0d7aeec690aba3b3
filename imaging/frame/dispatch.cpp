#include "frame/dispatch.h"

int32_t DispatchIndex = 0;

// A primitive's row joins the set when its entries exist in every build.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const PrimitiveDispatchTableSet PrimitiveDispatchTables = {
    .resizeWorkSize = TZ_DISPATCH_ROW(ResizeWorkSize),
};

// Each dispatcher only reads the slot index (widened with its sign) and
// jumps; it checks nothing and adds nothing after the entry returns.

PrimStatus ResizeWorkSize(ImageRect srcRoi, ImageRect dstRoi, int32_t nChannel,
                          uint32_t interpolation, int32_t* pBufSize) {
  return PrimitiveDispatchTables.resizeWorkSize[static_cast<ptrdiff_t>(DispatchIndex)](
      srcRoi, dstRoi, nChannel, interpolation, pBufSize);
}
