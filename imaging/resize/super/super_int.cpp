// Area averaging by whole ratios, one plane of any sample type: every
// destination pixel is the sum of an xInt x yInt block of the footprint
// times norm.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/super/super.h"
#include "resize/super/super_halve.h"
#include "resize/super/super_int.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

// An exact halving of 8-bit samples (2 x 2 blocks, norm exactly 1/4, no edge
// replicas): (sum + 2) >> 2 of each block, the two source rows straight to
// the output (super_halve.h). A step takes 2 W bytes of each row to W
// output bytes.
template <int W, bool kAligned>
inline typename vec::I<W>::V HalveBlock(const uint8_t* a, const uint8_t* b) {
  using X = vec::I<W>;
  auto k255 = X::Set1I16(255);
  // Kept a multiply: the compiler's shift form of it takes two more
  // instructions, and this loop is bound by its instruction count.
  __asm__("" : "+x"(k255));
  const auto two = X::Set1I16(2);
  typename X::V q[2];
  for (int h = 0; h < 2; ++h) {
    const auto va = kAligned ? X::LoadAligned(a + h * W) : X::Load(a + h * W);
    const auto vb = kAligned ? X::LoadAligned(b + h * W) : X::Load(b + h * W);
    // Each 16-bit lane holds an even byte and an odd byte of a row: the lane
    // sum of both rows is (even sum) + 256 (odd sum) modulo 2^16, so less
    // 255 times the odd sum it is the sum of the four samples (at most
    // 1020), exactly.
    const auto odd = X::Add16(X::Srli16(va, 8), X::Srli16(vb, 8));
    const auto sum = X::Sub16(X::Add16(va, vb), X::MulLo16(odd, k255));
    q[h] = X::Srli16(X::Add16(sum, two), 2);
  }
  return X::PackUs16Ordered(q[0], q[1]);
}

void HalveU8(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstWidth,
             int32_t dstHeight) {
  HalveRows<1>(
      src, dst, srcStep, dstStep, dstWidth, dstHeight,
      [](auto width, auto aligned, const uint8_t* a, const uint8_t* b) {
        return HalveBlock<decltype(width)::value, decltype(aligned)::value>(a, b);
      },
      [](const uint8_t* a, const uint8_t* b, uint8_t* out) {
        *out = static_cast<uint8_t>((a[0] + a[1] + b[0] + b[1] + 2) >> 2);
      });
}

// Column sums fit 32 bits while a column of yInt samples cannot pass them;
// taller blocks sum their columns in 64 bits, with half the places.
template <class T, class Acc32>
void SuperInt(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
              int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
              int32_t leftRepl, int32_t rightRepl, double xRatio, double yRatio, double norm,
              void* work, int32_t workPlaces) {
  // An empty rectangle or source reads nothing.
  if (dstWidth < 1 || dstHeight < 1 || srcCols < 1) return;
  const int64_t xInt = FloorCount(xRatio), yInt = FloorCount(yRatio);
  if constexpr (std::is_same_v<T, float>) {
    if (!(topRepl | bottomRepl | leftRepl | rightRepl) && xInt <= 16 && yInt <= 16 &&
        ResizeSuperRatioCodeTable[xInt] >= 0 && ResizeSuperRatioCodeTable[yInt] >= 0) {
      const int32_t entry = 4 * ResizeSuperRatioCodeTable[xInt] + ResizeSuperRatioCodeTable[yInt];
      ResizeSuperBlockAverageTable[entry](src, dst, srcStep, dstStep,
                                          dstWidth * static_cast<int32_t>(xInt), dstHeight, norm,
                                          static_cast<float*>(work), workPlaces);
      return;
    }
    SuperIntBody<T, float>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl,
                           bottomRepl, leftRepl, rightRepl, xInt, yInt, norm, work, workPlaces);
  } else {
    if constexpr (std::is_same_v<T, uint8_t>) {
      if (xInt == 2 && yInt == 2 && norm == 0.25 &&
          !(topRepl | bottomRepl | leftRepl | rightRepl)) {
        HalveU8(src, dst, srcStep, dstStep, dstWidth, dstHeight);
        return;
      }
    }
    if (ColumnSumsFit32<T, Acc32>(yInt)) {
      SuperIntBody<T, Acc32>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl,
                             bottomRepl, leftRepl, rightRepl, xInt, yInt, norm, work, workPlaces);
    } else {
      using Acc64 = std::conditional_t<std::is_signed_v<Acc32>, int64_t, uint64_t>;
      SuperIntBody<T, Acc64>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl,
                             bottomRepl, leftRepl, rightRepl, xInt, yInt, norm, work,
                             workPlaces / 2);
    }
  }
}

}  // namespace

#define TZ_SUPER_INT_MEMBER(Tn, T, Sum)                                                            \
  void ResizeSuperInt_##Tn##_1ch(                                                                  \
      const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols, int32_t dstWidth,   \
      int32_t dstHeight, int32_t topRepl, int32_t bottomRepl, int32_t leftRepl, int32_t rightRepl, \
      double xRatio, double yRatio, double norm, void* work, int32_t workPlaces) {                 \
    SuperInt<T, Sum>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl,            \
                     bottomRepl, leftRepl, rightRepl, xRatio, yRatio, norm, work, workPlaces);     \
  }                                                                                                \
  void ResizeSuperColumnSum_##Tn##_1ch(const T* src, int32_t srcStep, uint32_t count,              \
                                       uint64_t rows, Sum* out) {                                  \
    ColumnSum<T, Sum>(src, srcStep, count, rows, out);                                             \
  }
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_INT_MEMBER)
#undef TZ_SUPER_INT_MEMBER

}  // namespace TZ_BUILD_NS
