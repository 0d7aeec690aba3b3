// The checked copies and moves and the block routines beneath them, per
// build. Every block or piece is read completely before any of it is
// written, so the moves are exact whatever the overlap; stores are aligned
// once the destination has been brought to a boundary.
#include "frame/checked_copy.h"

#include <immintrin.h>

#include <cstddef>

#include "frame/block_copy.h"
#include "frame/cpu_features.h"
#include "frame/cpuid.h"

namespace TZ_BUILD_NS {
namespace {

using u8 = uint8_t;

inline uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// One piece of N bytes, read whole into registers before it is stored.
template <size_t N>
inline void Piece(const u8* s, u8* d) {
  u8 t[N];
  __builtin_memcpy(t, s, N);
  __builtin_memcpy(d, t, N);
}

// Pieces of P, P/2, ..., 1 bytes from the start, as the count asks (n < 2P).
template <size_t P>
inline void ForwardPieces(const u8* s, u8* d, size_t n) {
  if (n >= P) {
    Piece<P>(s, d);
    s += P;
    d += P;
    n -= P;
  }
  if constexpr (P > 1) ForwardPieces<P / 2>(s, d, n);
}

// The same pieces taken from the end (se, de point past the last byte).
template <size_t P>
inline void BackwardPieces(const u8* se, u8* de, size_t n) {
  if (n >= P) {
    se -= P;
    de -= P;
    Piece<P>(se, de);
    n -= P;
  }
  if constexpr (P > 1) BackwardPieces<P / 2>(se, de, n);
}

inline __m128i LoadU(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i LoadA(const u8* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreA(u8* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreU(u8* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void StoreNT(u8* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }

// 32 bytes forward or backward with aligned stores; the loads follow the
// source's alignment.
template <bool kSrcAligned>
inline void Step32(const u8* s, u8* d) {
  const __m128i a = kSrcAligned ? LoadA(s) : LoadU(s);
  const __m128i b = kSrcAligned ? LoadA(s + 16) : LoadU(s + 16);
  StoreA(d, a);
  StoreA(d + 16, b);
}

template <bool kSrcAligned>
inline void Step64(const u8* s, u8* d) {
  const __m128i a = kSrcAligned ? LoadA(s) : LoadU(s);
  const __m128i b = kSrcAligned ? LoadA(s + 16) : LoadU(s + 16);
  const __m128i c = kSrcAligned ? LoadA(s + 32) : LoadU(s + 32);
  const __m128i e = kSrcAligned ? LoadA(s + 48) : LoadU(s + 48);
  StoreA(d, a);
  StoreA(d + 16, b);
  StoreA(d + 32, c);
  StoreA(d + 48, e);
}

template <bool kSrcAligned>
inline void Forward32Loop(const u8*& s, u8*& d, size_t& n) {
  for (; n >= 32; s += 32, d += 32, n -= 32) Step32<kSrcAligned>(s, d);
}

template <bool kSrcAligned>
inline void Backward32Loop(const u8*& se, u8*& de, size_t& n) {
  for (; n >= 32; n -= 32) {
    se -= 32;
    de -= 32;
    Step32<kSrcAligned>(se, de);
  }
}

// ---------------------------------------------------------------- moves

// The baseline move: the destination's start (forward) or end (backward)
// is brought to a 16-byte boundary by 8, 4 and single bytes.
[[maybe_unused]] void MoveBase(const u8* s, u8* d, size_t n) {
  if (s == d) return;
  if (d > s) {
    const u8* se = s + n;
    u8* de = d + n;
    if (n >= 64) {
      size_t k = Addr(de) & 15;
      n -= k;
      if (k >= 8) {
        se -= 8;
        de -= 8;
        Piece<8>(se, de);
        k -= 8;
      }
      if (k >= 4) {
        se -= 4;
        de -= 4;
        Piece<4>(se, de);
        k -= 4;
      }
      while (k--) *--de = *--se;
      if (Addr(se) & 15)
        Backward32Loop<false>(se, de, n);
      else
        Backward32Loop<true>(se, de, n);
    }
    BackwardPieces<32>(se, de, n);
    return;
  }
  if (n >= 64) {
    size_t k = 16 - (Addr(d) & 15);
    n -= k;
    if (k >= 8) {
      Piece<8>(s, d);
      s += 8;
      d += 8;
      k -= 8;
    }
    if (k >= 4) {
      Piece<4>(s, d);
      s += 4;
      d += 4;
      k -= 4;
    }
    while (k--) *d++ = *s++;
    if (Addr(s) & 15)
      Forward32Loop<false>(s, d, n);
    else
      Forward32Loop<true>(s, d, n);
  }
  ForwardPieces<32>(s, d, n);
}

// The SSSE3 move (also BuildSse41, and BuildAvx's vector move in the VEX
// encoding): 64-byte blocks when both pointers are aligned, otherwise the
// destination is aligned by pieces of 1, 2, 4 and 8 and 32-byte steps follow.
[[maybe_unused]] void MoveSsse3(const u8* s, u8* d, size_t n) {
  if (s == d) return;
  const bool bothAligned = ((Addr(s) | Addr(d)) & 15) == 0;
  if (d > s) {
    const u8* se = s + n;
    u8* de = d + n;
    if (n >= 64) {
      if (bothAligned) {
        BackwardPieces<32>(se, de, n & 63);
        se -= n & 63;
        de -= n & 63;
        for (n &= ~size_t{63}; n; n -= 64) {
          se -= 64;
          de -= 64;
          Step64<true>(se, de);
        }
        return;
      }
      const size_t k = Addr(de) & 15;
      BackwardPieces<8>(se, de, k);
      se -= k;
      de -= k;
      n -= k;
      if (Addr(se) & 15)
        Backward32Loop<false>(se, de, n);
      else
        Backward32Loop<true>(se, de, n);
    }
    BackwardPieces<32>(se, de, n);
    return;
  }
  if (n >= 64) {
    if (bothAligned) {
      for (; n >= 64; s += 64, d += 64, n -= 64) Step64<true>(s, d);
      ForwardPieces<32>(s, d, n);
      return;
    }
    const size_t k = (16 - (Addr(d) & 15)) & 15;
    ForwardPieces<8>(s, d, k);
    s += k;
    d += k;
    n -= k;
    if (Addr(s) & 15)
      Forward32Loop<false>(s, d, n);
    else
      Forward32Loop<true>(s, d, n);
  }
  ForwardPieces<32>(s, d, n);
}

// ---------------------------------------------------- string-move copy

#if TZ_BUILD_IS(Avx)
// The widest element the two addresses share; the string move then runs on
// whole elements of that size with the direction flag cleared, and the
// caller's flag is put back afterwards. The stack pointer steps over the red
// zone first, since the flags are saved on the stack.
template <size_t E>
inline void RepMove(const u8*& s, u8*& d, size_t count) {
  const void* si = s;
  void* di = d;
#define TZ_REP_MOVE(insn)                                                 \
  __asm__ volatile("lea -128(%%rsp), %%rsp\n\tpushfq\n\tcld\n\trep " insn \
                   "\n\tpopfq\n\tlea 128(%%rsp), %%rsp"                   \
                   : "+D"(di), "+S"(si), "+c"(count)                      \
                   :                                                      \
                   : "memory")
  if constexpr (E == 8)
    TZ_REP_MOVE("movsq");
  else if constexpr (E == 4)
    TZ_REP_MOVE("movsl");
  else if constexpr (E == 2)
    TZ_REP_MOVE("movsw");
  else
    TZ_REP_MOVE("movsb");
#undef TZ_REP_MOVE
  s = static_cast<const u8*>(si);
  d = static_cast<u8*>(di);
}

template <size_t E>
inline void CopyLargeAs(const u8* s, u8* d, size_t n) {
  size_t head = (0 - Addr(d)) & (E - 1);
  if (head > n) head = n;
  n -= head;
  if (head & 1) {
    Piece<1>(s, d);
    s += 1;
    d += 1;
  }
  if (head & 2) {
    Piece<2>(s, d);
    s += 2;
    d += 2;
  }
  if (head & 4) {
    Piece<4>(s, d);
    s += 4;
    d += 4;
  }
  RepMove<E>(s, d, n / E);
  const size_t tail = n & (E - 1);
  if (tail & 4) {
    Piece<4>(s, d);
    s += 4;
    d += 4;
  }
  if (tail & 2) {
    Piece<2>(s, d);
    s += 2;
    d += 2;
  }
  if (tail & 1) Piece<1>(s, d);
}
#endif

}  // namespace

// ------------------------------------------------------- per-build routines

#if TZ_BUILD_IS(Avx)
void BlockCopyLarge(const void* src, void* dst, size_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  const uintptr_t diff = Addr(s) ^ Addr(d);
  if ((diff & 7) == 0)
    CopyLargeAs<8>(s, d, n);
  else if ((diff & 3) == 0)
    CopyLargeAs<4>(s, d, n);
  else if ((diff & 1) == 0)
    CopyLargeAs<2>(s, d, n);
  else
    CopyLargeAs<1>(s, d, n);
}
#endif

#if TZ_BUILD_IS(Avx)
void* BlockCopyVector(const void* src, void* dst, size_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  if (n < 256) {
    ForwardPieces<128>(s, d, n);
    return dst;
  }
  if (Addr(d) & 31) {
    const size_t k = 32 - (Addr(d) & 31);
    Piece<32>(s, d);
    s += k;
    d += k;
    n -= k;
  }
  if (n >= 16384) {
    // Large copies run from the end toward the start.
    if (n & 63) {
      Piece<64>(s + n - 64, d + n - 64);
      n &= ~size_t{63};
    }
    const bool srcAligned = (Addr(s) & 31) == 0;
    for (; n; n -= 64) {
      if (srcAligned)
        Step64<true>(s + n - 64, d + n - 64);
      else
        Step64<false>(s + n - 64, d + n - 64);
    }
    return dst;
  }
  if ((Addr(s) & 15) == 0) {
    const bool srcAligned32 = (Addr(s) & 31) == 0;
    for (; n >= 256; s += 256, d += 256, n -= 256) {
      __m256i v[8];
      for (int i = 0; i < 8; ++i)
        v[i] = srcAligned32 ? _mm256_load_si256(reinterpret_cast<const __m256i*>(s) + i)
                            : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s) + i);
      for (int i = 0; i < 8; ++i) _mm256_store_si256(reinterpret_cast<__m256i*>(d) + i, v[i]);
    }
  } else {
    for (; n >= 64; s += 64, d += 64, n -= 64) Step64<false>(s, d);
  }
  ForwardPieces<128>(s, d, n);
  return dst;
}

void BlockMoveVector(const void* src, void* dst, size_t n) {
  MoveSsse3(static_cast<const u8*>(src), static_cast<u8*>(dst), n);
}
#endif

#if TZ_BUILD_IS(Avx2)
void* BlockCopyVector(const void* src, void* dst, size_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  u8* const end = d + n;
  if (n < 128) {
    ForwardPieces<64>(s, d, n);
    return end;
  }
  if (n >= 225) {
    while (Addr(d) & 31) {
      *d++ = *s++;
      --n;
    }
    for (; n >= 64; s += 64, d += 64, n -= 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
      _mm256_store_si256(reinterpret_cast<__m256i*>(d), a);
      _mm256_store_si256(reinterpret_cast<__m256i*>(d + 32), b);
    }
  } else {
    for (; n >= 64; s += 64, d += 64, n -= 64) Piece<64>(s, d);
  }
  for (; n >= 16; s += 16, d += 16, n -= 16) Piece<16>(s, d);
  while (n--) *d++ = *s++;
  return end;
}
#endif

void BlockMove(const void* src, void* dst, size_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
#if TZ_BUILD_IS(Base)
  MoveBase(s, d, n);
#elif TZ_BUILD_IS(Ssse3) || TZ_BUILD_IS(Sse41)
  MoveSsse3(s, d, n);
#elif TZ_BUILD_IS(Avx)
  if (s >= d && n >= 32768)
    BlockCopyLarge(s, d, n);
  else
    BlockMoveVector(s, d, n);
#else
  {
    if (s == d) return;
    if (s > d) {
      if (n >= 32768)
        BlockCopyLarge(s, d, n);
      else
        BlockCopyVector(s, d, n);
      return;
    }
    // Backward: 64-byte blocks downward with the destination's end on a
    // 32-byte boundary.
    const u8* se = s + n;
    u8* de = d + n;
    if (n >= 128) {
      const size_t k = Addr(de) & 31;
      BackwardPieces<16>(se, de, k);
      se -= k;
      de -= k;
      n -= k;
      auto block = [&] {
        se -= 64;
        de -= 64;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(se));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(se + 32));
        _mm256_store_si256(reinterpret_cast<__m256i*>(de), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(de + 32), b);
        n -= 64;
      };
      while (n >= 128) {
        block();
        block();
      }
      if (n >= 64) block();
    }
    BackwardPieces<64>(se, de, n);
  }
#endif
}

// ------------------------------------------------------ the streaming copy

#if TZ_STREAMING_COPY_BUILD
// The copy's own probe, run on every streaming test; it remembers nothing.
// It reads the descriptors of the caches of 512 KB or more, through the
// library's one leaf-2 table and vendor check.
uint32_t StreamingCacheSize() {
  if (!IsGenuineIntel()) return 0;
  uint32_t cores = 1;
  // The baseline takes one core's share of the cache.
  if constexpr (kBuild == tz::Build::Base) cores = CoresPerPackage();
  const int32_t size = QueryCacheSizeLeaf2From(CacheLeaf2SizeTable, kStreamingSmallestCache);
  return size < 0 ? 0 : static_cast<uint32_t>(size) / cores;
}

namespace {

// The last 8, 4 and 0-3 bytes of a tail below 16: the single bytes from the
// last to the first.
void LastPieces(const u8* s, u8* d, size_t n) {
  if (n & 8) {
    Piece<8>(s, d);
    s += 8;
    d += 8;
  }
  if (n & 4) {
    Piece<4>(s, d);
    s += 4;
    d += 4;
  }
  for (size_t k = n & 3; k; --k) d[k - 1] = s[k - 1];
}

// Fewer than 64 (BuildSse41) or 16 bytes (the others) at the end of a copy.
void CopyTail(const u8* s, u8* d, size_t n) {
  if constexpr (kBuild == tz::Build::Base) {
    // Below 8 bytes, from the last byte to the first; otherwise 8-byte units
    // on the destination's 8-byte grid, walking down from the end.
    if (n < 8) {
      while (n) {
        --n;
        d[n] = s[n];
      }
      return;
    }
    Piece<8>(s + n - 8, d + n - 8);
    ptrdiff_t off = static_cast<ptrdiff_t>(n - (Addr(d + n) & 7)) - 8;
    ptrdiff_t last = off;
    for (; off >= 0; off -= 8) {
      Piece<8>(s + off, d + off);
      last = off;
    }
    if (last != 0) Piece<8>(s, d);
  } else {
    if (n & 32) {
      Piece<32>(s, d);
      s += 32;
      d += 32;
    }
    if (n & 16) {
      Piece<16>(s, d);
      s += 16;
      d += 16;
    }
    LastPieces(s, d, n);
  }
}

// Non-temporal copy of a large run: each 256 KB block of the source is read
// once ahead (one byte per stride) so the copy itself finds it in the cache.
void StreamRun(const u8* s, u8* d, size_t n) {
  constexpr size_t kBlock = 0x40000;
  constexpr ptrdiff_t kStride = kBuild == tz::Build::Sse41 ? 64 : 128;
  for (; n >= kBlock; s += kBlock, d += kBlock, n -= kBlock) {
    for (size_t off = 0; off < kBlock; off += kStride)
      (void)*static_cast<const volatile u8*>(s + off);
    for (size_t off = 0; off < kBlock; off += 16) StoreNT(d + off, LoadU(s + off));
  }
  if (n == 0) {
    _mm_sfence();
    return;
  }
  for (ptrdiff_t off = static_cast<ptrdiff_t>(n) - kStride; off >= 0; off -= kStride)
    (void)*static_cast<const volatile u8*>(s + off);
  const size_t whole = n & ~size_t{15};
  for (size_t off = 0; off < whole; off += 16) StoreNT(d + off, LoadU(s + off));
  _mm_sfence();
  CopyTail(s + whole, d + whole, n - whole);
}

// The cached loops of the baseline and SSE4.1 copies (destination aligned).
void AlignedLoop(const u8* s, u8* d, size_t n) {
  if constexpr (kBuild == tz::Build::Sse41) {
    // The direction follows the two page offsets, so that the loads do not
    // keep hitting the lines the stores just wrote.
    const ptrdiff_t diff =
        static_cast<ptrdiff_t>(Addr(s) & 4095) - static_cast<ptrdiff_t>(Addr(d) & 4095);
    if ((diff > 0 && diff <= 160) || diff < -3936) {
      for (; n >= 64; s += 64, d += 64, n -= 64) Step64<true>(s, d);
      ForwardPieces<32>(s, d, n);
      return;
    }
    BackwardPieces<32>(s + n, d + n, n & 63);
    for (n &= ~size_t{63}; n; n -= 64) Step64<true>(s + n - 64, d + n - 64);
    return;
  }
  for (; n >= 64; s += 64, d += 64, n -= 64) Step64<true>(s, d);
  for (; n >= 16; s += 16, d += 16, n -= 16) StoreA(d, LoadA(s));
  CopyTail(s, d, n);
}

void UnalignedLoop(const u8* s, u8* d, size_t n) {
  for (; n >= 64; s += 64, d += 64, n -= 64) {
    const __m128i a = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i b = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s + 16));
    const __m128i c = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s + 32));
    const __m128i e = _mm_lddqu_si128(reinterpret_cast<const __m128i*>(s + 48));
    StoreA(d, a);
    StoreA(d + 16, b);
    StoreA(d + 32, c);
    StoreA(d + 48, e);
  }
  CopyTail(s, d, n);
}

