// Whole-ratio area averaging of interleaved pixels: four channels, or three
// channels of pixels 3 or 4 samples apart. The kernels themselves
// (ResizeSuperInt_*_4ch, ResizeSuperInt_*_3ch) are declared with the other
// super-sampling kernels in super.h; here are their column sums, which the
// kernels form through the same code and tests call directly.
#pragma once
#include <cstddef>
#include <cstdint>

#include "frame/build.h"
#include "resize/super/super.h"

// out[4p + c] (four channels) or out[d p + c] (three channels, d = 4 when
// pixelStride is 4, else 3; c below 3) = the sum of that sample over `rows`
// rows from src, rows srcStep bytes apart, written, never added to. Integer
// sums wrap at 32 bits; float sums start at +0 and add the rows top to
// bottom. With d = 4 the fourth entry of a pixel is left as it was. Nothing
// is written when nPixels or rows is 0.
#define TZ_SUPER_DECLARE_PIXEL_COLUMN_SUMS(Tn, T, Sum)                                  \
  void ResizeSuperColumnSum_##Tn##_4ch(const T* src, int32_t srcStep, uint32_t nPixels, \
                                       uint64_t rows, Sum* out);                        \
  void ResizeSuperColumnSum_##Tn##_3ch(const T* src, int32_t srcStep, uint32_t nPixels, \
                                       uint64_t rows, Sum* out, int32_t pixelStride);

TZ_IN_EACH_BUILD(TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_DECLARE_PIXEL_COLUMN_SUMS))

#undef TZ_SUPER_DECLARE_PIXEL_COLUMN_SUMS
