// Cubic resizing: the four weight generators, the interior kernels with
// their row and column passes (a ring of four filtered rows), and the border
// passes that write the strips whose 4x4 stencil leaves the source.
//
// Steps and offsets count elements of the sample type. Weights and ring rows
// are f32, except in the 64-bit float kernels (double throughout).
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"
#include "resize/cubic/cubic_members.h"

// One argument list for every slot of the cubic kernel table; one-channel
// entries ignore the last two arguments.
using ResizeCubicInteriorFn = void (*)(const void* src, void* dst, int32_t srcStep, int32_t dstStep,
                                       int32_t width, int32_t height, const int32_t* rowOfs,
                                       const int32_t* colOfs, const void* yW, const void* xW,
                                       void* ring0, void* ring1, void* ring2, void* ring3,
                                       int32_t pixelStride, int32_t channels);

#define TZ_CUBIC_INTERIOR_ARGS                                                                   \
  const void *src, void *dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height,   \
      const int32_t *rowOfs, const int32_t *colOfs, const void *yW, const void *xW, void *ring0, \
      void *ring1, void *ring2, void *ring3, int32_t pixelStride, int32_t channels

#define TZ_CUBIC_BORDER_1CH_ARGS(T)                                                                \
  const T *src, T *dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize, int32_t width,        \
      int32_t height, const int32_t *rowOfs, const int32_t *colOfs, const float *yW,               \
      const float *xW, int32_t top0, int32_t bottom0, int32_t left0, int32_t right0, int32_t top1, \
      int32_t bottom1, int32_t left1, int32_t right1

#define TZ_CUBIC_ROW_PASS(name, T, R) \
  void name(const T* srcRow, int32_t width, const int32_t* colOfs, const R* xW, R* out);
#define TZ_CUBIC_ROW_PASS_3CH(name, T, R)                                               \
  void name(const T* srcRow, int32_t width, int32_t pixelStride, const int32_t* colOfs, \
            const R* xW, R* out);
#define TZ_CUBIC_COLUMN_PASS(name, T, R)                                                       \
  void name(T* dst, int32_t count, const R* rowWeights, const R* q0, const R* q1, const R* q2, \
            const R* q3);

#define TZ_CUBIC_INTERIOR_MEMBER(routine, ...) void routine(TZ_CUBIC_INTERIOR_ARGS);

TZ_IN_EACH_BUILD(
    // Weight generators: four f32 weights per fraction, for the taps
    // floor(c) - 1 .. floor(c) + 2. A count below 1 writes nothing.
    void ResizeLagrangeWeights(const float* fractions, int32_t count, float* weights);
    void ResizeBSplineWeights(const float* fractions, int32_t count, float* weights);
    void ResizeCatmullRomWeights(const float* fractions, int32_t count, float* weights);
    void ResizeMitchellNetravaliWeights(const float* fractions, int32_t count, float* weights);

    // Interior kernels (cubic kernel table slots 0-9), one per member.
    TZ_RESIZE_CUBIC_MEMBERS(TZ_CUBIC_INTERIOR_MEMBER)

    // Row passes: one source row filtered across into one ring row.
    TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_U8_1ch, uint8_t,
                      float) TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_U8_4ch, uint8_t, float)
        TZ_CUBIC_ROW_PASS_3CH(ResizeCubicRowPass_U8_3ch, uint8_t,
                              float) TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_U16_1ch, uint16_t, float)
            TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_U16_4ch, uint16_t, float) TZ_CUBIC_ROW_PASS_3CH(
                ResizeCubicRowPass_U16_3ch, uint16_t,
                float) TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_S16_1ch, int16_t, float)
                TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_S16_4ch, int16_t, float)
                    TZ_CUBIC_ROW_PASS_3CH(ResizeCubicRowPass_S16_3ch, int16_t, float)
                        TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_F32_1ch, float, float)
                            TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_F32_4ch, float, float)
                                TZ_CUBIC_ROW_PASS_3CH(ResizeCubicRowPass_F32_3ch, float, float)
                                    TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_F64_1ch, double, double)
                                        TZ_CUBIC_ROW_PASS(ResizeCubicRowPass_F64_4ch, double,
                                                          double)
                                            TZ_CUBIC_ROW_PASS_3CH(ResizeCubicRowPass_F64_3ch,
                                                                  double, double)

    // Column passes: four ring rows combined down into one destination row.
    // The contiguous passes write `count` samples; the three-of-four passes
    // take a pixel count and leave every fourth sample alone.
    TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_U8, uint8_t, float)
        TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_U8_3of4ch, uint8_t, float)
            TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_U16, uint16_t, float)
                TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_U16_3of4ch, uint16_t, float)
                    TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_S16, int16_t, float)
                        TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_S16_3of4ch, int16_t, float)
                            TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_F32, float, float)
                                TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_F32_3of4ch, float, float)
                                    TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_F64, double, double)
                                        TZ_CUBIC_COLUMN_PASS(ResizeCubicColumnPass_F64_3of4ch,
                                                             double, double)

    // Border passes: every destination pixel whose taps leave the source, with
    // the taps held inside; one channel (or one plane) ...
    void ResizeCubicBorder_U8_1ch(TZ_CUBIC_BORDER_1CH_ARGS(uint8_t));
    void ResizeCubicBorder_U16_1ch(TZ_CUBIC_BORDER_1CH_ARGS(uint16_t));
    void ResizeCubicBorder_F32_1ch(TZ_CUBIC_BORDER_1CH_ARGS(float));
    void ResizeCubicBorder_S16_1ch(TZ_CUBIC_BORDER_1CH_ARGS(int16_t));
    // ... and three or four interleaved samples per pixel.
    void ResizeCubicBorder_U8_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(uint8_t), int32_t pixelStride,
                                     int32_t channels);
    void ResizeCubicBorder_U16_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(uint16_t), int32_t pixelStride,
                                      int32_t channels);
    void ResizeCubicBorder_F32_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(float), int32_t pixelStride,
                                      int32_t channels);
    void ResizeCubicBorder_S16_3or4ch(TZ_CUBIC_BORDER_1CH_ARGS(int16_t), int32_t pixelStride,
                                      int32_t channels);)

#undef TZ_CUBIC_INTERIOR_MEMBER
