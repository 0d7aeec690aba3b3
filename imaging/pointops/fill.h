// Row fills: kernels that write a run of bytes with a repeating pixel of 1
// to 16 bytes, and the checked entry Fill_U8 over them.
//
// `pattern` holds the pixel repeated from its first byte: 16 bytes for
// FillRow8, 31 for the members with 2-, 4-, 8- and 16-byte pixels, 63 for
// those with 3-, 6- and 12-byte pixels. `n` is the byte count and must be
// a whole number of pixels (0 writes nothing); a non-zero `streaming` makes
// the aligned block loop use non-temporal stores, followed by one fence.
#pragma once
#include <cstdint>

#include "frame/build.h"

TZ_IN_EACH_BUILD(
void FillRow8(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow16(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow24(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow32(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow48(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow64(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow96(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
void FillRow128(const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming);
)