// BuildSsse3: pieces of 64, 32 and 16 bytes, then the last 8, 4, 0-3.
void Ssse3Rest(const u8* s, u8* d, size_t n) {
  if (n & 64) {
    Step64<false>(s, d);
    s += 64;
    d += 64;
  }
  if (n & 32) {
    Step32<false>(s, d);
    s += 32;
    d += 32;
  }
  if (n & 16) {
    StoreA(d, LoadU(s));
    s += 16;
    d += 16;
  }
  LastPieces(s, d, n);
}

}  // namespace

void* BlockCopyStreaming(const void* src, void* dst, size_t n) {
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  if constexpr (kBuild == tz::Build::Ssse3) {
    if (n < 16) {
      Ssse3Rest(s, d, n);
      return dst;
    }
    const size_t k = (16 - (Addr(d) & 15)) & 15;
    ForwardPieces<8>(s, d, k);
    s += k;
    d += k;
    n -= k;
    if (n > 0x20000) {
      const uint32_t size = StreamingCacheSize();
      if (size != 0 && n > (size >> 1)) {
        for (; n >= 16; s += 16, d += 16, n -= 16) StoreNT(d, LoadU(s));
        _mm_sfence();
        Ssse3Rest(s, d, n);
        return dst;
      }
    }
    if (n >= 128) {
      const bool srcAligned = (Addr(s) & 15) == 0;
      for (; n >= 128; s += 128, d += 128, n -= 128) {
        if (srcAligned) {
          Step64<true>(s, d);
          Step64<true>(s + 64, d + 64);
        } else {
          Step64<false>(s, d);
          Step64<false>(s + 64, d + 64);
        }
      }
    }
    Ssse3Rest(s, d, n);
    return dst;
  } else {
    constexpr size_t kStreamFrom = kBuild == tz::Build::Sse41 ? 0x100000 : 0x80000;
    if (n < 64) {
      CopyTail(s, d, n);
      return dst;
    }
    if (Addr(d) & 15) {
      const size_t k = 16 - (Addr(d) & 15);
      StoreU(d, LoadU(s));
      s += k;
      d += k;
      n -= k;
      if (n < 64) {
        CopyTail(s, d, n);
        return dst;
      }
      // Equally misaligned pointers take the aligned loop at once.
      if ((Addr(s) & 15) == 0) {
        AlignedLoop(s, d, n);
        return dst;
      }
    }
    if (n >= kStreamFrom) {
      const uint32_t size = StreamingCacheSize();
      if (size != 0 && n >= (size >> 1)) {
        StreamRun(s, d, n);
        return dst;
      }
    }
    if ((Addr(s) & 15) == 0)
      AlignedLoop(s, d, n);
    else
      UnalignedLoop(s, d, n);
    return dst;
  }
}
#endif

