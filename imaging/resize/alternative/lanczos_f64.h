// Six-tap interior kernels on 64-bit float samples (six-tap table slots 8
// and 9), computed in double throughout: six f64 weights per destination
// column and row, a ring of six f64 rows. The kernels are declared from the
// six-tap member list; the passes here, for tests and the plain set.
#pragma once
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(
    void ResizeLanczosRowPass_F64_1ch(const double* srcRow, const int32_t* colOfs, const double* xW,
                                      double* outRow, int32_t width);
    void ResizeLanczosRowPass_F64_4ch(const double* srcRow, const int32_t* colOfs, const double* xW,
                                      double* outRow, int32_t width);
    // Tap pixels 3 samples apart at pixelStride 3, 4 at any other.
    void ResizeLanczosRowPass_F64_3ch(const double* srcRow, int32_t pixelStride,
                                      const int32_t* colOfs, const double* xW, double* outRow,
                                      int32_t width);
    void ResizeLanczosColumnPass_F64(double* dst, int32_t count, const double* yW, const double* r0,
                                     const double* r1, const double* r2, const double* r3,
                                     const double* r4, const double* r5);
    void ResizeLanczosColumnPass_F64_3of4ch(double* dst, int32_t width, const double* yW,
                                            const double* r0, const double* r1, const double* r2,
                                            const double* r3, const double* r4, const double* r5);)
