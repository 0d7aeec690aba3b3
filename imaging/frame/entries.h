// Each build's public entries of the eight primitives, which the dispatch
// tables (frame/dispatch.h) hold and cross-build tests call directly.
#pragma once
#include "frame/build.h"
#include "frame/primitives.h"

// The entries every build defines itself.
#define TZ_ENTRIES_OF_EACH_BUILD(M) \
  M(ThresholdGreaterInPlace_U8)     \
  M(ThresholdLess_U8)               \
  M(Fill_U8)                        \
  M(Resize_U8)                      \
  M(Erode_U8)                       \
  M(ResizeWorkSize)                 \
  M(XorInPlace_U8)
TZ_IN_EACH_BUILD(TZ_ENTRIES_OF_EACH_BUILD(TZ_PRIMITIVE_DECL))

// The masked copy has three entries of its own; the baseline's also serves
// BuildSse41, BuildAvx's also BuildAvx2.
#define TZ_COPY_MASKED_ENTRY_BUILDS (tz_base, tz_ssse3, tz_avx)
TZ_IN_NAMESPACES(TZ_COPY_MASKED_ENTRY_BUILDS, TZ_PRIMITIVE_DECL(CopyMasked_U8_4ch))
TZ_SHARED_MEMBER(tz_sse41, tz_base, CopyMasked_U8_4ch)
TZ_SHARED_MEMBER(tz_avx2, tz_avx, CopyMasked_U8_4ch)
