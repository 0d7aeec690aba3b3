// Grey-scale erosion of 8-bit one-channel images under a byte mask.
//
// The mask is expanded to one 16-byte entry per element (0x00 where set,
// 0xFF where not), so the general inner step is one OR and one minimum for
// up to 16 outputs at once: an element left out ORs its source byte up to
// 255, which never lowers a minimum. Masks of up to 64 elements skip the
// elements left out altogether (see ListSetElements).
#include "pointops/erode.h"

#include <immintrin.h>

#include <cstring>

#include "frame/checked_copy.h"
#include "frame/entries.h"
#include "frame/memory.h"
#include "frame/target.h"
#include "pointops/reduce.h"

namespace TZ_BUILD_NS {
namespace {

// The row kernel and its helpers; BuildAvx2 runs BuildAvx's (pointops/erode.h).
#if TZ_ERODE_ROW_BUILD

inline __m128i LoadA(const uint8_t* p) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i LoadU(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// n source bytes as the low lanes of a 64-bit window.
template <int kN>
inline uint64_t LoadWindow(const uint8_t* p) {
  uint64_t w = 0;
  std::memcpy(&w, p, kN);
  return w;
}

template <int kN>
inline void StoreLanes(uint8_t* p, __m128i v) {
  const uint64_t bits = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
  std::memcpy(p, &bits, kN);
}

// A block of kN (8, 4 or 2) outputs. The window for mask column i + 1 is the
// one for column i moved down a byte with the next source byte on top, so a
// block reads in each source row exactly bytes 0 to kN - 1 + maskWidth - 1.
template <int kN>
inline void NarrowBlock(const uint8_t* src, ptrdiff_t step, uint8_t* dst, const uint8_t* entry,
                        int32_t maskWidth, int32_t maskHeight) {
  __m128i lanes = _mm_set1_epi8(-1);
  for (int32_t j = 0; j < maskHeight; ++j, src += step) {
    uint64_t window = LoadWindow<kN>(src);
    for (int32_t i = 0;; ++i, entry += 16) {
      const __m128i v = _mm_or_si128(_mm_cvtsi64_si128(static_cast<int64_t>(window)), LoadA(entry));
      lanes = _mm_min_epu8(lanes, v);
      if (i + 1 == maskWidth) {
        entry += 16;
        break;
      }
      window = (window >> 8) | (static_cast<uint64_t>(src[i + kN]) << (8 * (kN - 1)));
    }
  }
  StoreLanes<kN>(dst, lanes);
}

// One output: mask columns outer, rows inner.
inline void SingleOutput(const uint8_t* src, ptrdiff_t step, uint8_t* dst, const uint8_t* expanded,
                         int32_t maskWidth, int32_t maskHeight) {
  uint8_t m = 255;
  for (int32_t i = 0; i < maskWidth; ++i)
    for (int32_t j = 0; j < maskHeight; ++j) {
      const uint8_t v =
          src[j * step + i] | expanded[(static_cast<ptrdiff_t>(j) * maskWidth + i) * 16];
      m = v < m ? v : m;
    }
  *dst = m;
}

// count outputs as blocks of 8, then at most one block of 4, of 2 and a single.
inline void NarrowRun(const uint8_t* src, ptrdiff_t step, uint8_t* dst, int32_t count,
                      const uint8_t* expanded, int32_t maskWidth, int32_t maskHeight) {
  for (; count >= 8; count -= 8, src += 8, dst += 8)
    NarrowBlock<8>(src, step, dst, expanded, maskWidth, maskHeight);
  if (count >= 4) {
    NarrowBlock<4>(src, step, dst, expanded, maskWidth, maskHeight);
    src += 4, dst += 4, count -= 4;
  }
  if (count >= 2) {
    NarrowBlock<2>(src, step, dst, expanded, maskWidth, maskHeight);
    src += 2, dst += 2, count -= 2;
  }
  if (count == 1) SingleOutput(src, step, dst, expanded, maskWidth, maskHeight);
}

// The window for column kI of a group: cur moved down kI bytes with the low
// kI bytes of next on top.
template <int kI>
inline __m128i Window(__m128i cur, __m128i next) {
  if constexpr (kI == 0) {
    return cur;
  } else if constexpr (!kHasAlignr) {
    // No byte-align instruction before SSSE3: two shifts and an OR.
    return _mm_or_si128(_mm_srli_si128(cur, kI), _mm_slli_si128(next, 16 - kI));
  } else {
    return _mm_alignr_epi8(next, cur, kI);
  }
}

template <int kI>
[[gnu::always_inline]] inline void Column(__m128i& lanes, __m128i cur, __m128i next,
                                          const uint8_t* group) {
  lanes = _mm_min_epu8(lanes, _mm_or_si128(Window<kI>(cur, next), LoadA(group + 16 * kI)));
}

// The first `columns` (1 to 16) columns of a group of sixteen.
[[gnu::always_inline]] inline void Group(__m128i& lanes, __m128i cur, __m128i next,
                                         const uint8_t* group, int32_t columns) {
  switch (columns) {
    case 16:
      Column<15>(lanes, cur, next, group);
      [[fallthrough]];
    case 15:
      Column<14>(lanes, cur, next, group);
      [[fallthrough]];
    case 14:
      Column<13>(lanes, cur, next, group);
      [[fallthrough]];
    case 13:
      Column<12>(lanes, cur, next, group);
      [[fallthrough]];
    case 12:
      Column<11>(lanes, cur, next, group);
      [[fallthrough]];
    case 11:
      Column<10>(lanes, cur, next, group);
      [[fallthrough]];
    case 10:
      Column<9>(lanes, cur, next, group);
      [[fallthrough]];
    case 9:
      Column<8>(lanes, cur, next, group);
      [[fallthrough]];
    case 8:
      Column<7>(lanes, cur, next, group);
      [[fallthrough]];
    case 7:
      Column<6>(lanes, cur, next, group);
      [[fallthrough]];
    case 6:
      Column<5>(lanes, cur, next, group);
      [[fallthrough]];
    case 5:
      Column<4>(lanes, cur, next, group);
      [[fallthrough]];
    case 4:
      Column<3>(lanes, cur, next, group);
      [[fallthrough]];
    case 3:
      Column<2>(lanes, cur, next, group);
      [[fallthrough]];
    case 2:
      Column<1>(lanes, cur, next, group);
      [[fallthrough]];
    default:
      Column<0>(lanes, cur, next, group);
  }
}

// Blocks of 16 outputs to an aligned destination, the general form. Each
// mask row loads cur and next (32 bytes) whatever the mask width, and one
// more vector per further group of sixteen columns; as the tail keeps at
// least 16 outputs, none of these loads passes the last byte the tail reads.
template <bool kAlignedSource>
void Body(const uint8_t* src, ptrdiff_t step, uint8_t* dst, int32_t blocks, const uint8_t* expanded,
          int32_t maskWidth, int32_t maskHeight) {
  const ptrdiff_t rowEntries = static_cast<ptrdiff_t>(maskWidth) * 16;
  for (int32_t b = 0; b < blocks; ++b, src += 16, dst += 16) {
    __m128i lanes = _mm_set1_epi8(-1);
    const uint8_t* row = src;
    const uint8_t* entries = expanded;
    for (int32_t j = 0; j < maskHeight; ++j, row += step, entries += rowEntries) {
      const uint8_t* q = row + 32;
      __m128i cur = kAlignedSource ? LoadA(row) : LoadU(row);
      __m128i next = kAlignedSource ? LoadA(row + 16) : LoadU(row + 16);
      const uint8_t* group = entries;
      for (int32_t left = maskWidth;;) {
        Group(lanes, cur, next, group, left < 16 ? left : 16);
        left -= 16;
        if (left <= 0) break;
        group += 16 * 16;
        cur = next;
        next = kAlignedSource ? LoadA(q) : LoadU(q);
        q += 16;
      }
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(dst), lanes);
  }
}

// Masks of up to 64 elements (the boundary pipeline's cross above all) take
// a faster road: an element whose entry is 0xFF can never lower a minimum
// and one whose entry is 0x00 leaves its byte as it is, so only the set
// elements are visited, each window one unaligned load at its offset. The
// windows lie inside the bytes the general blocks read; the results are the
// same.
constexpr int32_t kMaxListedElements = 64;

// Offsets (row j times the step plus column i) of the set elements (entries
// of sixteen 0x00 bytes); -1 when the mask is too large for the list.
int32_t ListSetElements(const uint8_t* expanded, int32_t maskWidth, int32_t maskHeight,
                        ptrdiff_t step, ptrdiff_t* offsets) {
  if (static_cast<int64_t>(maskWidth) * maskHeight > kMaxListedElements) return -1;
  int32_t count = 0;
  for (int32_t j = 0; j < maskHeight; ++j)
    for (int32_t i = 0; i < maskWidth; ++i, expanded += 16)
      if (*expanded == 0) offsets[count++] = j * step + i;
  return count;
}

// Four blocks at a time share one pass over the element list; kCount is the
// number of listed elements when it is small enough to unroll, else 0.
template <int kCount>
void ListedBody(const uint8_t* src, uint8_t* dst, int32_t blocks, const ptrdiff_t* offsets,
                int32_t count) {
  if constexpr (kCount != 0) count = kCount;
  for (; blocks >= 4; blocks -= 4, src += 64, dst += 64) {
    __m128i a = _mm_set1_epi8(-1), b = a, c = a, d = a;
#pragma GCC unroll 16
    for (int32_t k = 0; k < count; ++k) {
      const uint8_t* p = src + offsets[k];
      a = _mm_min_epu8(a, LoadU(p));
      b = _mm_min_epu8(b, LoadU(p + 16));
      c = _mm_min_epu8(c, LoadU(p + 32));
      d = _mm_min_epu8(d, LoadU(p + 48));
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(dst), a);
    _mm_store_si128(reinterpret_cast<__m128i*>(dst + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i*>(dst + 32), c);
    _mm_store_si128(reinterpret_cast<__m128i*>(dst + 48), d);
  }
  for (; blocks > 0; --blocks, src += 16, dst += 16) {
    __m128i a = _mm_set1_epi8(-1);
    for (int32_t k = 0; k < count; ++k) a = _mm_min_epu8(a, LoadU(src + offsets[k]));
    _mm_store_si128(reinterpret_cast<__m128i*>(dst), a);
  }
}

void ListedBodyForCount(const uint8_t* src, uint8_t* dst, int32_t blocks, const ptrdiff_t* offsets,
                        int32_t count) {
  // The cross (5 elements) and the 3x3 square (9) unrolled; any other count looped.
  switch (count) {
    case 5:
      return ListedBody<5>(src, dst, blocks, offsets, count);
    case 9:
      return ListedBody<9>(src, dst, blocks, offsets, count);
    default:
      return ListedBody<0>(src, dst, blocks, offsets, count);
  }
}

// The narrow blocks over the listed elements: 8-, 4- and 2-byte windows and
// single bytes, each inside the bytes its general block reads.
template <int kN>
inline __m128i LoadNarrow(const uint8_t* p) {
  if constexpr (kN == 8) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  } else if constexpr (kN == 4) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
  } else {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return _mm_cvtsi32_si128(v);
  }
}

template <int kN>
inline uint8_t* ListedNarrowBlock(const uint8_t* src, uint8_t* dst, const ptrdiff_t* offsets,
                                  int32_t count) {
  __m128i a = _mm_set1_epi8(-1);
  for (int32_t k = 0; k < count; ++k) a = _mm_min_epu8(a, LoadNarrow<kN>(src + offsets[k]));
  StoreLanes<kN>(dst, a);
  return dst + kN;
}

inline void ListedNarrowRun(const uint8_t* src, uint8_t* dst, int32_t outputs,
                            const ptrdiff_t* offsets, int32_t count) {
  for (; outputs >= 8; outputs -= 8, src += 8) dst = ListedNarrowBlock<8>(src, dst, offsets, count);
  if (outputs >= 4) {
    dst = ListedNarrowBlock<4>(src, dst, offsets, count);
    src += 4, outputs -= 4;
  }
  if (outputs >= 2) {
    dst = ListedNarrowBlock<2>(src, dst, offsets, count);
    src += 2, outputs -= 2;
  }
  if (outputs == 1) {
    uint8_t m = 255;
    for (int32_t k = 0; k < count; ++k) m = src[offsets[k]] < m ? src[offsets[k]] : m;
    *dst = m;
  }
}

#endif  // TZ_ERODE_ROW_BUILD

constexpr int64_t kStackMaskBytes = 512;
constexpr int64_t kLargestBlock = (int64_t{1} << 31) - 1;

// The expanded mask: in the calling routine's own frame up to 512 bytes
// (32 elements), else from the work allocator; released on every return.
class ExpandedErodeMask {
 public:
  ExpandedErodeMask() = default;
  ExpandedErodeMask(const ExpandedErodeMask&) = delete;
  ExpandedErodeMask& operator=(const ExpandedErodeMask&) = delete;
  ~ExpandedErodeMask() {
    if (heap_) WorkFree(heap_);
  }