#if TZ_BUILD_IS(Base)
void* BlockCopyPlain(const void* src, void* dst, int32_t n) {
  if (n < 1) return dst;
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  const size_t count = static_cast<size_t>(n);
  const size_t h = (0 - Addr(d)) & 15;
  if (count < 16 || count < h + 16) {
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
    return dst;
  }
  for (size_t i = 0; i < h; ++i) d[i] = s[i];
  const size_t e = count - ((count - h) & 15);
  if ((Addr(s + h) & 15) == 0) {
    for (size_t i = h; i < e; i += 16) StoreA(d + i, LoadA(s + i));
  } else {
    for (size_t i = h; i < e; i += 16) StoreA(d + i, LoadU(s + i));
  }
  for (size_t i = e; i < count; ++i) d[i] = s[i];
  return dst;
}
#endif

// ------------------------------------------------------ the checked routines

PrimStatus CheckedMove16(const void* src, void* dst, int32_t n) {
  if (!src || !dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  BlockMove(src, dst, static_cast<size_t>(n) * 2);
  return StatusOk;
}

PrimStatus CheckedMove32(const void* src, void* dst, int32_t n) {
  if (!src || !dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  BlockMove(src, dst, static_cast<size_t>(n) * 4);
  return StatusOk;
}

PrimStatus CheckedCopyBytes(const void* src, void* dst, int32_t n) {
  if (!src || !dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  const size_t bytes = static_cast<size_t>(n);
#if TZ_VECTOR_COPY_BUILD
  if (bytes >= 32768)
    BlockCopyLarge(src, dst, bytes);
  else
    BlockCopyVector(src, dst, bytes);
#else
  BlockCopyStreaming(src, dst, bytes);
#endif
  return StatusOk;
}

PrimStatus CheckedCopy32(const void* src, void* dst, int32_t n) {
  if (!src || !dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  const Copy32ChunkPlan plan = PlanCopy32Chunks(n);
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  auto piece = [](const u8* from, u8* to, int32_t elements) {
#if TZ_VECTOR_COPY_BUILD
    CheckedCopyBytes(from, to, elements * 4);
#else
    BlockCopyStreaming(from, to, static_cast<size_t>(elements) * 4);
#endif
  };
  for (int32_t k = 0; k < plan.chunks; ++k) {
    piece(s, d, kCopy32ChunkElements);
    s += static_cast<size_t>(kCopy32ChunkElements) * 4;
    d += static_cast<size_t>(kCopy32ChunkElements) * 4;
  }
  piece(s, d, plan.lastElements);
  return StatusOk;
}

#if TZ_BUILD_IS(Base)
// The byte count goes through the same chunks as CheckedCopy32, so a count
// whose byte size exceeds 32 bits is copied whole rather than truncated.
PrimStatus CheckedCopy32Plain(const void* src, void* dst, int32_t n) {
  if (!src || !dst) return StatusNullPointer;
  if (n < 1) return StatusBadSize;
  const Copy32ChunkPlan plan = PlanCopy32Chunks(n);
  const u8* s = static_cast<const u8*>(src);
  u8* d = static_cast<u8*>(dst);
  for (int32_t k = 0; k < plan.chunks; ++k) {
    BlockCopyPlain(s, d, kCopy32ChunkElements * 4);
    s += static_cast<size_t>(kCopy32ChunkElements) * 4;
    d += static_cast<size_t>(kCopy32ChunkElements) * 4;
  }
  BlockCopyPlain(s, d, plan.lastElements * 4);
  return StatusOk;
}
#endif

}  // namespace TZ_BUILD_NS
