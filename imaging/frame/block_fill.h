// Block fills: one value into n consecutive elements with wide stores,
// switching to non-temporal stores for fills larger than the processor's
// largest cache, and the checked fills above them. The values' bit patterns
// are copied, never converted.
//
// The members and their signatures differ by build: the SSE builds hand the
// 32-bit and 64-bit fills a pattern pointer (the by-value wrappers keep the
// value in a local), the AVX builds pass 32-bit and 16-bit values directly
// and stream 32-bit fills through a routine of their own, and the AVX2 build
// passes the 64-bit value directly too. Every member writes the same bytes
// in every build that has it.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

TZ_IN_EACH_BUILD(
    // StatusNullPointer for a null dst, then StatusBadSize for n below 1;
    // nothing is written on either.
    PrimStatus CheckedFill_S32(int32_t value, int32_t* dst, int32_t n);
    PrimStatus CheckedFill_F32(float value, float* dst, int32_t n);
    PrimStatus CheckedFill_F64(double value, double* dst, int32_t n);)

// Every block fill takes n >= 1 and a dst of any alignment, and returns dst.
TZ_IN_NAMESPACES((tz_base, tz_ssse3, tz_sse41),
                 void* BlockFill32ByValue(uint32_t value, void* dst, int32_t n);
                 void* BlockFill32(const void* pattern, void* dst, int32_t n);
                 void* BlockFill16(const void* pattern, void* dst, int32_t n);)

// The SSE builds' 64-bit and 16-byte fills, which the AVX build runs as
// they are. Their leaf-2 probe gives the largest cache of 512 KiB or more
// in bytes, or -1 (another vendor, no such descriptor).
TZ_IN_NAMESPACES((tz_base, tz_ssse3, tz_sse41, tz_avx), int32_t FillCacheProbe();
                 void* BlockFill64ByValue(uint64_t value, void* dst, int32_t n);
                 void* BlockFill64(const void* pattern, void* dst, int32_t n);
                 void* BlockFill128(const void* pattern, void* dst, int32_t n);)

// The AVX builds' fills of 4-, 2- and 1-byte elements never query the
// cache; BlockFill32Streaming streams a 32-bit fill above 2 MiB that is
// larger than the remembered cache size.
TZ_IN_NAMESPACES((tz_avx, tz_avx2), void* BlockFill32(uint32_t value, void* dst, int32_t n);
                 void* BlockFill32Streaming(uint32_t value, void* dst, int32_t n);
                 void* BlockFill16(uint16_t value, void* dst, int32_t n);
                 void* BlockFill8(uint8_t value, void* dst, int32_t n);
                 void* BlockZero(void* dst, int32_t n);)

TZ_IN_NAMESPACES((tz_avx2), void* BlockFill64(uint64_t value, void* dst, int32_t n);)
