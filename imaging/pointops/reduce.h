// Minimum and maximum reductions over 8-bit images and rows.
//
// The one-channel maximum (and its checked form, with which the erosion
// refuses an all-zero mask) exists in every build; the other reductions in
// every build but Avx2. Kernels check nothing: pointers are valid and
// widths, heights and counts at least 1.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

// The builds of a member: every build but BuildAvx2 (NoAvx2), or every
// build, BuildAvx2 with 32-byte code of its own (AllOwnAvx2).
#define TZ_REDUCE_BUILDS_NoAvx2 (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define TZ_REDUCE_BUILDS_AllOwnAvx2 TZ_ALL_BUILDS
#define TZ_REDUCE_FAMILY_BUILD (!TZ_BUILD_IS(Avx2))

// The region and row reductions, each member once: M(name, direction,
// layout, builds). A region member writes one byte per reported channel
// to each of its outputs (three for the three-of-four layout); a row member
// reduces n pixels of one row.
#define TZ_REDUCE_REGION_MEMBERS(M)          \
  M(Min_U8_1ch, Min, One, NoAvx2)            \
  M(Max_U8_1ch, Max, One, AllOwnAvx2)        \
  M(MinMax_U8_1ch, MinMax, One, NoAvx2)      \
  M(Min_U8_3ch, Min, Three, NoAvx2)          \
  M(Max_U8_3ch, Max, Three, NoAvx2)          \
  M(MinMax_U8_3ch, MinMax, Three, NoAvx2)    \
  M(Min_U8_4ch, Min, Four, NoAvx2)           \
  M(Max_U8_4ch, Max, Four, NoAvx2)           \
  M(MinMax_U8_4ch, MinMax, Four, NoAvx2)     \
  M(Min_U8_3of4ch, Min, ThreeOfFour, NoAvx2) \
  M(Max_U8_3of4ch, Max, ThreeOfFour, NoAvx2) \
  M(MinMax_U8_3of4ch, MinMax, ThreeOfFour, NoAvx2)
#define TZ_REDUCE_ROW_MEMBERS(M)                \
  M(MinRow_U8_3ch, Min, Three, NoAvx2)          \
  M(MaxRow_U8_3ch, Max, Three, NoAvx2)          \
  M(MinRow_U8_4ch, Min, Four, NoAvx2)           \
  M(MaxRow_U8_4ch, Max, Four, NoAvx2)           \
  M(MinRow_U8_3of4ch, Min, ThreeOfFour, NoAvx2) \
  M(MaxRow_U8_3of4ch, Max, ThreeOfFour, NoAvx2)

#define TZ_REDUCE_REGION_PARAMS_Min \
  (const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin)
#define TZ_REDUCE_REGION_PARAMS_Max \
  (const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMax)
#define TZ_REDUCE_REGION_PARAMS_MinMax \
  (const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMin, uint8_t* pMax)
#define TZ_REDUCE_ROW_PARAMS_Min (const uint8_t* row, uint32_t n, uint8_t* pMin)
#define TZ_REDUCE_ROW_PARAMS_Max (const uint8_t* row, uint32_t n, uint8_t* pMax)

#define TZ_DECLARE_REDUCE_REGION_(name, dir, layout, builds) \
  TZ_IN_NAMESPACES(TZ_REDUCE_BUILDS_##builds, void name TZ_REDUCE_REGION_PARAMS_##dir;)
#define TZ_DECLARE_REDUCE_ROW_(name, dir, layout, builds) \
  TZ_IN_NAMESPACES(TZ_REDUCE_BUILDS_##builds, void name TZ_REDUCE_ROW_PARAMS_##dir;)
TZ_REDUCE_REGION_MEMBERS(TZ_DECLARE_REDUCE_REGION_)
TZ_REDUCE_ROW_MEMBERS(TZ_DECLARE_REDUCE_ROW_)
#undef TZ_DECLARE_REDUCE_REGION_
#undef TZ_DECLARE_REDUCE_ROW_

// The checked one-channel maximum, with which the erosion refuses an
// all-zero mask, in every build.
TZ_IN_EACH_BUILD(PrimStatus CheckedMax_U8_1ch(const uint8_t* pSrc, int32_t step, ImageSize roiSize,
                                              uint8_t* pMax);)

// The searches, BuildAvx2 aside.
TZ_IN_NAMESPACES(TZ_REDUCE_BUILDS_NoAvx2,
                 void MinIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width,
                                      int32_t height, uint8_t* pMin, int32_t* pX, int32_t* pY);
                 void MaxIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width,
                                      int32_t height, uint8_t* pMax, int32_t* pX, int32_t* pY);
                 // The first byte equal to value, or row + count when there is none.
                 const uint8_t* FindByteInRow_U8(uint8_t value, const uint8_t* row, uint32_t count);
                 // Index of the first pixel whose byte 0 equals value, or n; a value
                 // outside 0..255 matches no pixel. Also written to *pIndex.
                 int32_t FindValueInRow_U8_3ch(const uint8_t* row, uint32_t n, int32_t value,
                                               int32_t* pIndex);
                 int32_t FindValueInRow_U8_4ch(const uint8_t* row, uint32_t n, int32_t value,
                                               int32_t* pIndex);)
