// The cubic interior kernels of the cubic table, each named once with its
// slot (M as in nearest_linear/nearest_members.h). One table serves the four
// cubic modes: they differ only in their weights.
#pragma once

#define TZ_RESIZE_CUBIC_MEMBERS(M)                                          \
  M(ResizeCubicInterior_U8_3or4ch, Main, Three, kOwnBuild, SampleU8)        \
  M(ResizeCubicInterior_U16_3or4ch, Main, Three, kOwnBuild, SampleU16)      \
  M(ResizeCubicInterior_F32_3or4ch, Main, Three, kSse41RunsBase, SampleF32) \
  M(ResizeCubicInterior_S16_3or4ch, Main, Three, kOwnBuild, SampleS16)      \
  M(ResizeCubicInterior_U8_1ch, Main, One, kOwnBuild, SampleU8)             \
  M(ResizeCubicInterior_U16_1ch, Main, One, kOwnBuild, SampleU16)           \
  M(ResizeCubicInterior_F32_1ch, Main, One, kOwnBuild, SampleF32)           \
  M(ResizeCubicInterior_S16_1ch, Main, One, kOwnBuild, SampleS16)           \
  M(ResizeCubicInterior_F64_1ch, Main, One, kOwnBuild, SampleF64)           \
  M(ResizeCubicInterior_F64_3or4ch, Main, Three, kSse41RunsBase, SampleF64)
