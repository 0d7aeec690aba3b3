// Dispatch of the eight primitives: one seven-slot table of entry pointers
// per primitive, selected by the process-wide DispatchIndex.
#pragma once
#include "frame/build.h"
#include "frame/primitives.h"

using ThresholdGreaterInPlace_U8_Fn = PrimStatus (*)(uint8_t*, int32_t, ImageSize, uint8_t, uint8_t);
using ThresholdLess_U8_Fn = PrimStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, ImageSize,
                                           uint8_t, uint8_t);
using Fill_U8_Fn = PrimStatus (*)(uint8_t, uint8_t*, int32_t, ImageSize);
using Resize_U8_Fn = PrimStatus (*)(const uint8_t*, ImageSize, int32_t, ImageRect, uint8_t*,
                                    int32_t, ImageRect, double, double, double, double, uint32_t,
                                    uint8_t*);
using Erode_U8_Fn = PrimStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, ImageSize,
                                   const uint8_t*, ImageSize, ImagePoint);
using ResizeWorkSize_Fn = PrimStatus (*)(ImageRect, ImageRect, int32_t, uint32_t, int32_t*);
using XorInPlace_U8_Fn = PrimStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, ImageSize);
using CopyMasked_U8_4ch_Fn = PrimStatus (*)(const uint8_t*, int32_t, uint8_t*, int32_t, ImageSize,
                                            const uint8_t*, int32_t);

template <class Fn>
using DispatchTable = Fn[7];

// The tables lie one after another in the order of the primitives.
struct PrimitiveDispatchTableSet {
  DispatchTable<ThresholdGreaterInPlace_U8_Fn> thresholdGreaterInPlace;
  DispatchTable<ThresholdLess_U8_Fn> thresholdLess;
  DispatchTable<Fill_U8_Fn> fill;
  DispatchTable<Resize_U8_Fn> resize;
  DispatchTable<Erode_U8_Fn> erode;
  DispatchTable<ResizeWorkSize_Fn> resizeWorkSize;
  DispatchTable<XorInPlace_U8_Fn> xorInPlace;
  DispatchTable<CopyMasked_U8_4ch_Fn> copyMasked;
};

extern const PrimitiveDispatchTableSet PrimitiveDispatchTables;

// Slot of the build every call runs: 0 (BuildBase) from load to unload.
extern int32_t DispatchIndex;

// Each build's public entries.
TZ_IN_EACH_BUILD(
PrimStatus ThresholdGreaterInPlace_U8(uint8_t* pSrcDst, int32_t step, ImageSize roiSize,
                                      uint8_t threshold, uint8_t value);
PrimStatus ThresholdLess_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                            ImageSize roiSize, uint8_t threshold, uint8_t value);
PrimStatus Fill_U8(uint8_t value, uint8_t* pDst, int32_t dstStep, ImageSize roiSize);
PrimStatus Resize_U8(const uint8_t* pSrc, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi,
                     uint8_t* pDst, int32_t dstStep, ImageRect dstRoi, double xFactor,
                     double yFactor, double xShift, double yShift, uint32_t interpolation,
                     uint8_t* pBuffer);
PrimStatus Erode_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                    ImageSize roiSize, const uint8_t* pMask, ImageSize maskSize,
                    ImagePoint anchor);
PrimStatus ResizeWorkSize(ImageRect srcRoi, ImageRect dstRoi, int32_t nChannel,
                          uint32_t interpolation, int32_t* pBufSize);
PrimStatus XorInPlace_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                         int32_t srcDstStep, ImageSize roiSize);
PrimStatus CopyMasked_U8_4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             ImageSize roiSize, const uint8_t* pMask, int32_t maskStep);
)

// Fills one seven-slot table from the builds' entries of one name:
// slots 0-1 BuildBase, 2-3 BuildSsse3, 4 BuildSse41, 5 BuildAvx, 6 BuildAvx2.
#define TZ_DISPATCH_ROW(name)                                                       \
  {                                                                                 \
    &tz_base::name, &tz_base::name, &tz_ssse3::name, &tz_ssse3::name, &tz_sse41::name, \
        &tz_avx::name, &tz_avx2::name                                               \
  }
