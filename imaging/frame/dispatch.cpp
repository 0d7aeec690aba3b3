/*
 * Routes the public image primitives to one of several entries, chosen at run time by a single
 * index shared by all of them. The table holds one row of function pointers per primitive, and the
 * same index selects the column in every row, so one assignment switches the whole set together.
 * Arguments go through unchanged and the chosen entry's status comes straight back to the caller.
 */
#include "frame/dispatch.h"

// Starts at slot 0, which serves calls made before anything else is stored here. It is a plain
// integer read on every call, so set it before other threads use the primitives, and keep it
// within the rows, because no dispatcher checks the range.
int32_t DispatchIndex = 0;

// The rows are constant; only the index varies. A new primitive needs a table member, a row here
// and a dispatcher whose arguments match the row's pointer type. Designated initializers must
// follow the members' declaration order.
const PrimitiveDispatchTableSet PrimitiveDispatchTables = {
    .thresholdGreaterInPlace = TZ_DISPATCH_ROW(ThresholdGreaterInPlace_U8),
    .thresholdLess = TZ_DISPATCH_ROW(ThresholdLess_U8),
    .fill = TZ_DISPATCH_ROW(Fill_U8),
    .resize = TZ_DISPATCH_ROW(Resize_U8),
    .erode = TZ_DISPATCH_ROW(Erode_U8),
    .resizeWorkSize = TZ_DISPATCH_ROW(ResizeWorkSize),
    .xorInPlace = TZ_DISPATCH_ROW(XorInPlace_U8),
    .copyMasked = TZ_DISPATCH_ROW(CopyMasked_U8_4ch),
};

// Each dispatcher only reads the slot index (widened with its sign) and
// jumps; it checks nothing and adds nothing after the entry returns.

PrimStatus ThresholdGreaterInPlace_U8(uint8_t* pSrcDst, int32_t step, ImageSize roiSize,
                                      uint8_t threshold, uint8_t value) {
  // The index is read anew here, so a change takes effect from the next call, not in one already
  // running.
  return PrimitiveDispatchTables.thresholdGreaterInPlace[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrcDst, step, roiSize, threshold, value);
}

PrimStatus ThresholdLess_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                            ImageSize roiSize, uint8_t threshold, uint8_t value) {
  return PrimitiveDispatchTables.thresholdLess[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrc, srcStep, pDst, dstStep, roiSize, threshold, value);
}

PrimStatus XorInPlace_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                         ImageSize roiSize) {
  return PrimitiveDispatchTables.xorInPlace[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrc, srcStep, pSrcDst, srcDstStep, roiSize);
}

PrimStatus Resize_U8(const uint8_t* pSrc, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                     uint8_t* pDst, int32_t dstStep, ImageRect dstRoi, double xFactor,
                     double yFactor, double xShift, double yShift, uint32_t interpolation,
                     uint8_t* pBuffer) {
  // pBuffer goes on unexamined. When its size came from ResizeWorkSize, the index must not have
  // changed since, or one slot's entry would work in a buffer measured by another's.
  return PrimitiveDispatchTables.resize[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrc, srcSize, srcStep, srcRoi, pDst, dstStep, dstRoi, xFactor, yFactor, xShift, yShift,
      interpolation, pBuffer);
}

PrimStatus Erode_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                    ImageSize roiSize, const uint8_t* pMask, ImageSize maskSize,
                    ImagePoint anchor) {
  // Mask, mask size and anchor are passed as given, so any rejection of them can come only from
  // the entry's status.
  return PrimitiveDispatchTables.erode[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrc, srcStep, pDst, dstStep, roiSize, pMask, maskSize, anchor);
}

PrimStatus ResizeWorkSize(ImageRect srcRoi, ImageRect dstRoi, int32_t nChannel,
                          uint32_t interpolation, int32_t* pBufSize) {
  // Uses the same index as Resize_U8, which keeps the size query and the resize on the same slot.
  return PrimitiveDispatchTables.resizeWorkSize[static_cast<ptrdiff_t>(DispatchIndex)](
      srcRoi, dstRoi, nChannel, interpolation, pBufSize);
}

PrimStatus Fill_U8(uint8_t value, uint8_t* pDst, int32_t dstStep, ImageSize roiSize) {
  return PrimitiveDispatchTables.fill[static_cast<ptrdiff_t>(DispatchIndex)](value, pDst, dstStep,
                                                                             roiSize);
}

PrimStatus CopyMasked_U8_4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             ImageSize roiSize, const uint8_t* pMask, int32_t maskStep) {
  return PrimitiveDispatchTables.copyMasked[static_cast<ptrdiff_t>(DispatchIndex)](
      pSrc, srcStep, pDst, dstStep, roiSize, pMask, maskStep);
}
