// Masked row kernels: selected pixels of one row (mask byte non-zero) take
// a constant pixel (SetMaskedRow*) or the source pixel (CopyMaskedRow*);
// the number is the pixel's size in bits. `n` counts pixels (0 touches
// nothing). The set members read their pixel from `pattern`, repeated from
// its first byte: 16 bytes (8), 8 (16), 48 (24), 4 (32), 48 (48), 24 (96).
//
// The 8- and 24-bit members exist in every build, the others in the
// baseline only. CopyMasked_U8_4ch, the public entry, has three builds'
// entries: the baseline's also serves BuildSse41, BuildAvx's also BuildAvx2.
#pragma once
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(
void SetMaskedRow8(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void SetMaskedRow24(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow8(const void* src, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow24(const void* src, void* dst, uint32_t n, const uint8_t* mask);
)

namespace tz_base {
// Full blocks of these members are written with non-temporal stores (all
// but CopyMaskedRow16), and each ends with a store fence.
void SetMaskedRow16(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void SetMaskedRow32(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void SetMaskedRow48(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void SetMaskedRow96(const void* pattern, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow16(const void* src, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow32(const void* src, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow48(const void* src, void* dst, uint32_t n, const uint8_t* mask);
void CopyMaskedRow96(const void* src, void* dst, uint32_t n, const uint8_t* mask);
}  // namespace tz_base
