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

// The family, each member once: M(name, pixel bytes); every build has all.
#define TZ_FILL_ROW_MEMBERS(M) \
  M(FillRow8, 1)               \
  M(FillRow16, 2)              \
  M(FillRow24, 3)              \
  M(FillRow32, 4)              \
  M(FillRow48, 6)              \
  M(FillRow64, 8)              \
  M(FillRow96, 12)             \
  M(FillRow128, 16)

#define TZ_FILL_ROW_PARAMS (const uint8_t* pattern, uint8_t* dst, uint32_t n, uint32_t streaming)
#define TZ_DECLARE_FILL_ROW_(name, pixel) void name TZ_FILL_ROW_PARAMS;
TZ_IN_EACH_BUILD(TZ_FILL_ROW_MEMBERS(TZ_DECLARE_FILL_ROW_))
#undef TZ_DECLARE_FILL_ROW_
