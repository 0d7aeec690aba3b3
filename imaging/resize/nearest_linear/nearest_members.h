// The nearest-neighbour copies, each named once with the table slots it
// fills. One line per routine:
//   M(routine, set, layout, owners, sample types it serves...)
// layout is the KernelLayout of its slots, owners the BuildOwners row that
// says whose build's routine each build's slot holds, and every listed
// sample type gets the routine in the slot NearestSlot gives it. A copy moves
// raw bits, so one 16-bit routine serves U16 and S16. The list expands into
// the declarations (nearest_copy.h), the tables (front/resize_tables.cpp)
// and the tests' member lists.
#pragma once

#define TZ_RESIZE_NEAREST_MEMBERS(M)                                                         \
  M(ResizeNearestCopy_U8_3ch, Main, Three, kSse41RunsBaseAvx2RunsAvx, SampleU8)              \
  M(ResizeNearestCopy_U16_3ch, Main, Three, kSse41RunsBaseAvx2RunsAvx, SampleU16, SampleS16) \
  M(ResizeNearestCopy_F32_3ch, Main, Three, kSse41RunsBaseAvx2RunsAvx, SampleF32)            \
  M(ResizeNearestCopy_U8_1ch, Main, One, kBaseUnlessSsse3, SampleU8)                         \
  M(ResizeNearestCopy_U16_1ch, Main, One, kSse41RunsBaseAvx2RunsAvx, SampleU16, SampleS16)   \
  M(ResizeNearestCopy_F32_1ch, Main, One, kSse41RunsBaseAvx2RunsAvx, SampleF32)              \
  M(ResizeNearestCopy_U8_4ch, Main, Four, kSse41RunsBaseAvx2RunsAvx, SampleU8)               \
  M(ResizeNearestCopy_U16_4ch, Main, Four, kSse41RunsBaseAvx2RunsAvx, SampleU16, SampleS16)  \
  M(ResizeNearestCopy_F32_4ch, Main, Four, kSse41RunsBaseAvx2RunsAvx, SampleF32)             \
  M(ResizeNearestCopy_F64_1ch, Main, One, kSse41RunsBaseAvx2RunsAvx, SampleF64)              \
  M(ResizeNearestCopy_F64_3ch, Main, Three, kSse41RunsBaseAvx2RunsAvx, SampleF64)            \
  M(ResizeNearestCopy_F64_4ch, Main, Four, kSse41RunsBaseAvx2RunsAvx, SampleF64)
