// Bitwise combination kernels, image with image and image with a constant,
// each operation and layout an instance of one description on the shared
// row walk, and the checked XOR under XorInPlace_U8.
#include "pointops/bitwise.h"

#include "frame/entries.h"
#include "pointops/pointwise_walk.h"

namespace TZ_BUILD_NS {
namespace {

using pointwise::Layout;

struct AndOp {
  static __m128i Apply(__m128i a, __m128i b) { return _mm_and_si128(a, b); }
};
struct OrOp {
  static __m128i Apply(__m128i a, __m128i b) { return _mm_or_si128(a, b); }
};
struct XorOp {
  static __m128i Apply(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
};

// Image with image: bytes, or four-byte pixels whose fourth byte the walk
// merges back from the destination.
template <class Op, Layout L>
struct Combine : pointwise::Shape<uint8_t, L> {
  static constexpr int kSources = 2;
  static constexpr int kPass = L == Layout::One ? 8 : 4;
  __m128i Apply(__m128i a, __m128i b, int) const { return Op::Apply(a, b); }
};

// Image with a constant laid out per byte of the pixel; for three channels
// one pattern per phase, since 16 bytes hold five and a third pixels.
template <class Op, Layout L>
struct CombineConst : pointwise::Shape<uint8_t, L> {
  static constexpr int kSources = 1;
  static constexpr int kPass = L == Layout::Three ? 3 : L == Layout::ThreeOfFour ? 2 : 4;
  __m128i pattern[pointwise::Shape<uint8_t, L>::kPhases];
  explicit CombineConst(const uint8_t* value) {
    for (int p = 0; p < pointwise::Shape<uint8_t, L>::kPhases; ++p)
      pattern[p] = pointwise::Pattern<uint8_t, L>(value, p);
  }
  __m128i Apply(__m128i a, __m128i, int p) const { return Op::Apply(a, pattern[p]); }
};

template <class Op, Layout L>
void RunCombine(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  pointwise::Rows(Combine<Op, L>{}, pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}

template <class Op, Layout L>
void RunConst(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
              int32_t dstStep, int32_t width, int32_t height) {
  pointwise::Rows(CombineConst<Op, L>(value), pSrc, srcStep, pDst, dstStep, width, height);
}

}  // namespace

// Steps are checked before the size, unlike the thresholds.
PrimStatus CheckedXor_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                         uint8_t* pDst, int32_t dstStep, ImageSize roiSize) {
  if (pSrc1 == nullptr || pSrc2 == nullptr || pDst == nullptr) return StatusNullPointer;
  if (step1 < 1 || step2 < 1 || dstStep < 1) return StatusBadStep;
  if (roiSize.width < 1 || roiSize.height < 1) return StatusBadSize;
  Xor_U8(pSrc1, step1, pSrc2, step2, pDst, dstStep, roiSize.width, roiSize.height);
  return StatusOk;
}

// The second image is both second source and destination.
PrimStatus XorInPlace_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst, int32_t srcDstStep,
                         ImageSize roiSize) {
  return CheckedXor_U8(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize);
}

// Each member of the family list is one instance of its description, and
// exists only in the builds the list gives it. The four constant bytes of a
// four-byte pixel apply in address order: the lowest to byte 0.
#define TZ_BITWISE_IN_All(...) __VA_ARGS__
#if TZ_BUILD_IS(Avx2)
#define TZ_BITWISE_IN_NoAvx2(...)
#else
#define TZ_BITWISE_IN_NoAvx2(...) __VA_ARGS__
#endif

#define TZ_DEFINE_BITWISE_IMAGE_(name, op, layout, builds)                                        \
  TZ_BITWISE_IN_##builds(void name TZ_BITWISE_IMAGE_PARAMS {                                      \
    RunCombine<op##Op, Layout::layout>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height); \
  })
#define TZ_DEFINE_BITWISE_BYTE_CONST_(name, op, layout, builds)                            \
  TZ_BITWISE_IN_##builds(void name TZ_BITWISE_BYTE_CONST_PARAMS {                          \
    RunConst<op##Op, Layout::layout>(&value, pSrc, srcStep, pDst, dstStep, width, height); \
  })
#define TZ_DEFINE_BITWISE_PIXEL_CONST_(name, op, layout, builds)                          \
  TZ_BITWISE_IN_##builds(void name TZ_BITWISE_PIXEL_CONST_PARAMS {                        \
    RunConst<op##Op, Layout::layout>(value, pSrc, srcStep, pDst, dstStep, width, height); \
  })
TZ_BITWISE_IMAGE_MEMBERS(TZ_DEFINE_BITWISE_IMAGE_)
TZ_BITWISE_BYTE_CONST_MEMBERS(TZ_DEFINE_BITWISE_BYTE_CONST_)
TZ_BITWISE_PIXEL_CONST_MEMBERS(TZ_DEFINE_BITWISE_PIXEL_CONST_)

}  // namespace TZ_BUILD_NS
