#include "resize/nearest_linear/nearest_copy.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TZ_BUILD_NS {
namespace {

// E is an unsigned integer of the sample's size: samples move as bit
// patterns, so a float NaN keeps its payload and a signed sample its sign.
// kSamples is 1, 3 or 4; the three-sample copy places pixels pixelStride
// apart and never touches a fourth sample.
template <class E, int kSamples>
void NearestCopy(const void* srcV, void* dstV, int32_t dstStep, int32_t width, int32_t height,
                 const int32_t* rowOfs, const int32_t* colOfs, int32_t pixelStride) {
  const E* src = static_cast<const E*>(srcV);
  E* dst = static_cast<E*>(dstV);
  if (width < 1 || height < 1) return;  // an empty rectangle reads no table
  const ptrdiff_t dstPixel = kSamples == 3 ? pixelStride : kSamples;
  // A row whose pixels are contiguous and whose destination rows do not
  // overlap can be taken from the row above when both copy the same source
  // row, as every enlargement has them.
  const size_t rowBytes = static_cast<size_t>(width) * dstPixel * sizeof(E);
  const bool reuse =
      dstPixel == kSamples &&
      static_cast<size_t>(dstStep < 0 ? -int64_t{dstStep} : int64_t{dstStep}) * sizeof(E) >=
          rowBytes;
  E* prev = nullptr;
  for (int32_t y = 0; y < height; ++y, dst += dstStep) {
    if (reuse && y > 0 && rowOfs[y] == rowOfs[y - 1]) {
      std::memcpy(dst, prev, rowBytes);
      prev = dst;
      continue;
    }
    prev = dst;
    const E* row = src + rowOfs[y];
    if constexpr (kSamples == 1 && sizeof(E) == 1) {
      // Eight bytes gathered into one store.
      int32_t x = 0;
      for (; x + 8 <= width; x += 8) {
        const int32_t* c = colOfs + x;
        const uint64_t v = uint64_t{row[c[0]]} | (uint64_t{row[c[1]]} << 8) |
                           (uint64_t{row[c[2]]} << 16) | (uint64_t{row[c[3]]} << 24) |
                           (uint64_t{row[c[4]]} << 32) | (uint64_t{row[c[5]]} << 40) |
                           (uint64_t{row[c[6]]} << 48) | (uint64_t{row[c[7]]} << 56);
        std::memcpy(dst + x, &v, 8);
      }
      for (; x < width; ++x) dst[x] = row[colOfs[x]];
    } else if constexpr (kSamples == 1) {
      // Two columns per step, then the odd one.
      int32_t x = 0;
      for (; x + 1 < width; x += 2) {
        const E a = row[colOfs[x]];
        const E b = row[colOfs[x + 1]];
        dst[x] = a;
        dst[x + 1] = b;
      }
      if (x < width) dst[x] = row[colOfs[x]];
    } else {
      E* out = dst;
      for (int32_t x = 0; x < width; ++x, out += dstPixel) {
        const E* p = row + colOfs[x];
        for (int k = 0; k < kSamples; ++k) out[k] = p[k];
      }
    }
  }
}

}  // namespace

#define TZ_NEAREST_COPY_DEF(name, E, n)                                                 \
  void name(const void* src, void* dst, int32_t dstStep, int32_t width, int32_t height, \
            const int32_t* rowOfs, const int32_t* colOfs, int32_t pixelStride) {        \
    NearestCopy<E, n>(src, dst, dstStep, width, height, rowOfs, colOfs, pixelStride);   \
  }

TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U8_1ch, uint8_t, 1)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U16_1ch, uint16_t, 1)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F32_1ch, uint32_t, 1)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F64_1ch, uint64_t, 1)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U8_3ch, uint8_t, 3)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U16_3ch, uint16_t, 3)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F32_3ch, uint32_t, 3)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F64_3ch, uint64_t, 3)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U8_4ch, uint8_t, 4)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_U16_4ch, uint16_t, 4)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F32_4ch, uint32_t, 4)
TZ_NEAREST_COPY_DEF(ResizeNearestCopy_F64_4ch, uint64_t, 4)

#undef TZ_NEAREST_COPY_DEF

}  // namespace TZ_BUILD_NS
