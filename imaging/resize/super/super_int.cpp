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

// Column sums fit 32 bits while a column of yInt samples cannot pass them;
// taller blocks sum their columns in 64 bits, with half the places.
template <class T, class Acc32>
void SuperInt(const T* src, T* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
              int32_t dstWidth, int32_t dstHeight, int32_t topRepl, int32_t bottomRepl,
              int32_t leftRepl, int32_t rightRepl, double xRatio, double yRatio, double norm,
              void* work, int32_t workPlaces) {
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
    // The largest magnitude one sample adds, and what 32 bits hold of it.
    constexpr double kLargest =
        std::is_same_v<T, uint8_t> ? 255.0 : std::is_same_v<T, uint16_t> ? 65535.0 : 32768.0;
    constexpr double kBound = std::is_signed_v<Acc32> ? 2147483648.0 : 4294967295.0;
    if (static_cast<double>(yInt) * kLargest <= kBound) {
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

#define TZ_SUPER_INT_MEMBER(Tn, T, Sum)                                                          \
  void ResizeSuperInt_##Tn##_1ch(const T* src, T* dst, int32_t srcStep, int32_t dstStep,         \
                                 int32_t srcCols, int32_t dstWidth, int32_t dstHeight,           \
                                 int32_t topRepl, int32_t bottomRepl, int32_t leftRepl,          \
                                 int32_t rightRepl, double xRatio, double yRatio, double norm,   \
                                 void* work, int32_t workPlaces) {                               \
    SuperInt<T, Sum>(src, dst, srcStep, dstStep, srcCols, dstWidth, dstHeight, topRepl,          \
                     bottomRepl, leftRepl, rightRepl, xRatio, yRatio, norm, work, workPlaces);   \
  }                                                                                              \
  void ResizeSuperColumnSum_##Tn##_1ch(const T* src, int32_t srcStep, uint32_t count,            \
                                       uint64_t rows, Sum* out) {                                \
    ColumnSum<T, Sum>(src, srcStep, count, rows, out);                                           \
  }
TZ_SUPER_ONE_PLANE_TYPES(TZ_SUPER_INT_MEMBER)
#undef TZ_SUPER_INT_MEMBER

}  // namespace TZ_BUILD_NS
