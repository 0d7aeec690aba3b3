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

TZ_IN_EACH_BUILD(PrimStatus ThresholdGreater_U8(const uint8_t* pSrc, int32_t srcStep, uint8_t* pDst,
                                                int32_t dstStep, ImageSize roiSize,
                                                uint8_t threshold, uint8_t value);
                 PrimStatus CheckedThresholdToValue_U8_1ch(const uint8_t* pSrc, int32_t srcStep,
                                                           uint8_t* pDst, int32_t dstStep,
                                                           ImageSize roiSize, uint8_t threshold,
                                                           uint8_t value, CompareOp op);)

// The three families, each member once: M(name, family, sample type,
// layout, argument form, direction); every build has all of them.
// - ToValue: samples on one side of the threshold take the value; the
//   others are kept. Clamp: samples beyond the threshold are clamped to it.
//   TwoSided: samples above thresholdGreater take valueGreater, those below
//   thresholdLess take valueLess (a sample that is both takes their OR).
// - Scalar members take their one threshold and value by value; Pointer
//   members take one element per channel (three for three of four).
// - Flag members take the greater flag last; Greater and Less members have
//   their direction fixed; TwoSided members have none.
#define TZ_THRESHOLD_MEMBERS(M)                                                  \
  M(ThresholdToValue_U8_1ch, ToValue, uint8_t, One, Scalar, Flag)                \
  M(ThresholdToValue_U8_3ch, ToValue, uint8_t, Three, Pointer, Flag)             \
  M(ThresholdGreaterToValue_U8_4ch, ToValue, uint8_t, Four, Pointer, Greater)    \
  M(ThresholdLessToValue_U8_4ch, ToValue, uint8_t, Four, Pointer, Less)          \
  M(ThresholdToValue_U8_3of4ch, ToValue, uint8_t, ThreeOfFour, Pointer, Flag)    \
  M(ThresholdToValue_S16_1ch, ToValue, int16_t, One, Scalar, Flag)               \
  M(ThresholdToValue_S16_3ch, ToValue, int16_t, Three, Pointer, Flag)            \
  M(ThresholdToValue_S16_3of4ch, ToValue, int16_t, ThreeOfFour, Pointer, Flag)   \
  M(ThresholdGreaterToValue_S16_4ch, ToValue, int16_t, Four, Pointer, Greater)   \
  M(ThresholdLessToValue_S16_4ch, ToValue, int16_t, Four, Pointer, Less)         \
  M(ThresholdToValue_F32_1ch, ToValue, float, One, Pointer, Flag)                \
  M(ThresholdToValue_F32_3ch, ToValue, float, Three, Pointer, Flag)              \
  M(ThresholdToValue_F32_3of4ch, ToValue, float, ThreeOfFour, Pointer, Flag)     \
  M(ThresholdGreaterToValue_F32_4ch, ToValue, float, Four, Pointer, Greater)     \
  M(ThresholdLessToValue_F32_4ch, ToValue, float, Four, Pointer, Less)           \
  M(ThresholdClamp_U8_1ch, Clamp, uint8_t, One, Scalar, Flag)                    \
  M(ThresholdClamp_U8_3ch, Clamp, uint8_t, Three, Pointer, Flag)                 \
  M(ThresholdClamp_U8_3of4ch, Clamp, uint8_t, ThreeOfFour, Pointer, Flag)        \
  M(ThresholdClamp_S16_1ch, Clamp, int16_t, One, Scalar, Flag)                   \
  M(ThresholdClamp_S16_3ch, Clamp, int16_t, Three, Pointer, Flag)                \
  M(ThresholdClamp_S16_3of4ch, Clamp, int16_t, ThreeOfFour, Pointer, Flag)       \
  M(ThresholdClamp_F32_1ch, Clamp, float, One, Pointer, Flag)                    \
  M(ThresholdClamp_F32_3ch, Clamp, float, Three, Pointer, Flag)                  \
  M(ThresholdClamp_F32_3of4ch, Clamp, float, ThreeOfFour, Pointer, Flag)         \
  M(ThresholdTwoSided_U8_1ch, TwoSided, uint8_t, One, Scalar, None)              \
  M(ThresholdTwoSided_U8_3ch, TwoSided, uint8_t, Three, Pointer, None)           \
  M(ThresholdTwoSided_U8_3of4ch, TwoSided, uint8_t, ThreeOfFour, Pointer, None)  \
  M(ThresholdTwoSided_S16_1ch, TwoSided, int16_t, One, Scalar, None)             \
  M(ThresholdTwoSided_S16_3ch, TwoSided, int16_t, Three, Pointer, None)          \
  M(ThresholdTwoSided_S16_3of4ch, TwoSided, int16_t, ThreeOfFour, Pointer, None) \
  M(ThresholdTwoSided_F32_1ch, TwoSided, float, One, Pointer, None)              \
  M(ThresholdTwoSided_F32_3ch, TwoSided, float, Three, Pointer, None)            \
  M(ThresholdTwoSided_F32_3of4ch, TwoSided, float, ThreeOfFour, Pointer, None)

// The parameters of each family, argument form and direction.
#define TZ_THRESHOLD_IMAGES_(T) \
  const T *pSrc, int32_t srcStep, T *pDst, int32_t dstStep, int32_t width, int32_t height
#define TZ_THRESHOLD_PARAMS_ToValue_Scalar_Flag(T) \
  (TZ_THRESHOLD_IMAGES_(T), T threshold, T value, int32_t greater)
#define TZ_THRESHOLD_PARAMS_ToValue_Pointer_Flag(T) \
  (TZ_THRESHOLD_IMAGES_(T), const T* threshold, const T* value, int32_t greater)
#define TZ_THRESHOLD_PARAMS_ToValue_Pointer_Greater(T) \
  (TZ_THRESHOLD_IMAGES_(T), const T* threshold, const T* value)
#define TZ_THRESHOLD_PARAMS_ToValue_Pointer_Less(T) \
  (TZ_THRESHOLD_IMAGES_(T), const T* threshold, const T* value)
#define TZ_THRESHOLD_PARAMS_Clamp_Scalar_Flag(T) \
  (TZ_THRESHOLD_IMAGES_(T), T threshold, int32_t greater)
#define TZ_THRESHOLD_PARAMS_Clamp_Pointer_Flag(T) \
  (TZ_THRESHOLD_IMAGES_(T), const T* threshold, int32_t greater)
#define TZ_THRESHOLD_PARAMS_TwoSided_Scalar_None(T) \
  (TZ_THRESHOLD_IMAGES_(T), T thresholdGreater, T valueGreater, T thresholdLess, T valueLess)
#define TZ_THRESHOLD_PARAMS_TwoSided_Pointer_None(T)                          \
  (TZ_THRESHOLD_IMAGES_(T), const T* thresholdGreater, const T* valueGreater, \
   const T* thresholdLess, const T* valueLess)

#define TZ_DECLARE_THRESHOLD_(name, family, T, layout, form, dir) \
  void name TZ_THRESHOLD_PARAMS_##family##_##form##_##dir(T);
TZ_IN_EACH_BUILD(TZ_THRESHOLD_MEMBERS(TZ_DECLARE_THRESHOLD_))
#undef TZ_DECLARE_THRESHOLD_
