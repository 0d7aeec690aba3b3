#include "resize/front/resize_tables.h"

namespace TZ_BUILD_NS {

// Builds whose copies would be instruction for instruction the same take
// another build's routine: BuildSse41 the baseline's, BuildAvx2 BuildAvx's,
// and the one-sample 8-bit copy is the baseline's in all four of them.
#if TZ_BUILD == 2
namespace nearest_owner = tz_base;
#elif TZ_BUILD == 4
namespace nearest_owner = tz_avx;
#else
namespace nearest_owner = TZ_BUILD_NS;
#endif
#if TZ_BUILD == 1
namespace nearest_u8_owner = tz_ssse3;
#else
namespace nearest_u8_owner = tz_base;
#endif

const ResizeNearestCopyFn ResizeNearestTable[kResizeNearestSlots] = {
    // three samples at pixelStride: U8, U16, F32, and S16 sharing the U16 copy
    &nearest_owner::ResizeNearestCopy_U8_3ch,
    &nearest_owner::ResizeNearestCopy_U16_3ch,
    &nearest_owner::ResizeNearestCopy_F32_3ch,
    &nearest_owner::ResizeNearestCopy_U16_3ch,
    // one sample
    &nearest_u8_owner::ResizeNearestCopy_U8_1ch,
    &nearest_owner::ResizeNearestCopy_U16_1ch,
    &nearest_owner::ResizeNearestCopy_F32_1ch,
    &nearest_owner::ResizeNearestCopy_U16_1ch,
    // four samples
    &nearest_owner::ResizeNearestCopy_U8_4ch,
    &nearest_owner::ResizeNearestCopy_U16_4ch,
    &nearest_owner::ResizeNearestCopy_F32_4ch,
    &nearest_owner::ResizeNearestCopy_U16_4ch,
    // 64-bit elements: one, three, four; no driver computes these slots
    &nearest_owner::ResizeNearestCopy_F64_1ch,
    &nearest_owner::ResizeNearestCopy_F64_3ch,
    &nearest_owner::ResizeNearestCopy_F64_4ch,
};

// The float members of BuildSse41 gain nothing over the baseline's.
#if TZ_BUILD == 2
namespace linear_float_owner = tz_base;
#else
namespace linear_float_owner = TZ_BUILD_NS;
#endif

const ResizeLinearInteriorFn ResizeLinearTable[kResizeLinearSlots] = {
    // 0-7: the second linear set, which no driver computes
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    // 8-11: three or four interleaved samples
    &ResizeLinearInterior_U8_3or4ch,
    &ResizeLinearInterior_U16_3or4ch,
    &linear_float_owner::ResizeLinearInterior_F32_3or4ch,
    &ResizeLinearInterior_S16_3or4ch,
    // 12-15: one channel or one plane
    &ResizeLinearInterior_U8_1ch,
    &ResizeLinearInterior_U16_1ch,
    &linear_float_owner::ResizeLinearInterior_F32_1ch,
    &ResizeLinearInterior_S16_1ch,
    // 16-17: 64-bit float, which no driver computes
    &linear_float_owner::ResizeLinearInterior_F64_1ch,
    &linear_float_owner::ResizeLinearInterior_F64_3or4ch,
};

// BuildSse41's interleaved float cubic kernels are the baseline's as well.
namespace cubic_float_owner = linear_float_owner;

const ResizeCubicInteriorFn ResizeCubicTable[kResizeCubicSlots] = {
    // 0-3: three or four interleaved samples
    &ResizeCubicInterior_U8_3or4ch,
    &ResizeCubicInterior_U16_3or4ch,
    &cubic_float_owner::ResizeCubicInterior_F32_3or4ch,
    &ResizeCubicInterior_S16_3or4ch,
    // 4-7: one channel or one plane
    &ResizeCubicInterior_U8_1ch,
    &ResizeCubicInterior_U16_1ch,
    &ResizeCubicInterior_F32_1ch,
    &ResizeCubicInterior_S16_1ch,
    // 8-9: 64-bit float, which no driver computes
    &ResizeCubicInterior_F64_1ch,
    &cubic_float_owner::ResizeCubicInterior_F64_3or4ch,
};

}  // namespace TZ_BUILD_NS
