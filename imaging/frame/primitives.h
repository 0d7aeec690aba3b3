// The image-primitive library's public frame: status codes, image records,
// the eight dispatched primitives and the aligned allocator.
#pragma once
#include <cstddef>
#include <cstdint>

using PrimStatus = int32_t;

inline constexpr PrimStatus StatusOk = 0;
inline constexpr PrimStatus StatusNoOperation = 1;  // empty destination rectangle after clipping
inline constexpr PrimStatus StatusNoIntersection =
    29;  // source region origin outside the source image
inline constexpr PrimStatus StatusCacheUnknown = 36;  // no usable cpuid cache information
inline constexpr PrimStatus StatusCacheNoSize = 37;   // cache information present, no size found
inline constexpr PrimStatus StatusFlagIgnored = 46;   // separable flag with a mode that ignores it
inline constexpr PrimStatus StatusBadSize = -6;
inline constexpr PrimStatus StatusNullPointer = -8;
inline constexpr PrimStatus StatusNoMemory = -9;
inline constexpr PrimStatus StatusBadStep = -14;
inline constexpr PrimStatus StatusBadInterpolation = -22;
inline constexpr PrimStatus StatusBadFactor = -23;
inline constexpr PrimStatus StatusBadMaskSize = -33;
inline constexpr PrimStatus StatusBadAnchor = -34;
inline constexpr PrimStatus StatusStepTooSmall = -37;
inline constexpr PrimStatus StatusBadChannels = -53;
inline constexpr PrimStatus StatusZeroMask = -59;
inline constexpr PrimStatus StatusBadOp = -9999;

struct ImageSize {
  int32_t width;
  int32_t height;
};

struct ImageRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

struct ImagePoint {
  int32_t x;
  int32_t y;
};

// The interpolation word of Resize_U8 and ResizeWorkSize: bits 0-28 the mode,
// bits 29-31 at most one flag.
inline constexpr uint32_t InterpNearest = 1;
inline constexpr uint32_t InterpLinear = 2;
inline constexpr uint32_t InterpCubicLagrange = 4;
inline constexpr uint32_t InterpCubicBSpline = 5;
inline constexpr uint32_t InterpCubicCatmullRom = 6;
inline constexpr uint32_t InterpCubicMitchellNetravali = 7;
inline constexpr uint32_t InterpSuperSample = 8;
inline constexpr uint32_t InterpLanczos3 = 16;
inline constexpr uint32_t InterpModeMask = 0x1FFFFFFFu;
inline constexpr uint32_t InterpFlagSeparable = 1u << 29;
inline constexpr uint32_t InterpFlagEdgeBlendZero = 1u << 30;
inline constexpr uint32_t InterpFlagEdgeBlendDst = 1u << 31;

// The parameters of the eight public primitives, written once; the same
// lists declare the dispatchers below and each build's entries
// (frame/entries.h).
#define TZ_PRIMITIVE_PARAMS_ThresholdGreaterInPlace_U8 \
  (uint8_t * pSrcDst, int32_t step, ImageSize roiSize, uint8_t threshold, uint8_t value)
#define TZ_PRIMITIVE_PARAMS_ThresholdLess_U8                                                \
  (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, ImageSize roiSize, \
   uint8_t threshold, uint8_t value)
#define TZ_PRIMITIVE_PARAMS_Fill_U8 \
  (uint8_t value, uint8_t * pDst, int32_t dstStep, ImageSize roiSize)
#define TZ_PRIMITIVE_PARAMS_Resize_U8                                                        \
  (const uint8_t* pSrc, ImageSize srcSize, int32_t srcStep, ImageRect srcRoi, uint8_t* pDst, \
   int32_t dstStep, ImageRect dstRoi, double xFactor, double yFactor, double xShift,         \
   double yShift, uint32_t interpolation, uint8_t* pBuffer)
#define TZ_PRIMITIVE_PARAMS_Erode_U8                                                        \
  (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, ImageSize roiSize, \
   const uint8_t* pMask, ImageSize maskSize, ImagePoint anchor)
#define TZ_PRIMITIVE_PARAMS_ResizeWorkSize \
  (ImageRect srcRoi, ImageRect dstRoi, int32_t nChannel, uint32_t interpolation, int32_t * pBufSize)
#define TZ_PRIMITIVE_PARAMS_XorInPlace_U8 \
  (const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep, ImageSize roiSize)
#define TZ_PRIMITIVE_PARAMS_CopyMasked_U8_4ch                                               \
  (const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, ImageSize roiSize, \
   const uint8_t* pMask, int32_t maskStep)

// The eight public primitives, in the order of their dispatch tables.
#define TZ_PRIMITIVE_LIST(M)    \
  M(ThresholdGreaterInPlace_U8) \
  M(ThresholdLess_U8)           \
  M(Fill_U8)                    \
  M(Resize_U8)                  \
  M(Erode_U8)                   \
  M(ResizeWorkSize)             \
  M(XorInPlace_U8)              \
  M(CopyMasked_U8_4ch)

#define TZ_PRIMITIVE_DECL(name) PrimStatus name TZ_PRIMITIVE_PARAMS_##name;

// Each name is a dispatcher that jumps to the entry of the build selected by
// DispatchIndex.
TZ_PRIMITIVE_LIST(TZ_PRIMITIVE_DECL)

// 64-byte aligned blocks; null for a request below 1 byte.
void* AlignedAlloc(int32_t n);
void AlignedFree(void* p);

// Size in bytes of the processor's largest data or unified cache, asked of
// the processor once and remembered with its status.
PrimStatus QueryCacheSize(int32_t* pSize);
