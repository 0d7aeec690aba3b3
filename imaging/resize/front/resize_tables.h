// The per-build kernel tables of the main driver: the interpolation mode
// picks the table, the sample type and the layout pick the slot. Slots whose
// kernel the library does not hold yet are null, and no slot rule reaches
// them.
#pragma once
#include "frame/build.h"
#include "resize/cubic/cubic.h"
#include "resize/nearest_linear/linear_interior.h"
#include "resize/nearest_linear/nearest_copy.h"

inline constexpr int kResizeNearestSlots = 15;
inline constexpr int kResizeLinearSlots = 18;
inline constexpr int kResizeCubicSlots = 10;

TZ_IN_EACH_BUILD(
extern const ResizeNearestCopyFn ResizeNearestTable[kResizeNearestSlots];
extern const ResizeLinearInteriorFn ResizeLinearTable[kResizeLinearSlots];
// One table for the four cubic modes: they differ only in their weights.
extern const ResizeCubicInteriorFn ResizeCubicTable[kResizeCubicSlots];
)
