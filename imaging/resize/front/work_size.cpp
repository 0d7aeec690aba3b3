#include "resize/front/work_size.h"

#include <cstdint>

namespace TZ_BUILD_NS {
namespace {

// Every count is exact: sums and products saturate at INT64_MAX instead of
// wrapping, which is far above the 2^31 limit that refuses them.
constexpr int64_t kSaturated = INT64_MAX;

int64_t Add(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_add_overflow(a, b, &r) ? kSaturated : r;
}
int64_t Mul(int64_t a, int64_t b) {
  int64_t r;
  return __builtin_mul_overflow(a, b, &r) ? kSaturated : r;
}
int64_t Up(int64_t v, int64_t m) { return v >= kSaturated - m ? kSaturated : (v + m - 1) / m * m; }
int64_t Down(int64_t v, int64_t m) { return v / m * m; }

// Whole-number ceiling of a non-negative support, in 64 bits.
int64_t CeilSupport(double k) {
  if (!(k < 9.0e18)) return kSaturated;
  const auto whole = static_cast<int64_t>(k);
  return static_cast<double>(whole) == k ? whole : whole + 1;
}

bool TwoFlags(uint32_t interpolation) {
  const bool sep = interpolation & InterpFlagSeparable;
  const bool zero = interpolation & InterpFlagEdgeBlendZero;
  const bool dst = interpolation & InterpFlagEdgeBlendDst;
  return (sep && zero) || (sep && dst) || (zero && dst);
}

// The main driver's ResizeWork: colOfs and rowOfs, then the mode's weights,
// fractions and ring rows, each piece on its boundary.
int64_t MainPathBytes(uint32_t mode, int64_t W, int64_t H, int64_t S, int64_t n) {
  if (mode == InterpSuperSample) return Mul(8 * n, Up(S, 16));
  int64_t b = Add(Mul(4, Up(W, 16)), Mul(4, Up(H, 16)));
  switch (mode) {
    case InterpNearest:
      return b;
    case InterpLinear:
      b = Add(b, Mul(4, Up(W, 64)));
      b = Add(b, Mul(4, Up(H, 64)));
      return Add(b, Mul(4 * n, Down(Add(Mul(2, W), 127), 64)));
    case InterpLanczos3:
      b = Add(b, Mul(4, Down(Add(Mul(6, W), 191), 32)));
      b = Add(b, Add(Mul(4, Up(W, 32)), Mul(4, Up(H, 32))));
      b = Add(b, Mul(4, Down(Add(Mul(6, H), 191), 32)));
      return Add(b, Mul(4 * n, Down(Add(Mul(6, W), 191), 32)));
    default:  // the four cubic modes
      b = Add(b, Mul(4, Down(Add(Mul(4, W), 127), 32)));
      b = Add(b, Add(Mul(4, Up(W, 32)), Mul(4, Up(H, 32))));
      b = Add(b, Mul(4, Down(Add(Mul(4, H), 127), 32)));
      return Add(b, Mul(4 * n, Down(Add(Mul(4, W), 255), 64)));
  }
}

// The separable path's ResizeSepWork: filtered source rows, accumulator row
// and the per-axis tap tables.
int64_t SeparableBytes(uint32_t mode, int64_t W, int64_t H, int64_t S, int64_t T, int64_t n) {
  const double k = mode == InterpLinear ? 1.0 : mode == InterpLanczos3 ? 3.0 : 2.0;
  const double rx = static_cast<double>(S) / static_cast<double>(W);
  const double ry = static_cast<double>(T) / static_cast<double>(H);
  const int64_t cx = CeilSupport(rx >= 1.0 ? k * rx : k);
  const int64_t cy = CeilSupport(ry >= 1.0 ? k * ry : k);
  int64_t b = Mul(8, Up(Mul(Mul(W, T), n), 16));
  b = Add(b, Mul(4, Up(Mul(W, n), 16)));
  b = Add(b, Mul(8, Up(Mul(Add(Mul(2, cx), 2), W), 16)));
  return Add(b, Mul(8, Up(Mul(H, Add(Mul(2, cy), 2)), 16)));
}

}  // namespace

PrimStatus CalcResizeWorkSize(ImageRect srcRect, ImageRect dstRect, int32_t nChannel,
                              uint32_t interpolation, int32_t* pSize) {
  if (!pSize) return StatusNullPointer;
  if (srcRect.x < 0 || srcRect.y < 0 || srcRect.width < 1 || srcRect.height < 1 || dstRect.x < 0 ||
      dstRect.y < 0 || dstRect.width < 1 || dstRect.height < 1)
    return StatusBadSize;
  if (nChannel != 1 && nChannel != 3 && nChannel != 4) return StatusBadChannels;
  const uint32_t mode = interpolation & InterpModeMask;
  if (mode != InterpNearest && mode != InterpLinear && !(mode >= 4 && mode <= 8) &&
      mode != InterpLanczos3)
    return StatusBadInterpolation;
  if (TwoFlags(interpolation)) return StatusBadInterpolation;

  const int64_t W = dstRect.width, H = dstRect.height, S = srcRect.width, T = srcRect.height;
  PrimStatus status = StatusOk;
  int64_t bytes;
  if ((interpolation & InterpFlagSeparable) && mode != InterpNearest && mode != InterpSuperSample) {
    bytes = SeparableBytes(mode, W, H, S, T, nChannel);
  } else {
    if (interpolation & InterpFlagSeparable) status = StatusFlagIgnored;
    bytes = MainPathBytes(mode, W, H, S, nChannel);
  }
  if (bytes >= (int64_t{1} << 31)) {
    *pSize = 0;
    return StatusBadSize;
  }
  // 16 more bytes pay for rounding the buffer's start up to 16.
  *pSize = static_cast<int32_t>(bytes + 16);
  return status;
}

}  // namespace TZ_BUILD_NS
