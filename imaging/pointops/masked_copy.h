// Masked row kernels: selected pixels of one row (mask byte non-zero) take
// a constant pixel (SetMaskedRow*) or the source pixel (CopyMaskedRow*);
// the number is the pixel's size in bits. `n` counts pixels (0 touches
// nothing). The set members read their pixel from `pattern`, repeated from
// its first byte: 16 bytes (8), 8 (16), 48 (24), 4 (32), 48 (48), 24 (96).
//
// The 8- and 24-bit members exist in every build, the others in the
// baseline only. CopyMasked_U8_4ch, the public entry, has three builds'
// entries: the baseline's also serves BuildSse41, BuildAvx's also BuildAvx2
// (frame/entries.h).
#pragma once
#include <cstdint>

#include "frame/build.h"

// The builds of a member: every build, or the baseline alone.
#define TZ_MASKED_ROW_BUILDS_All TZ_ALL_BUILDS
#define TZ_MASKED_ROW_BUILDS_Base (tz_base)

// The family, each member once: M(name, kind, pixel bytes, full blocks,
// builds). Set members take their pixel from a pattern, copy members from a
// source row; full blocks are written with aligned stores (Cached) or with
// non-temporal stores followed by one store fence at the end (Streamed).
#define TZ_MASKED_ROW_MEMBERS(M)              \
  M(SetMaskedRow8, Set, 1, Cached, All)       \
  M(SetMaskedRow24, Set, 3, Cached, All)      \
  M(CopyMaskedRow8, Copy, 1, Cached, All)     \
  M(CopyMaskedRow24, Copy, 3, Cached, All)    \
  M(SetMaskedRow16, Set, 2, Streamed, Base)   \
  M(SetMaskedRow32, Set, 4, Streamed, Base)   \
  M(SetMaskedRow48, Set, 6, Streamed, Base)   \
  M(SetMaskedRow96, Set, 12, Streamed, Base)  \
  M(CopyMaskedRow16, Copy, 2, Cached, Base)   \
  M(CopyMaskedRow32, Copy, 4, Streamed, Base) \
  M(CopyMaskedRow48, Copy, 6, Streamed, Base) \
  M(CopyMaskedRow96, Copy, 12, Streamed, Base)

#define TZ_MASKED_ROW_PARAMS_Set (const void* pattern, void* dst, uint32_t n, const uint8_t* mask)
#define TZ_MASKED_ROW_PARAMS_Copy (const void* src, void* dst, uint32_t n, const uint8_t* mask)

#define TZ_DECLARE_MASKED_ROW_(name, kind, pixel, blocks, builds) \
  TZ_IN_NAMESPACES(TZ_MASKED_ROW_BUILDS_##builds, void name TZ_MASKED_ROW_PARAMS_##kind;)
TZ_MASKED_ROW_MEMBERS(TZ_DECLARE_MASKED_ROW_)
#undef TZ_DECLARE_MASKED_ROW_
