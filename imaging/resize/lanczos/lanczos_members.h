// The six-tap table's argument lists and its members. Slots 0-9 take the
// driver's six-tap list; the four-point Lagrange entries (slots 10-15) and
// the edge-replicating entries (slots 16-21) have lists of their own, and
// no driver reaches them. src and dst are untyped because one table holds
// every sample type; steps and offsets count samples.
#pragma once
#include <cstdint>
#include <type_traits>

// Slots 0-9: six weights per destination row and column (f32; double in
// the F64 entries) and six ring rows. The one-channel entries ignore the
// last two arguments.
using ResizeLanczosInteriorFn = void (*)(const void* src, void* dst, int32_t srcStep,
                                         int32_t dstStep, int32_t width, int32_t height,
                                         const int32_t* rowOfs, const int32_t* colOfs,
                                         const void* yW, const void* xW, void* ring0, void* ring1,
                                         void* ring2, void* ring3, void* ring4, void* ring5,
                                         int32_t pixelStride, int32_t channels);

// Slots 13-15 (one channel): one f32 fraction per destination row and
// column and a ring of four f32 rows; slots 10-12 add pixelStride, channels.
using ResizeLagrangeInterior1Fn = void (*)(const void* src, void* dst, int32_t srcStep,
                                           int32_t dstStep, int32_t width, int32_t height,
                                           const int32_t* rowOfs, const int32_t* colOfs,
                                           const float* yFrac, const float* xFrac, float* ring0,
                                           float* ring1, float* ring2, float* ring3);
using ResizeLagrangeInterior3or4Fn = void (*)(const void* src, void* dst, int32_t srcStep,
                                              int32_t dstStep, int32_t width, int32_t height,
                                              const int32_t* rowOfs, const int32_t* colOfs,
                                              const float* yFrac, const float* xFrac, float* ring0,
                                              float* ring1, float* ring2, float* ring3,
                                              int32_t pixelStride, int32_t channels);

// Slots 19-21 (one channel): the first sixteen arguments of the six-tap
// list with f32 weights and rings, then the edges the kernel replicates
// itself and its one-row-step flag; slots 16-18 add pixelStride, channels.
using ResizeLanczosReplicate1Fn = void (*)(
    const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width, int32_t height,
    const int32_t* rowOfs, const int32_t* colOfs, const float* yW, const float* xW, float* ring0,
    float* ring1, float* ring2, float* ring3, float* ring4, float* ring5, int32_t leftAvail,
    int32_t topAvail, int32_t rightBound, int32_t bottomBound, int32_t stepOne);
using ResizeLanczosReplicate3or4Fn =
    void (*)(const void* src, void* dst, int32_t srcStep, int32_t dstStep, int32_t width,
             int32_t height, const int32_t* rowOfs, const int32_t* colOfs, const float* yW,
             const float* xW, float* ring0, float* ring1, float* ring2, float* ring3, float* ring4,
             float* ring5, int32_t leftAvail, int32_t topAvail, int32_t rightBound,
             int32_t bottomBound, int32_t stepOne, int32_t pixelStride, int32_t channels);

// The function type a member of (set, layout) is declared with: the type
// its slots hold.
#define TZ_LANCZOS_SLOT_FN(set, layout) std::remove_pointer_t<TZ_LANCZOS_FN_##set##_##layout>
#define TZ_LANCZOS_FN_Main_One ResizeLanczosInteriorFn
#define TZ_LANCZOS_FN_Main_Three ResizeLanczosInteriorFn
#define TZ_LANCZOS_FN_Lagrange_One ResizeLagrangeInterior1Fn
#define TZ_LANCZOS_FN_Lagrange_Three ResizeLagrangeInterior3or4Fn
#define TZ_LANCZOS_FN_Replicate_One ResizeLanczosReplicate1Fn
#define TZ_LANCZOS_FN_Replicate_Three ResizeLanczosReplicate3or4Fn

// Members, M as in nearest_linear/nearest_members.h; set Main for slots 0-9,
// Lagrange for 10-15, Replicate for 16-21 (U8, U16 and F32 only). A slot
// not listed stays empty until its kernel lands; the kernels' declarations
// follow from this list as the other families' do.
#define TZ_RESIZE_LANCZOS_MEMBERS(M)                                           \
  M(ResizeLanczosInterior_U8_3or4ch, Main, Three, kOwnBuild, SampleU8)         \
  M(ResizeLanczosInterior_U16_3or4ch, Main, Three, kOwnBuild, SampleU16)       \
  M(ResizeLanczosInterior_F32_3or4ch, Main, Three, kOwnBuild, SampleF32)       \
  M(ResizeLanczosInterior_S16_3or4ch, Main, Three, kOwnBuild, SampleS16)       \
  M(ResizeLanczosInterior_U8_1ch, Main, One, kOwnBuild, SampleU8)              \
  M(ResizeLanczosInterior_U16_1ch, Main, One, kOwnBuild, SampleU16)            \
  M(ResizeLanczosInterior_F32_1ch, Main, One, kOwnBuild, SampleF32)            \
  M(ResizeLanczosInterior_S16_1ch, Main, One, kOwnBuild, SampleS16)            \
  M(ResizeLanczosInterior_F64_1ch, Main, One, kOwnBuild, SampleF64)            \
  M(ResizeLanczosInterior_F64_3or4ch, Main, Three, kSse41RunsBase, SampleF64)  \
  M(ResizeLagrangeInterior_U8_3or4ch, Lagrange, Three, kOwnBuild, SampleU8)    \
  M(ResizeLagrangeInterior_U16_3or4ch, Lagrange, Three, kOwnBuild, SampleU16)  \
  M(ResizeLagrangeInterior_F32_3or4ch, Lagrange, Three, kOwnBuild, SampleF32)  \
  M(ResizeLagrangeInterior_U8_1ch, Lagrange, One, kOwnBuild, SampleU8)         \
  M(ResizeLagrangeInterior_U16_1ch, Lagrange, One, kOwnBuild, SampleU16)       \
  M(ResizeLagrangeInterior_F32_1ch, Lagrange, One, kOwnBuild, SampleF32)       \
  M(ResizeLanczosReplicate_U8_3or4ch, Replicate, Three, kOwnBuild, SampleU8)   \
  M(ResizeLanczosReplicate_U16_3or4ch, Replicate, Three, kOwnBuild, SampleU16) \
  M(ResizeLanczosReplicate_F32_3or4ch, Replicate, Three, kOwnBuild, SampleF32) \
  M(ResizeLanczosReplicate_U8_1ch, Replicate, One, kOwnBuild, SampleU8)        \
  M(ResizeLanczosReplicate_U16_1ch, Replicate, One, kOwnBuild, SampleU16)      \
  M(ResizeLanczosReplicate_F32_1ch, Replicate, One, kOwnBuild, SampleF32)
