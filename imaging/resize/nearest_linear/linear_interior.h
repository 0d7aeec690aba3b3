// Linear interior kernels: a two-row ring of horizontally filtered source
// rows, blended vertically into each destination row. The border pass has
// already written every pixel whose taps leave the source, so nothing here
// clamps a tap.
//
// The orchestrators share the one argument list of the linear table; src,
// dst, the weight tables and the ring rows are untyped because the table
// holds every sample type (8-bit: int16 Q14 weights and int16 ring rows;
// 16-bit and f32: f32 fractions and f32 ring rows; f64: doubles). Steps and
// offsets count elements. The one-channel kernels ignore pixelStride and
// channels.
//
// The passes are declared too: the orchestrators of later kernel sets call
// some of them directly, and tests reach each one.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "resize/nearest_linear/linear_members.h"

using ResizeLinearInteriorFn = void (*)(const void* src, void* dst, int32_t srcStep,
                                        int32_t dstStep, int32_t width, int32_t height,
                                        const int32_t* rowOfs, const int32_t* colOfs,
                                        const void* yW, const void* xW, void* ring0, void* ring1,
                                        int32_t pixelStride, int32_t channels);

#define TZ_LINEAR_INTERIOR_DECL(name)                                                     \
  void name(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,  \
            int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const void* yW, \
            const void* xW, void* ring0, void* ring1, int32_t pixelStride, int32_t channels);

// The table's members, one declaration each, in every build.
#define TZ_LINEAR_INTERIOR_MEMBER(routine, ...) TZ_LINEAR_INTERIOR_DECL(routine)
TZ_IN_EACH_BUILD(TZ_RESIZE_LINEAR_MEMBERS(TZ_LINEAR_INTERIOR_MEMBER))
#undef TZ_LINEAR_INTERIOR_MEMBER

TZ_IN_EACH_BUILD(

    // 8-bit passes: Q14 weights, ring rows of 64 x the filtered sample.
    void ResizeLinearRowPass_U8_1ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* out);
    void ResizeLinearRowPass_U8_3ch(const uint8_t* srcRow, uint32_t width, int32_t pixelStride,
                                    const int32_t* colOfs, const int16_t* xW, int16_t* out);
    void ResizeLinearRowPass_U8_4ch(const uint8_t* srcRow, uint32_t width, const int32_t* colOfs,
                                    const int16_t* xW, int16_t* out);
    void ResizeLinearColumnPass_U8(uint8_t* dst, uint32_t count, uint32_t wy, const int16_t* upper,
                                   const int16_t* lower);
    void ResizeLinearColumnPass_U8_3of4ch(uint8_t* dst, uint32_t width, uint32_t wy,
                                          const int16_t* upper, const int16_t* lower);

    // 16-bit passes: f32 fractions and ring rows.
    void ResizeLinearRowPass_U16_1ch(const uint16_t* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearRowPass_S16_1ch(const int16_t* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearRowPass_U16_3ch(const uint16_t* srcRow, int32_t width, int32_t pixelStride,
                                     const int32_t* colOfs, const float* xW, float* out);
    void ResizeLinearRowPass_S16_3ch(const int16_t* srcRow, int32_t width, int32_t pixelStride,
                                     const int32_t* colOfs, const float* xW, float* out);
    void ResizeLinearRowPass_U16_4ch(const uint16_t* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearRowPass_S16_4ch(const int16_t* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearColumnPass_U16(uint16_t* dst, int32_t count, float wy, const float* upper,
                                    const float* lower);
    void ResizeLinearColumnPass_S16(int16_t* dst, int32_t count, float wy, const float* upper,
                                    const float* lower);
    void ResizeLinearColumnPass_U16_3of4ch(uint16_t* dst, int32_t width, float wy,
                                           const float* upper, const float* lower);
    void ResizeLinearColumnPass_S16_3of4ch(int16_t* dst, int32_t width, float wy,
                                           const float* upper, const float* lower);

    // Floating-point passes: the samples keep their type from source to
    // destination.
    void ResizeLinearRowPass_F32_1ch(const float* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearRowPass_F32_3ch(const float* srcRow, int32_t width, int32_t pixelStride,
                                     const int32_t* colOfs, const float* xW, float* out);
    void ResizeLinearRowPass_F32_4ch(const float* srcRow, int32_t width, const int32_t* colOfs,
                                     const float* xW, float* out);
    void ResizeLinearColumnPass_F32(float* dst, int32_t count, float wy, const float* upper,
                                    const float* lower);
    void ResizeLinearColumnPass_F32_3of4ch(float* dst, int32_t width, float wy, const float* upper,
                                           const float* lower);
    void ResizeLinearRowPass_F64_1ch(const double* srcRow, int32_t width, const int32_t* colOfs,
                                     const double* xW, double* out);
    void ResizeLinearRowPass_F64_3ch(const double* srcRow, int32_t width, int32_t pixelStride,
                                     const int32_t* colOfs, const double* xW, double* out);
    void ResizeLinearRowPass_F64_4ch(const double* srcRow, int32_t width, const int32_t* colOfs,
                                     const double* xW, double* out);
    void ResizeLinearColumnPass_F64(double* dst, int32_t count, double wy, const double* upper,
                                    const double* lower);
    void ResizeLinearColumnPass_F64_3of4ch(double* dst, int32_t width, double wy,
                                           const double* upper, const double* lower);)

#undef TZ_LINEAR_INTERIOR_DECL
