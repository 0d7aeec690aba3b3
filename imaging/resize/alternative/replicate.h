// Six-tap kernels that replicate the image edges themselves (six-tap table
// slots 16-21): no border pass runs before them. Their row passes fold the
// weights of taps left and right of the row onto the edge pixel and hand
// the interior run to the six-tap interior row pass; their ring replaces a
// row above or below the source by the nearest source row.
//
// Edge arguments: leftAvail (readable pixels before pixel 0: 0, 1, or any
// other value for two or more), rightBound (readable pixels from pixel 0
// on), topAvail (readable rows before the first centre row: 0, 1, or two
// or more), bottomBound (source rows from the row at offset 0).
//
// The kernels are declared from the six-tap member list; the row passes
// here, for tests.
#pragma once
#include <cstdint>

#include "frame/build.h"

#define TZ_REPLICATE_DECLARE_PASSES(Tn, T)                                                      \
  void ResizeLanczosReplicateRowPass_##Tn##_1ch(const T* srcRow, const int32_t* colOfs,         \
                                                const float* xW, float* ringRow, int32_t width, \
                                                int32_t leftAvail, int32_t rightBound);         \
  void ResizeLanczosReplicateRowPass_##Tn##_3ch(                                                \
      const T* srcRow, int32_t pixelStride, const int32_t* colOfs, const float* xW,             \
      float* ringRow, int32_t width, int32_t leftAvail, int32_t rightBound);                    \
  void ResizeLanczosReplicateRowPass_##Tn##_4ch(const T* srcRow, const int32_t* colOfs,         \
                                                const float* xW, float* ringRow, int32_t width, \
                                                int32_t leftAvail, int32_t rightBound);

TZ_IN_EACH_BUILD(TZ_REPLICATE_DECLARE_PASSES(U8, uint8_t) TZ_REPLICATE_DECLARE_PASSES(U16, uint16_t)
                     TZ_REPLICATE_DECLARE_PASSES(F32, float))

#undef TZ_REPLICATE_DECLARE_PASSES
