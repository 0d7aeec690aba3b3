// Six-tap Lanczos resizing: the weight generator and its sample table, the
// interior kernels with their row and column passes (a ring of six filtered
// rows), and the border passes that write the strips whose 6x6 stencil
// leaves the source.
//
// Steps and offsets count elements of the sample type. Weights and ring
// rows are f32; six weights per destination column (row) for the taps
// floor(c) - 2 .. floor(c) + 3.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"
#include "resize/lanczos/lanczos_members.h"

// L(x) = sinc(x) * sinc(x / 3) at x = 0, 0.01, ..., 3, then three zeros.
// One table for every build.
inline constexpr int kLanczosSampleCount = 304;
extern const float ResizeLanczosSampleTable[kLanczosSampleCount];

// The sample types of the family, in the order of their table slots:
// M(name suffix, element type).
#define TZ_LANCZOS_SAMPLE_TYPES(M) \
  M(U8, uint8_t)                   \
  M(U16, uint16_t)                 \
  M(F32, float)                    \
  M(S16, int16_t)

// The argument list of slots 0-9 of the six-tap kernel table
// (ResizeLanczosInteriorFn); one-channel entries ignore the last two.
#define TZ_LANCZOS_INTERIOR_ARGS                                                                \
  const void *src, void *dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height,  \
      const int32_t *rowOfs, const int32_t *colOfs, const void *yW, const void *xW, void *row0, \
      void *row1, void *row2, void *row3, void *row4, void *row5, int32_t pixelStride,          \
      int32_t channels

// The border passes take xW before yW, unlike every other family.
#define TZ_LANCZOS_BORDER_1CH_ARGS(T)                                                              \
  const T *src, T *dst, int32_t srcStep, int32_t dstStep, ImageSize srcSize, int32_t width,        \
      int32_t height, const int32_t *rowOfs, const int32_t *colOfs, const float *xW,               \
      const float *yW, int32_t top0, int32_t bottom0, int32_t left0, int32_t right0, int32_t top1, \
      int32_t bottom1, int32_t left1, int32_t right1, int32_t top2, int32_t bottom2,               \
      int32_t left2, int32_t right2
#define TZ_LANCZOS_BORDER_3OR4CH_ARGS(T) \
  TZ_LANCZOS_BORDER_1CH_ARGS(T), int32_t pixelStride, int32_t channels

// Each member is declared with the function type of its slots.
#define TZ_LANCZOS_INTERIOR_MEMBER(routine, set, layout, ...) \
  TZ_LANCZOS_SLOT_FN(set, layout) routine;
#define TZ_LANCZOS_DECLARE_PASSES(Tn, T)                                                         \
  void ResizeLanczosRowPass_##Tn##_1ch(const T* srcRow, const int32_t* colOfs, const float* xW,  \
                                       float* ringRow, int32_t width);                           \
  void ResizeLanczosRowPass_##Tn##_3ch(const T* srcRow, int32_t pixelStride,                     \
                                       const int32_t* colOfs, const float* xW, float* ringRow,   \
                                       int32_t width);                                           \
  void ResizeLanczosRowPass_##Tn##_4ch(const T* srcRow, const int32_t* colOfs, const float* xW,  \
                                       float* ringRow, int32_t width);                           \
  void ResizeLanczosColumnPass_##Tn(T* dstRow, uint32_t count, const float* yW,                  \
                                    const float* ring0, const float* ring1, const float* ring2,  \
                                    const float* ring3, const float* ring4, const float* ring5); \
  void ResizeLanczosColumnPass_##Tn##_3of4ch(                                                    \
      T* dstRow, uint32_t count, const float* yW, const float* ring0, const float* ring1,        \
      const float* ring2, const float* ring3, const float* ring4, const float* ring5);           \
  void ResizeLanczosBorder_##Tn##_1ch(TZ_LANCZOS_BORDER_1CH_ARGS(T));                            \
  void ResizeLanczosBorder_##Tn##_3or4ch(TZ_LANCZOS_BORDER_3OR4CH_ARGS(T));

TZ_IN_EACH_BUILD(
    // Six weights per fraction, divided by their sum; a count of 0 writes
    // nothing. `table` is always ResizeLanczosSampleTable.
    void ResizeLanczosWeights(const float* fractions, uint32_t count, float* weights,
                              const float* table);

    // Interior kernels (six-tap kernel table slots 0-7), one per member.
    TZ_RESIZE_LANCZOS_MEMBERS(TZ_LANCZOS_INTERIOR_MEMBER)

    // Row passes, column passes and border passes of each sample type.
    TZ_LANCZOS_SAMPLE_TYPES(TZ_LANCZOS_DECLARE_PASSES))