  // False when the block is not obtained (or would be 2^31 bytes or more).
  bool Build(const uint8_t* mask, int32_t maskWidth, int32_t maskHeight) {
    const int64_t elements = static_cast<int64_t>(maskWidth) * maskHeight;
    if (elements > kLargestBlock / 16) return false;
    if (elements * 16 <= kStackMaskBytes) {
      data_ = area_;
    } else {
      heap_ = static_cast<uint8_t*>(WorkAllocQwords(static_cast<int32_t>(elements * 2)));
      if (!heap_) return false;
      data_ = heap_;
    }
    for (int64_t k = 0; k < elements; ++k)
      _mm_store_si128(reinterpret_cast<__m128i*>(data_ + 16 * k), _mm_set1_epi8(mask[k] ? 0 : -1));
    return true;
  }
  const uint8_t* data() const { return data_; }

 private:
  alignas(16) uint8_t area_[kStackMaskBytes];
  uint8_t* data_ = nullptr;
  uint8_t* heap_ = nullptr;
};

// Checks 4 to 6 of both drivers: mask size, an all-zero mask, the anchor.
PrimStatus CheckMask(const uint8_t* pMask, ImageSize maskSize, ImagePoint anchor) {
  if (maskSize.width < 1 || maskSize.height < 1) return StatusBadMaskSize;
  uint8_t largest = 0;
  CheckedMax_U8_1ch(pMask, maskSize.width, maskSize, &largest);
  if (largest == 0) return StatusZeroMask;
  if (anchor.x < 0 || anchor.x >= maskSize.width || anchor.y < 0 || anchor.y >= maskSize.height)
    return StatusBadAnchor;
  return StatusOk;
}

}  // namespace

#if TZ_ERODE_ROW_BUILD
void ErodeRow_U8(const uint8_t* srcRow, int32_t srcStep, uint8_t* dstRow, int32_t width,
                 const uint8_t* expandedMask, int32_t maskWidth, int32_t maskHeight) {
  const ptrdiff_t step = srcStep;
  ptrdiff_t offsets[kMaxListedElements];
  const int32_t listed = ListSetElements(expandedMask, maskWidth, maskHeight, step, offsets);
  auto narrow = [&](const uint8_t* s, uint8_t* d, int32_t outputs) {
    if (listed >= 0)
      ListedNarrowRun(s, d, outputs, offsets, listed);
    else
      NarrowRun(s, step, d, outputs, expandedMask, maskWidth, maskHeight);
  };
  if (width < 47) {
    narrow(srcRow, dstRow, width);
    return;
  }
  // 47 = the largest head (15) + 32: the body has at least one block and
  // leaves at least 16 outputs to the tail.
  const int32_t head = static_cast<int32_t>((16 - (reinterpret_cast<uintptr_t>(dstRow) & 15)) & 15);
  narrow(srcRow, dstRow, head);
  const uint8_t* src = srcRow + head;
  uint8_t* dst = dstRow + head;
  const int32_t left = width - head;
  const int32_t blocks = (left - 16) / 16;
  if (listed >= 0)
    ListedBodyForCount(src, dst, blocks, offsets, listed);
  else if ((reinterpret_cast<uintptr_t>(src) & 15) == 0 && (srcStep & 15) == 0)
    Body<true>(src, step, dst, blocks, expandedMask, maskWidth, maskHeight);
  else
    Body<false>(src, step, dst, blocks, expandedMask, maskWidth, maskHeight);
  narrow(src + 16 * blocks, dst + 16 * blocks, left - 16 * blocks);
}
#endif

PrimStatus Erode_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                    ImageSize roiSize, const uint8_t* pMask, ImageSize maskSize,
                    ImagePoint anchor) {
  // One image is decided before any check: the in-place driver checks itself.
  if (pSrc == pDst && srcStep == dstStep)
    return ErodeInPlace_U8(pDst, srcStep, roiSize, pMask, maskSize, anchor);
  if (!pSrc || !pDst || !pMask) return StatusNullPointer;
  if (srcStep < 1 || dstStep < 1) return StatusBadStep;
  if (roiSize.width < 1 || roiSize.height < 1) return StatusBadSize;
  if (const PrimStatus st = CheckMask(pMask, maskSize, anchor); st != StatusOk) return st;
  if (int64_t{srcStep} < int64_t{roiSize.width} + maskSize.width - 1) return StatusStepTooSmall;
  if (dstStep < roiSize.width) return StatusStepTooSmall;

  ExpandedErodeMask expanded;
  if (!expanded.Build(pMask, maskSize.width, maskSize.height)) return StatusNoMemory;
  const uint8_t* src = pSrc - static_cast<ptrdiff_t>(anchor.y) * srcStep - anchor.x;
  for (int32_t y = 0; y < roiSize.height; ++y)
    ErodeRow_U8(src + static_cast<ptrdiff_t>(y) * srcStep, srcStep,
                pDst + static_cast<ptrdiff_t>(y) * dstStep, roiSize.width, expanded.data(),
                maskSize.width, maskSize.height);
  return StatusOk;
}

