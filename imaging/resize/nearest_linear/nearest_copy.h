// Nearest-neighbour copies: every destination pixel is one source pixel,
// moved as raw bits (so one 16-bit routine serves unsigned and signed).
//
// All twelve share the one argument list of the nearest table; src and dst
// are untyped because the table holds every sample type, and each routine
// knows its own. Offsets and steps count elements. pixelStride is read only
// by the three-sample copies.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "resize/nearest_linear/nearest_members.h"

using ResizeNearestCopyFn = void (*)(const void* src, void* dst, int32_t dstStep, int32_t width,
                                     int32_t height, const int32_t* rowOfs, const int32_t* colOfs,
                                     int32_t pixelStride);

#define TZ_NEAREST_COPY_DECL(name)                                                      \
  void name(const void* src, void* dst, int32_t dstStep, int32_t width, int32_t height, \
            const int32_t* rowOfs, const int32_t* colOfs, int32_t pixelStride);

// One declaration per member of the list, in every build.
#define TZ_NEAREST_COPY_MEMBER(routine, ...) TZ_NEAREST_COPY_DECL(routine)
TZ_IN_EACH_BUILD(TZ_RESIZE_NEAREST_MEMBERS(TZ_NEAREST_COPY_MEMBER))
#undef TZ_NEAREST_COPY_MEMBER

#undef TZ_NEAREST_COPY_DECL
