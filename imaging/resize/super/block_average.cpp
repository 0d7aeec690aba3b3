// Float block averages for whole ratios that are powers of two from 2 to 16
// and need no edge replication. The square blocks scale by the exact
// constant 1 / (x * y) and add in their own fixed orders, without a row
// buffer; the rectangular ones are the generic whole-ratio path with the
// block fixed.
#include <cstddef>
#include <cstdint>

#include "resize/super/super.h"
#include "resize/super/super_int.h"

namespace TZ_BUILD_NS {
namespace {

using namespace super;

// Column k of an n-row block: the rows in order from the top sample (no +0
// added first, so a block of -0 stays -0). The AVX2 build adds 8 and 16
// rows as a balanced tree: the first half's sum plus the second half's.
template <int N>
inline float ColumnOfBlock(const float* top, int32_t step, int64_t k) {
  if constexpr (kBuild == tz::Build::Avx2) {
    float v[N];
    for (int r = 0; r < N; ++r) v[r] = RowAt(top, r, step)[k];
    for (int width = 1; width < N; width *= 2)
      for (int r = 0; r < N; r += 2 * width) v[r] = v[r] + v[r + width];
    return v[0];
  } else {
    float s = top[k];
    for (int r = 1; r < N; ++r) s = s + RowAt(top, r, step)[k];
    return s;
  }
}

template <int X, int Y>
void AverageRect(const float* src, float* dst, int32_t srcStep, int32_t dstStep, int32_t srcCols,
                 int32_t dstHeight, double norm, float* work, int32_t workPlaces) {
  SuperIntBody<float, float, true>(src, dst, srcStep, dstStep, srcCols, srcCols / X, dstHeight, 0,
                                   0, 0, 0, X, Y, norm, work, workPlaces);
}

}  // namespace

void ResizeSuperBlockAverage2x2_F32_1ch(const float* src, float* dst, int32_t srcStep,
                                        int32_t dstStep, int32_t srcCols, int32_t dstHeight, double,
                                        float*, int32_t) {
  const int64_t n = srcCols / 2;
  for (int32_t y = 0; y < dstHeight; ++y) {
    const float* a = RowAt(src, 2 * static_cast<int64_t>(y), srcStep);
    const float* b = RowAt(a, 1, srcStep);
    float* out = RowAt(dst, y, dstStep);
    for (int64_t j = 0; j < n; ++j)
      out[j] = ((a[2 * j] + b[2 * j]) + (a[2 * j + 1] + b[2 * j + 1])) * 0.25f;
  }
}

void ResizeSuperBlockAverage4x4_F32_1ch(const float* src, float* dst, int32_t srcStep,
                                        int32_t dstStep, int32_t srcCols, int32_t dstHeight, double,
                                        float*, int32_t) {
  const int64_t n = srcCols / 4;
  for (int32_t y = 0; y < dstHeight; ++y) {
    const float* a = RowAt(src, 4 * static_cast<int64_t>(y), srcStep);
    const float* b = RowAt(a, 1, srcStep);
    const float* c = RowAt(a, 2, srcStep);
    const float* d = RowAt(a, 3, srcStep);
    float* out = RowAt(dst, y, dstStep);
    int64_t j = 0;
    // Outputs in pairs from 8 columns; an odd last one in its own order.
    for (; j + 2 <= n; j += 2) {
      float s[8];
      for (int k = 0; k < 8; ++k) {
        const int64_t i = 4 * j + k;
        s[k] = (a[i] + b[i]) + (c[i] + d[i]);
      }
      out[j] = ((s[0] + s[1]) + (s[2] + s[3])) * 0.0625f;
      out[j + 1] = ((s[4] + s[5]) + (s[6] + s[7])) * 0.0625f;
    }
    if (j < n) {
      float s[4];
      for (int k = 0; k < 4; ++k) {
        const int64_t i = 4 * j + k;
        s[k] = ((a[i] + b[i]) + c[i]) + d[i];
      }
      out[j] = ((s[0] + s[2]) + (s[1] + s[3])) * 0.0625f;
    }
  }
}

void ResizeSuperBlockAverage8x8_F32_1ch(const float* src, float* dst, int32_t srcStep,
                                        int32_t dstStep, int32_t srcCols, int32_t dstHeight, double,
                                        float*, int32_t) {
  const int64_t n = srcCols / 8;
  for (int32_t y = 0; y < dstHeight; ++y) {
    const float* top = RowAt(src, 8 * static_cast<int64_t>(y), srcStep);
    float* out = RowAt(dst, y, dstStep);
    for (int64_t j = 0; j < n; ++j) {
      float s[8];
      for (int k = 0; k < 8; ++k) s[k] = ColumnOfBlock<8>(top, srcStep, 8 * j + k);
      float t[4];
      for (int k = 0; k < 4; ++k) t[k] = s[k] + s[k + 4];
      out[j] = ((t[0] + t[2]) + (t[1] + t[3])) * 0.015625f;
    }
  }
}

void ResizeSuperBlockAverage16x16_F32_1ch(const float* src, float* dst, int32_t srcStep,
                                          int32_t dstStep, int32_t srcCols, int32_t dstHeight,
                                          double, float*, int32_t) {
  const int64_t n = srcCols / 16;
  for (int32_t y = 0; y < dstHeight; ++y) {
    const float* top = RowAt(src, 16 * static_cast<int64_t>(y), srcStep);
    float* out = RowAt(dst, y, dstStep);
    for (int64_t j = 0; j < n; ++j) {
      float s[16];
      for (int k = 0; k < 16; ++k) s[k] = ColumnOfBlock<16>(top, srcStep, 16 * j + k);
      float t[4];
      for (int k = 0; k < 4; ++k) t[k] = (s[k] + s[k + 4]) + (s[k + 8] + s[k + 12]);
      out[j] = ((t[0] + t[2]) + (t[1] + t[3])) * 0.00390625f;
    }
  }
}

#if TZ_SUPER_RECT_BLOCK_BUILD
#define TZ_SUPER_DEFINE_RECT_BLOCK(X, Y)                                                       \
  void TZ_SUPER_BLOCK_AVERAGE(X, Y)(const float* src, float* dst, int32_t srcStep,             \
                                    int32_t dstStep, int32_t srcCols, int32_t dstHeight,       \
                                    double norm, float* work, int32_t workPlaces) {            \
    AverageRect<X, Y>(src, dst, srcStep, dstStep, srcCols, dstHeight, norm, work, workPlaces); \
  }
TZ_SUPER_RECT_BLOCKS(TZ_SUPER_DEFINE_RECT_BLOCK)
#undef TZ_SUPER_DEFINE_RECT_BLOCK
#endif

const int32_t ResizeSuperRatioCodeTable[17] = {-1, -1, 0,  -1, 1,  -1, -1, -1, 2,
                                               -1, -1, -1, -1, -1, -1, -1, 3};

// At 4 * code(x) + code(y); BuildSse41's rectangular entries are the
// baseline's members (super.h).
const ResizeSuperBlockAverageFn ResizeSuperBlockAverageTable[16] = {
    &ResizeSuperBlockAverage2x2_F32_1ch,  &ResizeSuperBlockAverage2x4_F32_1ch,
    &ResizeSuperBlockAverage2x8_F32_1ch,  &ResizeSuperBlockAverage2x16_F32_1ch,
    &ResizeSuperBlockAverage4x2_F32_1ch,  &ResizeSuperBlockAverage4x4_F32_1ch,
    &ResizeSuperBlockAverage4x8_F32_1ch,  &ResizeSuperBlockAverage4x16_F32_1ch,
    &ResizeSuperBlockAverage8x2_F32_1ch,  &ResizeSuperBlockAverage8x4_F32_1ch,
    &ResizeSuperBlockAverage8x8_F32_1ch,  &ResizeSuperBlockAverage8x16_F32_1ch,
    &ResizeSuperBlockAverage16x2_F32_1ch, &ResizeSuperBlockAverage16x4_F32_1ch,
    &ResizeSuperBlockAverage16x8_F32_1ch, &ResizeSuperBlockAverage16x16_F32_1ch,
};

}  // namespace TZ_BUILD_NS
