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

// The builds of a member: every build, or all but BuildAvx2, which has no
// And_U8, Or_U8 or XorConst_U8_1ch of its own.
#define TZ_BITWISE_BUILDS_All TZ_ALL_BUILDS
#define TZ_BITWISE_BUILDS_NoAvx2 (tz_base, tz_ssse3, tz_sse41, tz_avx)

// The family, each member once: M(name, operation, layout, builds). Image
// with image; image with a one-byte constant; image with a constant of one
// byte per channel.
#define TZ_BITWISE_IMAGE_MEMBERS(M)       \
  M(Xor_U8, Xor, One, All)                \
  M(And_U8, And, One, NoAvx2)             \
  M(Or_U8, Or, One, NoAvx2)               \
  M(Xor_U8_3of4ch, Xor, ThreeOfFour, All) \
  M(And_U8_3of4ch, And, ThreeOfFour, All) \
  M(Or_U8_3of4ch, Or, ThreeOfFour, All)
#define TZ_BITWISE_BYTE_CONST_MEMBERS(M) \
  M(AndConst_U8_1ch, And, One, All)      \
  M(OrConst_U8_1ch, Or, One, All)        \
  M(XorConst_U8_1ch, Xor, One, NoAvx2)
#define TZ_BITWISE_PIXEL_CONST_MEMBERS(M)      \
  M(AndConst_U8_3ch, And, Three, All)          \
  M(OrConst_U8_3ch, Or, Three, All)            \
  M(XorConst_U8_3ch, Xor, Three, All)          \
  M(AndConst_U8_4ch, And, Four, All)           \
  M(OrConst_U8_4ch, Or, Four, All)             \
  M(XorConst_U8_4ch, Xor, Four, All)           \
  M(AndConst_U8_3of4ch, And, ThreeOfFour, All) \
  M(OrConst_U8_3of4ch, Or, ThreeOfFour, All)   \
  M(XorConst_U8_3of4ch, Xor, ThreeOfFour, All)

// The parameters of each kind of member.
#define TZ_BITWISE_IMAGE_PARAMS                                                             \
  (const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2, uint8_t* pDst, \
   int32_t dstStep, int32_t width, int32_t height)
#define TZ_BITWISE_BYTE_CONST_PARAMS                                                    \
  (uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, \
   int32_t width, int32_t height)
#define TZ_BITWISE_PIXEL_CONST_PARAMS                                                          \
  (const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep, \
   int32_t width, int32_t height)

TZ_IN_EACH_BUILD(PrimStatus CheckedXor_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2,
                                          int32_t step2, uint8_t* pDst, int32_t dstStep,
                                          ImageSize roiSize);)

#define TZ_DECLARE_BITWISE_IMAGE_(name, op, layout, builds) \
  TZ_IN_NAMESPACES(TZ_BITWISE_BUILDS_##builds, void name TZ_BITWISE_IMAGE_PARAMS;)
#define TZ_DECLARE_BITWISE_BYTE_CONST_(name, op, layout, builds) \
  TZ_IN_NAMESPACES(TZ_BITWISE_BUILDS_##builds, void name TZ_BITWISE_BYTE_CONST_PARAMS;)
#define TZ_DECLARE_BITWISE_PIXEL_CONST_(name, op, layout, builds) \
  TZ_IN_NAMESPACES(TZ_BITWISE_BUILDS_##builds, void name TZ_BITWISE_PIXEL_CONST_PARAMS;)
TZ_BITWISE_IMAGE_MEMBERS(TZ_DECLARE_BITWISE_IMAGE_)
TZ_BITWISE_BYTE_CONST_MEMBERS(TZ_DECLARE_BITWISE_BYTE_CONST_)
TZ_BITWISE_PIXEL_CONST_MEMBERS(TZ_DECLARE_BITWISE_PIXEL_CONST_)
#undef TZ_DECLARE_BITWISE_IMAGE_
#undef TZ_DECLARE_BITWISE_BYTE_CONST_
#undef TZ_DECLARE_BITWISE_PIXEL_CONST_
