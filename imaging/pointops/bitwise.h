// Bitwise combinations of 8-bit images: image with image (the XOR under
// XorInPlace_U8, AND, OR, and their three-of-four forms) and image with a
// constant, and the checker in front of the XOR.
//
// Kernels take sources before the destination (a constant comes first),
// steps in bytes, width and height; they check nothing (a width or height
// below 1 touches nothing). The byte kernels count their width in bytes,
// the three-channel ones in 3-byte pixels and the four-byte ones in 4-byte
// pixels. A destination equal to a source (same pointer, same step) gives
// the result of separate images. Three-of-four kernels leave byte 3 of
// every destination pixel as it was.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

// The AVX2 build has no And_U8, Or_U8 or XorConst_U8_1ch of its own.
#define TZ_BITWISE_FULL_BUILDS (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define TZ_BITWISE_FULL_BUILD (!TZ_BUILD_IS(Avx2))

TZ_IN_EACH_BUILD(
PrimStatus CheckedXor_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                         uint8_t* pDst, int32_t dstStep, ImageSize roiSize);

void Xor_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
            uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
void And_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                   uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
void Or_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                  uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
void Xor_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                   uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);

void AndConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
void OrConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height);
void AndConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
void OrConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height);
void XorConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
void AndConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
void OrConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height);
void XorConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
void AndConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                        int32_t dstStep, int32_t width, int32_t height);
void OrConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                       int32_t dstStep, int32_t width, int32_t height);
void XorConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                        int32_t dstStep, int32_t width, int32_t height);
)

TZ_IN_NAMESPACES(TZ_BITWISE_FULL_BUILDS,
void And_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
            uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
void Or_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
           uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height);
void XorConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height);
)
