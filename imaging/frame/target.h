// What each build's instruction set offers, by name. Kernels branch on these
// (`if constexpr (kHasFma)`) or on `kBuild` by name, never on the build's
// number or on the compiler's feature macros. Included only by kernel
// sources, inside their build.
#pragma once
#include "frame/build.h"

#ifndef TZ_BUILD
#error "target.h belongs to kernel sources"
#endif

namespace TZ_BUILD_NS {

// SSSE3: byte shuffles (pshufb), alignr, horizontal adds, pmaddubsw.
inline constexpr bool kHasSsse3 = kBuild >= tz::Build::Ssse3;
inline constexpr bool kHasPshufb = kHasSsse3;
inline constexpr bool kHasAlignr = kHasSsse3;
inline constexpr bool kHasMaddubs = kHasSsse3;
inline constexpr bool kHasHadd = kHasSsse3;
// SSE4.1: blends, widening loads (pmovzx/pmovsx), packusdw, 32-bit min/max
// and multiply, rounding instructions.
inline constexpr bool kHasSse41 = kBuild >= tz::Build::Sse41;
inline constexpr bool kHasBlend = kHasSse41;
// AVX: VEX encoding and 256-bit float vectors; integers stay 128-bit.
inline constexpr bool kHasAvx = kBuild >= tz::Build::Avx;
// AVX2: 256-bit integer vectors, gathers, cross-lane permutes.
inline constexpr bool kHasAvx2 = kBuild >= tz::Build::Avx2;
// Fused multiply-add: only the AVX2 build is compiled with FMA, and it is the
// one build whose results round once where the others round twice.
inline constexpr bool kHasFma = kBuild == tz::Build::Avx2;

// The widest vector each kind of arithmetic has, in bytes.
inline constexpr int kFloatVectorBytes = kHasAvx ? 32 : 16;
inline constexpr int kIntVectorBytes = kHasAvx2 ? 32 : 16;

}  // namespace TZ_BUILD_NS
