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
PrimStatus XorInPlace_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pSrcDst,
                         int32_t srcDstStep, ImageSize roiSize) {
  return CheckedXor_U8(pSrc, srcStep, pSrcDst, srcDstStep, pSrcDst, srcDstStep, roiSize);
}

void Xor_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
            uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<XorOp, Layout::One>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}
void And_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                   uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<AndOp, Layout::ThreeOfFour>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}
void Or_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                  uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<OrOp, Layout::ThreeOfFour>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}
void Xor_U8_3of4ch(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
                   uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<XorOp, Layout::ThreeOfFour>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}

void AndConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<AndOp, Layout::One>(&value, pSrc, srcStep, pDst, dstStep, width, height);
}
void OrConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height) {
  RunConst<OrOp, Layout::One>(&value, pSrc, srcStep, pDst, dstStep, width, height);
}
void AndConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<AndOp, Layout::Three>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void OrConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height) {
  RunConst<OrOp, Layout::Three>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void XorConst_U8_3ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<XorOp, Layout::Three>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
// The four constant bytes apply in address order: the lowest to byte 0.
void AndConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<AndOp, Layout::Four>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void OrConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                    int32_t dstStep, int32_t width, int32_t height) {
  RunConst<OrOp, Layout::Four>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void XorConst_U8_4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<XorOp, Layout::Four>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void AndConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                        int32_t dstStep, int32_t width, int32_t height) {
  RunConst<AndOp, Layout::ThreeOfFour>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void OrConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                       int32_t dstStep, int32_t width, int32_t height) {
  RunConst<OrOp, Layout::ThreeOfFour>(value, pSrc, srcStep, pDst, dstStep, width, height);
}
void XorConst_U8_3of4ch(const uint8_t* value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                        int32_t dstStep, int32_t width, int32_t height) {
  RunConst<XorOp, Layout::ThreeOfFour>(value, pSrc, srcStep, pDst, dstStep, width, height);
}

// Members the AVX2 build does not carry.
#if TZ_BITWISE_FULL_BUILD
void And_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
            uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<AndOp, Layout::One>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}
void Or_U8(const uint8_t* pSrc1, int32_t step1, const uint8_t* pSrc2, int32_t step2,
           uint8_t* pDst, int32_t dstStep, int32_t width, int32_t height) {
  RunCombine<OrOp, Layout::One>(pSrc1, step1, pSrc2, step2, pDst, dstStep, width, height);
}
void XorConst_U8_1ch(uint8_t value, const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                     int32_t dstStep, int32_t width, int32_t height) {
  RunConst<XorOp, Layout::One>(&value, pSrc, srcStep, pDst, dstStep, width, height);
}
#endif

}  // namespace TZ_BUILD_NS
