// Linear border passes: the destination strips of a linear resize whose
// two-by-two taps leave the source, written with the taps clamped into the
// image so that the interior kernel never tests an edge.
//
// Steps and offsets count samples. The tables are the driver's, unmoved:
// entry 0 belongs to the rectangle's first row and column. 8-bit passes take
// Q14 weights (a pair per column, the lower row's weight per row); the
// others one f32 fraction, the second tap's weight.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

#define TZ_LINEAR_BORDER_1CH_DECL(name, T, Wt)                                           \
  void name(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,   \
            int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs, \
            const Wt* yW, const Wt* xW, int32_t top0, int32_t bottom0, int32_t left0,    \
            int32_t right0);
// channels 3: three samples a pixel, pixelStride apart (the fourth sample of
// a stride of 4 is neither read nor written); any other value: four.
#define TZ_LINEAR_BORDER_NCH_DECL(name, T, Wt)                                           \
  void name(const T* src, T* dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize,   \
            int32_t width, int32_t height, const int32_t* rowOfs, const int32_t* colOfs, \
            const Wt* yW, const Wt* xW, int32_t top0, int32_t bottom0, int32_t left0,    \
            int32_t right0, int32_t pixelStride, int32_t channels);

TZ_IN_EACH_BUILD(
    TZ_LINEAR_BORDER_1CH_DECL(ResizeLinearBorder_U8_1ch, uint8_t, uint16_t)
        TZ_LINEAR_BORDER_1CH_DECL(ResizeLinearBorder_U16_1ch, uint16_t, float)
            TZ_LINEAR_BORDER_1CH_DECL(ResizeLinearBorder_F32_1ch, float, float)
                TZ_LINEAR_BORDER_1CH_DECL(ResizeLinearBorder_S16_1ch, int16_t, float)
                    TZ_LINEAR_BORDER_NCH_DECL(ResizeLinearBorder_U8_3or4ch, uint8_t, uint16_t)
                        TZ_LINEAR_BORDER_NCH_DECL(ResizeLinearBorder_U16_3or4ch, uint16_t, float)
                            TZ_LINEAR_BORDER_NCH_DECL(ResizeLinearBorder_F32_3or4ch, float, float)
                                TZ_LINEAR_BORDER_NCH_DECL(ResizeLinearBorder_S16_3or4ch, int16_t,
                                                          float))

#undef TZ_LINEAR_BORDER_1CH_DECL
#undef TZ_LINEAR_BORDER_NCH_DECL
