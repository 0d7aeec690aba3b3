// Threshold kernels of every sample type and layout, and the checked chain
// under the two public threshold primitives.
//
// Kernels take sources before the destination, steps in bytes, width in
// pixels and height in rows; they check nothing (a width or height below 1
// touches nothing). A destination equal to the source (same pointer, same
// step) gives the result of separate images. The greater flag: 0 selects
// the less direction, any other value the greater direction.
#pragma once
#include <cstdint>

#include "frame/build.h"
#include "frame/primitives.h"

// Comparison codes the threshold checker accepts; any other is StatusBadOp.
using CompareOp = int32_t;
inline constexpr CompareOp CompareLess = 0;
inline constexpr CompareOp CompareGreater = 4;

TZ_IN_EACH_BUILD(
PrimStatus ThresholdGreater_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                               int32_t dstStep, ImageSize roiSize, uint8_t threshold,
                               uint8_t value);
PrimStatus CheckedThresholdToValue_U8_1ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                          int32_t dstStep, ImageSize roiSize, uint8_t threshold,
                                          uint8_t value, CompareOp op);

// Samples on one side of the threshold take the value; the others are kept.
void ThresholdToValue_U8_1ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             int32_t width, int32_t height, uint8_t threshold, uint8_t value,
                             int32_t greater);
void ThresholdToValue_U8_3ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                             int32_t width, int32_t height, const uint8_t* threshold,
                             const uint8_t* value, int32_t greater);
void ThresholdGreaterToValue_U8_4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                    int32_t dstStep, int32_t width, int32_t height,
                                    const uint8_t* threshold, const uint8_t* value);
void ThresholdLessToValue_U8_4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                 int32_t dstStep, int32_t width, int32_t height,
                                 const uint8_t* threshold, const uint8_t* value);
void ThresholdToValue_U8_3of4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                int32_t dstStep, int32_t width, int32_t height,
                                const uint8_t* threshold, const uint8_t* value, int32_t greater);
void ThresholdToValue_S16_1ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                              int32_t width, int32_t height, int16_t threshold, int16_t value,
                              int32_t greater);
void ThresholdToValue_S16_3ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                              int32_t width, int32_t height, const int16_t* threshold,
                              const int16_t* value, int32_t greater);
void ThresholdToValue_S16_3of4ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                 int32_t dstStep, int32_t width, int32_t height,
                                 const int16_t* threshold, const int16_t* value, int32_t greater);
void ThresholdGreaterToValue_S16_4ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                     int32_t dstStep, int32_t width, int32_t height,
                                     const int16_t* threshold, const int16_t* value);
void ThresholdLessToValue_S16_4ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                  int32_t dstStep, int32_t width, int32_t height,
                                  const int16_t* threshold, const int16_t* value);
void ThresholdToValue_F32_1ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                              int32_t width, int32_t height, const float* threshold,
                              const float* value, int32_t greater);
void ThresholdToValue_F32_3ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                              int32_t width, int32_t height, const float* threshold,
                              const float* value, int32_t greater);
void ThresholdToValue_F32_3of4ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                                 int32_t width, int32_t height, const float* threshold,
                                 const float* value, int32_t greater);
void ThresholdGreaterToValue_F32_4ch(const float* pSrc, int32_t srcStep, float* pDst,
                                     int32_t dstStep, int32_t width, int32_t height,
                                     const float* threshold, const float* value);
void ThresholdLessToValue_F32_4ch(const float* pSrc, int32_t srcStep, float* pDst,
                                  int32_t dstStep, int32_t width, int32_t height,
                                  const float* threshold, const float* value);

// Samples beyond the threshold are clamped to it.
void ThresholdClamp_U8_1ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                           int32_t width, int32_t height, uint8_t threshold, int32_t greater);
void ThresholdClamp_U8_3ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst, int32_t dstStep,
                           int32_t width, int32_t height, const uint8_t* threshold,
                           int32_t greater);
void ThresholdClamp_U8_3of4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                              int32_t dstStep, int32_t width, int32_t height,
                              const uint8_t* threshold, int32_t greater);
void ThresholdClamp_S16_1ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                            int32_t width, int32_t height, int16_t threshold, int32_t greater);
void ThresholdClamp_S16_3ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst, int32_t dstStep,
                            int32_t width, int32_t height, const int16_t* threshold,
                            int32_t greater);
void ThresholdClamp_S16_3of4ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                               int32_t dstStep, int32_t width, int32_t height,
                               const int16_t* threshold, int32_t greater);
void ThresholdClamp_F32_1ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                            int32_t width, int32_t height, const float* threshold,
                            int32_t greater);
void ThresholdClamp_F32_3ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                            int32_t width, int32_t height, const float* threshold,
                            int32_t greater);
void ThresholdClamp_F32_3of4ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                               int32_t width, int32_t height, const float* threshold,
                               int32_t greater);

// Samples above thresholdGreater take valueGreater, those below
// thresholdLess take valueLess (a sample that is both takes their OR).
void ThresholdTwoSided_U8_1ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                              int32_t dstStep, int32_t width, int32_t height,
                              uint8_t thresholdGreater, uint8_t valueGreater,
                              uint8_t thresholdLess, uint8_t valueLess);
void ThresholdTwoSided_U8_3ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                              int32_t dstStep, int32_t width, int32_t height,
                              const uint8_t* thresholdGreater, const uint8_t* valueGreater,
                              const uint8_t* thresholdLess, const uint8_t* valueLess);
void ThresholdTwoSided_U8_3of4ch(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                 int32_t dstStep, int32_t width, int32_t height,
                                 const uint8_t* thresholdGreater, const uint8_t* valueGreater,
                                 const uint8_t* thresholdLess, const uint8_t* valueLess);
void ThresholdTwoSided_S16_1ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                               int32_t dstStep, int32_t width, int32_t height,
                               int16_t thresholdGreater, int16_t valueGreater,
                               int16_t thresholdLess, int16_t valueLess);
void ThresholdTwoSided_S16_3ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                               int32_t dstStep, int32_t width, int32_t height,
                               const int16_t* thresholdGreater, const int16_t* valueGreater,
                               const int16_t* thresholdLess, const int16_t* valueLess);
void ThresholdTwoSided_S16_3of4ch(const int16_t* pSrc, int32_t srcStep, int16_t* pDst,
                                  int32_t dstStep, int32_t width, int32_t height,
                                  const int16_t* thresholdGreater, const int16_t* valueGreater,
                                  const int16_t* thresholdLess, const int16_t* valueLess);
void ThresholdTwoSided_F32_1ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                               int32_t width, int32_t height, const float* thresholdGreater,
                               const float* valueGreater, const float* thresholdLess,
                               const float* valueLess);
void ThresholdTwoSided_F32_3ch(const float* pSrc, int32_t srcStep, float* pDst, int32_t dstStep,
                               int32_t width, int32_t height, const float* thresholdGreater,
                               const float* valueGreater, const float* thresholdLess,
                               const float* valueLess);
void ThresholdTwoSided_F32_3of4ch(const float* pSrc, int32_t srcStep, float* pDst,
                                  int32_t dstStep, int32_t width, int32_t height,
                                  const float* thresholdGreater, const float* valueGreater,
                                  const float* thresholdLess, const float* valueLess);
)
