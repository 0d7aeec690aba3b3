// Checked block copies and moves that kernels use to copy or shift whole
// rows and tables. Counts are in elements; each routine checks its pointers,
// then its count, and copies nothing on an error.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

TZ_IN_EACH_BUILD(
    // Overlap-safe (memmove semantics).
    PrimStatus CheckedMove16(const void* src, void* dst, int32_t n);
    PrimStatus CheckedMove32(const void* src, void* dst, int32_t n);
    // Separate areas only.
    PrimStatus CheckedCopyBytes(const void* src, void* dst, int32_t n);
    PrimStatus CheckedCopy32(const void* src, void* dst, int32_t n);)

namespace tz_base {
// The plainly coded copy of 32-bit elements (through BlockCopyPlain).
PrimStatus CheckedCopy32Plain(const void* src, void* dst, int32_t n);
}  // namespace tz_base
