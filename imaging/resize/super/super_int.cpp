// Area averaging by whole ratios, one plane of any sample type: every
// destination pixel is the sum of an xInt x yInt block of the footprint
// times norm.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/super/super.h"
#include "resize/super/super_int.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

// An exact halving of 8-bit samples (2 x 2 blocks, norm exactly 1/4, no edge
// replicas): sum * 0.25 + 0.5 is exact in double, so its truncation is
// (sum + 2) >> 2, and the two source rows go straight to the output.
template <int W>
inline void HalveBlock(const uint8_t* a, const uint8_t* b, uint8_t* out) {
  using X = vec::I<W>;
  const auto low = X::Set1I16(0x00FF), two = X::Set1I16(2);
  typename X::V q[2];
  for (int h = 0; h < 2; ++h) {
    // Each 16-bit lane: its even byte plus its odd byte, of both rows.
    const auto va = X::Load(a + h * W), vb = X::Load(b + h * W);
    const auto pairs = X::Add16(X::Add16(X::And(va, low), X::Srli16(va, 8)),
                                X::Add16(X::And(vb, low), X::Srli16(vb, 8)));
    q[h] = X::Srli16(X::Add16(pairs, two), 2);
  }
  X::Store(out, X::PackUs16Ordered(q[0], q[1]));
}

void HalveU8(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep, int32_t dstWidth,
             int32_t dstHeight) {
  const int64_t n = 2 * static_cast<int64_t>(dstWidth);
  for (int32_t y = 0; y < dstHeight; ++y) {
    const uint8_t* a = RowAt(src, 2 * static_cast<int64_t>(y), srcStep);
    const uint8_t* b = RowAt(a, 1, srcStep);
    uint8_t* out = RowAt(dst, y, dstStep);
    // 32 source bytes of each row a 16-byte step, 64 a 32-byte one.
    int64_t i = vec::Ladder<kIntVectorBytes, 32>(int64_t{0}, n, [&](auto width, int64_t at) {
      HalveBlock<decltype(width)::value>(a + at, b + at, out + at / 2);
    });
    for (; i < n; i += 2)
      out[i / 2] = static_cast<uint8_t>((a[i] + a[i + 1] + b[i] + b[i + 1] + 2) >> 2);
  }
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
