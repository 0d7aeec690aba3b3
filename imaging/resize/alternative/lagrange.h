// Four-point Lagrange cubic interior kernels (six-tap table slots 10-15)
// and their passes. The kernels take one f32 fraction per destination
// column (xFrac) and row (yFrac) instead of weight tables: the passes
// evaluate the cubic through taps -1 .. 2 in Newton's forward-difference
// form from tap -1, with s = t + 1. The vector parts multiply by
// K = 0x3EAAAAAA where the scalar parts divide by 3, so a value depends on
// whether its position falls in a vector group or in the scalar rest.
//
// The kernels themselves are declared from the six-tap member list
// (resize/lanczos/lanczos_members.h); the passes here, for tests.
#pragma once
#include <cstdint>

#include "frame/build.h"

#define TZ_LAGRANGE_DECLARE_PASSES(Tn, T)                                                          \
  void ResizeLagrangeRowPass_##Tn##_1ch(const T* srcRow, int32_t width, const int32_t* colOfs,     \
                                        const float* xFrac, float* outRow);                        \
  void ResizeLagrangeRowPassBody_##Tn##_1ch(                                                       \
      const T* srcRow, uint32_t width, const int32_t* colOfs, const float* xFrac, float* outRow);  \
  void ResizeLagrangeRowPass_##Tn##_3ch(const T* srcRow, uint32_t width, int32_t pixelStride,      \
                                        const int32_t* colOfs, const float* xFrac, float* outRow); \
  void ResizeLagrangeRowPass_##Tn##_4ch(const T* srcRow, uint32_t width, const int32_t* colOfs,    \
                                        const float* xFrac, float* outRow);                        \
  void ResizeLagrangeColumnPass_##Tn(T* dst, int32_t count, const float* frac, const float* r0,    \
                                     const float* r1, const float* r2, const float* r3);           \
  void ResizeLagrangeColumnPassBody_##Tn(T* dst, uint32_t count, const float* frac,                \
                                         const float* r0, const float* r1, const float* r2,        \
                                         const float* r3);

TZ_IN_EACH_BUILD(
    TZ_LAGRANGE_DECLARE_PASSES(U8, uint8_t) TZ_LAGRANGE_DECLARE_PASSES(U16, uint16_t)
        TZ_LAGRANGE_DECLARE_PASSES(F32, float)

    // Three of every four destination samples: the 8-bit and 16-bit passes take
    // a pointer to the row's fraction, the f32 pass its value.
    void ResizeLagrangeColumnPass_U8_3of4ch(uint8_t* dst, int32_t width, const float* frac,
                                            const float* r0, const float* r1, const float* r2,
                                            const float* r3);
    void ResizeLagrangeColumnPassBody_U8_3of4ch(uint8_t* dst, uint32_t count, const float* frac,
                                                const float* r0, const float* r1, const float* r2,
                                                const float* r3);
    void ResizeLagrangeColumnPass_U16_3of4ch(uint16_t* dst, int32_t width, const float* frac,
                                             const float* r0, const float* r1, const float* r2,
                                             const float* r3);
    void ResizeLagrangeColumnPassBody_U16_3of4ch(uint16_t* dst, uint32_t count, const float* frac,
                                                 const float* r0, const float* r1, const float* r2,
                                                 const float* r3);
    void ResizeLagrangeColumnPass_F32_3of4ch(float* dst, int32_t width, float frac, const float* r0,
                                             const float* r1, const float* r2, const float* r3);)

#undef TZ_LAGRANGE_DECLARE_PASSES