PrimStatus ErodeInPlace_U8(uint8_t* pSrcDst, int32_t step, ImageSize roiSize, const uint8_t* pMask,
                           ImageSize maskSize, ImagePoint anchor) {
  if (!pSrcDst || !pMask) return StatusNullPointer;
  if (step < 1) return StatusBadStep;
  if (roiSize.width < 1 || roiSize.height < 1) return StatusBadSize;
  if (const PrimStatus st = CheckMask(pMask, maskSize, anchor); st != StatusOk) return st;
  // The one step serves source and destination, so this covers both.
  if (int64_t{roiSize.width} + maskSize.width - 1 > step) return StatusStepTooSmall;

  // R rows of S bytes: the anchor.y rows still pending plus the one being
  // computed; S is a multiple of 16, so every slot is an aligned destination.
  const int32_t width = roiSize.width, height = roiSize.height;
  const int32_t slots = anchor.y + 1 < height ? anchor.y + 1 : height;
  const int64_t slotBytes = (int64_t{width} + 15) & ~int64_t{15};
  ExpandedErodeMask expanded;
  if (!expanded.Build(pMask, maskSize.width, maskSize.height)) return StatusNoMemory;
  if (slotBytes * slots > kLargestBlock) return StatusNoMemory;
  auto* ring = static_cast<uint8_t*>(WorkAllocBytes(static_cast<int32_t>(slotBytes * slots)));
  if (!ring) return StatusNoMemory;

  const ptrdiff_t rowStep = step;
  const uint8_t* src = pSrcDst - anchor.y * rowStep - anchor.x;
  auto slot = [&](int32_t n) { return ring + n * slotBytes; };
  auto row = [&](int32_t r) { return pSrcDst + r * rowStep; };
  for (int32_t r = 0; r < slots; ++r)
    ErodeRow_U8(src + r * rowStep, step, slot(r), width, expanded.data(), maskSize.width,
                maskSize.height);
  // Image row r - R is needed by no destination row from r on: write it back
  // just before row r takes its slot, and never earlier.
  int32_t oldest = 0;
  for (int32_t r = slots; r < height; ++r) {
    CheckedCopyBytes(slot(oldest), row(r - slots), width);
    ErodeRow_U8(src + r * rowStep, step, slot(oldest), width, expanded.data(), maskSize.width,
                maskSize.height);
    oldest = oldest + 1 == slots ? 0 : oldest + 1;
  }
  for (int32_t k = 0; k < slots; ++k) {
    CheckedCopyBytes(slot(oldest), row(height - slots + k), width);
    oldest = oldest + 1 == slots ? 0 : oldest + 1;
  }
  WorkFree(ring);
  return StatusOk;
}

}  // namespace TZ_BUILD_NS
