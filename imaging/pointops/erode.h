// Grey-scale erosion of 8-bit one-channel images under a byte mask: the
// in-place driver and the row kernel behind each build's Erode_U8 entry
// (declared with the other public entries in frame/entries.h).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

TZ_IN_EACH_BUILD(
    // Erode_U8 on one image (source and destination the same address and step),
    // through a ring of row buffers; the same checks and results.
    PrimStatus ErodeInPlace_U8(uint8_t* pSrcDst, int32_t step, ImageSize roiSize,
                               const uint8_t* pMask, ImageSize maskSize, ImagePoint anchor);)

// One destination row: dstRow[x] is the minimum over the mask of
// srcRow[j * srcStep + x + i] OR entry (j, i) of the expanded mask (16 bytes
// per element, 0x00 where the element is set and 0xFF where not, 16-byte
// aligned). srcRow is the source pixel under mask element (0, 0). Reads in
// each of the maskHeight source rows only bytes 0 to width + maskWidth - 2.
// The two AVX builds share one row kernel, BuildAvx's.
#define TZ_ERODE_ROW_BUILDS (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define TZ_ERODE_ROW_BUILD (!TZ_BUILD_IS(Avx2))
TZ_IN_NAMESPACES(TZ_ERODE_ROW_BUILDS,
                 void ErodeRow_U8(const uint8_t* srcRow, int32_t srcStep, uint8_t* dstRow,
                                  int32_t width, const uint8_t* expandedMask, int32_t maskWidth,
                                  int32_t maskHeight);)
TZ_SHARED_MEMBER(tz_avx2, tz_avx, ErodeRow_U8)
