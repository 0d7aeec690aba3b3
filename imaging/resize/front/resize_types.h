// The resize engine's vocabulary: interpolation modes, sample types, the
// layouts the drivers take, and the border counts. Shared by the front end,
// the family branches, the tables and the tests; nothing here is exported.
#pragma once
#include <cstdint>

#include "frame/primitives.h"

// The effective interpolation mode a driver runs: the mode bits of the
// interpolation word after the entry's fall-backs, flags removed. The driver
// takes any code; the ones without a member here run nothing.
enum class ResizeMode : int32_t {
  Nearest = 1,
  Linear = 2,
  CubicLagrange = 4,
  CubicBSpline = 5,
  CubicCatmullRom = 6,
  CubicMitchellNetravali = 7,
  SuperSample = 8,
  Lanczos3 = 16,
};

static constexpr ResizeMode ResizeModeOf(uint32_t interpolationMode) {
  return static_cast<ResizeMode>(static_cast<int32_t>(interpolationMode));
}

static constexpr bool IsCubicMode(ResizeMode m) {
  return m >= ResizeMode::CubicLagrange && m <= ResizeMode::CubicMitchellNetravali;
}

// Sample codes of the drivers. They also order each block of four slots of
// the kernel tables; F64 exists only on the separable path and in table
// slots that no driver computes.
enum class SampleType : int32_t {
  SampleU8 = 0,
  SampleU16 = 1,
  SampleF32 = 2,
  SampleS16 = 3,
  SampleF64 = 4
};
using enum SampleType;

static constexpr int32_t SampleCode(SampleType t) { return static_cast<int32_t>(t); }

// The four sample types the main driver takes.
static constexpr bool IsDriverSampleType(SampleType t) {
  return SampleCode(t) >= SampleCode(SampleU8) && SampleCode(t) <= SampleCode(SampleS16);
}

// Bytes per sample as the drivers count them: any code but U8 and F32 is
// taken as a 16-bit type.
static constexpr int32_t BytesPerSample(SampleType t) {
  return t == SampleF32 ? 4 : t == SampleU8 ? 1 : t == SampleF64 ? 8 : 2;
}

// How an image's samples reach a driver: samples from one pixel to the next,
// channels resized per pixel (with planar 1: 4 means four planes, any other
// value three), and whether src and dst are arrays of plane pointers. A
// driver takes any channel count; the named layouts are the ones callers use.
struct ResizeLayout {
  int32_t pixelStride;
  int32_t channels;
  int32_t planar;
};
inline constexpr ResizeLayout LayoutOneChannel{1, 1, 0};
inline constexpr ResizeLayout LayoutThree{3, 3, 0};
inline constexpr ResizeLayout LayoutFour{4, 4, 0};
inline constexpr ResizeLayout LayoutThreeOfFour{4, 3, 0};  // the fourth sample left untouched
inline constexpr ResizeLayout LayoutPlanar{0, 3, 1};
inline constexpr ResizeLayout LayoutPlanarFour{0, 4, 1};

// The layouts the kernel tables tell apart. Three is every interleaved
// layout but one and four channels (the three-or-four-sample slots of the
// interpolating tables also serve Four); One is one channel or one plane.
enum class KernelLayout : int32_t { Three = 0, One = 1, Four = 2 };

static constexpr bool IsPlanar(const ResizeLayout& l) { return l.planar == 1; }
static constexpr bool IsInterleaved(const ResizeLayout& l) {
  return !IsPlanar(l) && l.channels != 1;
}

static constexpr KernelLayout KernelLayoutOf(const ResizeLayout& l) {
  if (!IsInterleaved(l)) return KernelLayout::One;
  return l.channels == 4 ? KernelLayout::Four : KernelLayout::Three;
}

// Source sizes below which the entry falls back to a shorter filter.
inline constexpr int32_t LanczosMinSourceSize = 6;
inline constexpr int32_t CubicMinSourceSize = 4;

// Destination rows and columns whose taps leave the source, cumulative by
// level: level 0 the linear taps, 1 the cubic ones, 2 the six-tap ones
// (top[K]: rows with c < K; bottom[K]: rows with c >= size - 1 - K).
inline constexpr int32_t kResizeBorderLevels = 3;
struct ResizeBorderCounts {
  int32_t top[kResizeBorderLevels];
  int32_t bottom[kResizeBorderLevels];
  int32_t left[kResizeBorderLevels];
  int32_t right[kResizeBorderLevels];
};
