// The linear interior kernels of the linear table, each named once with its
// slot (M as in nearest_members.h). The second linear set (set Alternative,
// slots 0-7) lives in resize/alternative/linear_alt.cpp; no driver reads it.
#pragma once

// Expands a caller-supplied macro M once per linear kernel, so code generated from the list draws
// on the same rows. Nothing separates the entries, so M must supply its own semicolons or commas.
// Filtering works on sample values, not raw bits, so U16 and S16 need separate kernels here, where
// the nearest copies share one. Main pairs five sample types with two layouts, while Alternative
// has no F64 entry. Every row but the last needs its trailing backslash, and a double-slash
// comment inside would swallow the rows below it.
#define TZ_RESIZE_LINEAR_MEMBERS(M)                                               \
  M(ResizeLinearInterior_U8_3or4ch, Main, Three, kOwnBuild, SampleU8)             \
  M(ResizeLinearInterior_U16_3or4ch, Main, Three, kOwnBuild, SampleU16)           \
  M(ResizeLinearInterior_F32_3or4ch, Main, Three, kSse41RunsBase, SampleF32)      \
  M(ResizeLinearInterior_S16_3or4ch, Main, Three, kOwnBuild, SampleS16)           \
  M(ResizeLinearInterior_U8_1ch, Main, One, kOwnBuild, SampleU8)                  \
  M(ResizeLinearInterior_U16_1ch, Main, One, kOwnBuild, SampleU16)                \
  M(ResizeLinearInterior_F32_1ch, Main, One, kSse41RunsBase, SampleF32)           \
  M(ResizeLinearInterior_S16_1ch, Main, One, kOwnBuild, SampleS16)                \
  M(ResizeLinearInterior_F64_1ch, Main, One, kSse41RunsBase, SampleF64)           \
  M(ResizeLinearInterior_F64_3or4ch, Main, Three, kSse41RunsBase, SampleF64)      \
  M(ResizeLinearAltInterior_U8_3or4ch, Alternative, Three, kOwnBuild, SampleU8)   \
  M(ResizeLinearAltInterior_U16_3or4ch, Alternative, Three, kOwnBuild, SampleU16) \
  M(ResizeLinearAltInterior_F32_3or4ch, Alternative, Three, kOwnBuild, SampleF32) \
  M(ResizeLinearAltInterior_S16_3or4ch, Alternative, Three, kOwnBuild, SampleS16) \
  M(ResizeLinearAltInterior_U8_1ch, Alternative, One, kOwnBuild, SampleU8)        \
  M(ResizeLinearAltInterior_U16_1ch, Alternative, One, kOwnBuild, SampleU16)      \
  M(ResizeLinearAltInterior_F32_1ch, Alternative, One, kOwnBuild, SampleF32)      \
  M(ResizeLinearAltInterior_S16_1ch, Alternative, One, kOwnBuild, SampleS16)
