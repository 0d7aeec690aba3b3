// Block fills: one 4-byte or 8-byte value into n consecutive elements with
// wide stores, switching to non-temporal stores for fills larger than the
// processor's largest cache, and the checked fills above them. The values'
// bit patterns are copied, never converted.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

TZ_IN_EACH_BUILD(
// StatusNullPointer for a null dst, then StatusBadSize for n below 1;
// nothing is written on either.
PrimStatus CheckedFill_S32(int32_t value, int32_t* dst, int32_t n);
PrimStatus CheckedFill_F32(float value, float* dst, int32_t n);
PrimStatus CheckedFill_F64(double value, double* dst, int32_t n);

// n >= 1 elements of the value at pattern, dst of any alignment; return dst.
void* BlockFill32(const void* pattern, void* dst, int32_t n);
void* BlockFill64(const void* pattern, void* dst, int32_t n);

// The family's other members, which nothing in the library calls: 16-bit
// and 16-byte elements (the SSE builds' leaf-2 probe above 1 MiB), bytes
// and zeros (no cache query, no streaming).
void* BlockFill16(const void* pattern, void* dst, int32_t n);
void* BlockFill128(const void* pattern, void* dst, int32_t n);
void* BlockFill8(uint8_t value, void* dst, int32_t n);
void* BlockZero(void* dst, int32_t n);
)
