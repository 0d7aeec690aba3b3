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

TZ_IN_EACH_BUILD(
PrimStatus CheckedMax_U8_1ch(const uint8_t* pSrc, int32_t step, ImageSize roiSize, uint8_t* pMax);
void Max_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height, uint8_t* pMax);
)

#define TZ_REDUCE_FAMILY_DECLS                                                                    \
  void Min_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,                \
                  uint8_t* pMin);                                                                  \
  void Min_U8_3ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,                \
                  uint8_t* pMin);                                                                  \
  void Min_U8_4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,                \
                  uint8_t* pMin);                                                                  \
  void Min_U8_3of4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,             \
                     uint8_t* pMin);                                                               \
  void Max_U8_3ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,                \
                  uint8_t* pMax);                                                                  \
  void Max_U8_4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,                \
                  uint8_t* pMax);                                                                  \
  void Max_U8_3of4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,             \
                     uint8_t* pMax);                                                               \
  void MinMax_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,             \
                     uint8_t* pMin, uint8_t* pMax);                                                \
  void MinMax_U8_3ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,             \
                     uint8_t* pMin, uint8_t* pMax);                                                \
  void MinMax_U8_4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,             \
                     uint8_t* pMin, uint8_t* pMax);                                                \
  void MinMax_U8_3of4ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,          \
                        uint8_t* pMin, uint8_t* pMax);                                             \
  void MinIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,           \
                       uint8_t* pMin, int32_t* pX, int32_t* pY);                                   \
  void MaxIndex_U8_1ch(const uint8_t* pSrc, int32_t step, int32_t width, int32_t height,           \
                       uint8_t* pMax, int32_t* pX, int32_t* pY);                                   \
  /* The first byte equal to value, or row + count when there is none. */                         \
  const uint8_t* FindByteInRow_U8(uint8_t value, const uint8_t* row, uint32_t count);              \
  /* Index of the first pixel whose byte 0 equals value, or n; a value */                          \
  /* outside 0..255 matches no pixel. Also written to *pIndex. */                                   \
  int32_t FindValueInRow_U8_3ch(const uint8_t* row, uint32_t n, int32_t value, int32_t* pIndex);   \
  int32_t FindValueInRow_U8_4ch(const uint8_t* row, uint32_t n, int32_t value, int32_t* pIndex);   \
  void MinRow_U8_3ch(const uint8_t* row, uint32_t n, uint8_t* pMin);                               \
  void MaxRow_U8_3ch(const uint8_t* row, uint32_t n, uint8_t* pMax);                               \
  void MinRow_U8_4ch(const uint8_t* row, uint32_t n, uint8_t* pMin);                               \
  void MaxRow_U8_4ch(const uint8_t* row, uint32_t n, uint8_t* pMax);                               \
  void MinRow_U8_3of4ch(const uint8_t* row, uint32_t n, uint8_t* pMin);                            \
  void MaxRow_U8_3of4ch(const uint8_t* row, uint32_t n, uint8_t* pMax);

// The wider family: BuildBase, BuildSsse3, BuildSse41 and BuildAvx only.
#define TZ_REDUCE_FAMILY_BUILDS (tz_base, tz_ssse3, tz_sse41, tz_avx)
#define TZ_REDUCE_FAMILY_BUILD (!TZ_BUILD_IS(Avx2))
TZ_IN_NAMESPACES(TZ_REDUCE_FAMILY_BUILDS, TZ_REDUCE_FAMILY_DECLS)
#undef TZ_REDUCE_FAMILY_DECLS
