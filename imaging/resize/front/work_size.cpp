#include "resize/front/work_size.h"

#include <cstdint>

#include "resize/front/work_layout.h"

namespace TZ_BUILD_NS {
namespace {

// Whole-number ceiling of a non-negative support, in 64 bits (saturating
// far above the 2^31 limit that refuses the size).
int64_t CeilSupport(double k) {
  if (!(k < 9.0e18)) return INT64_MAX;
  const auto whole = static_cast<int64_t>(k);
  return static_cast<double>(whole) == k ? whole : whole + 1;
}

// The separable path's taps per destination column or row that the size
// allows for: one more than 2 x ceil(radius) + 1.
int64_t TapBound(int64_t c) {
  int64_t twice, taps;
  if (__builtin_mul_overflow(c, int64_t{2}, &twice) || __builtin_add_overflow(twice, 2, &taps))
    return INT64_MAX;
  return taps;
}

bool TwoFlags(uint32_t interpolation) {
  const bool sep = interpolation & InterpFlagSeparable;
  const bool zero = interpolation & InterpFlagEdgeBlendZero;
  const bool dst = interpolation & InterpFlagEdgeBlendDst;
  return (sep && zero) || (sep && dst) || (zero && dst);
}

// The size query's quantities of the work layout: the rectangles, the
// channel count and, on the separable path, the tap bound of each axis.
WorkQuantities SizeQuantities(uint32_t mode, int64_t W, int64_t H, int64_t S, int64_t T, int64_t n,
                              bool separable) {
  WorkQuantities q{};
  q.v[static_cast<int32_t>(WorkQuantity::DstWidth)] = W;
  q.v[static_cast<int32_t>(WorkQuantity::DstHeight)] = H;
  q.v[static_cast<int32_t>(WorkQuantity::SrcWidth)] = S;
  q.v[static_cast<int32_t>(WorkQuantity::SrcHeight)] = T;
  q.v[static_cast<int32_t>(WorkQuantity::Channels)] = n;
  if (separable) {
    // The ratios as the call forms them from factors of W / S and H / T:
    // 1 / (W / S) can lie an ulp above S / W, and the path then takes a tap
    // more where k S / W is whole.
    const double k = mode == InterpLinear ? 1.0 : mode == InterpLanczos3 ? 3.0 : 2.0;
    const double rx = 1.0 / (static_cast<double>(W) / static_cast<double>(S));
    const double ry = 1.0 / (static_cast<double>(H) / static_cast<double>(T));
    const int64_t cy = CeilSupport(ry >= 1.0 ? k * ry : k);
    q.v[static_cast<int32_t>(WorkQuantity::TapsX)] = TapBound(CeilSupport(rx >= 1.0 ? k * rx : k));
    q.v[static_cast<int32_t>(WorkQuantity::TapsY)] = TapBound(cy);
    // The path filters the band of source rows its y taps reach: the rows'
    // centres span T + ratio, each row's window 2 cy + 2 more, so at most
    // T + 3 cy + 4 rows of 4-byte values (8-bit samples). The filtered rows'
    // reservation pays 8 bytes a value over the rows counted here.
    int64_t band;
    if (__builtin_mul_overflow(cy, int64_t{3}, &band) || __builtin_add_overflow(band, T + 4, &band))
      band = INT64_MAX - 1;
    const int64_t half = band / 2 + band % 2;
    q.v[static_cast<int32_t>(WorkQuantity::SrcHeight)] = half > T ? half : T;
  }
  return q;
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
  const bool separable =
      (interpolation & InterpFlagSeparable) && mode != InterpNearest && mode != InterpSuperSample;
  if ((interpolation & InterpFlagSeparable) && !separable) status = StatusFlagIgnored;
  const int64_t bytes = ReservedWorkBytes(WorkPathOf(ResizeModeOf(mode), separable),
                                          SizeQuantities(mode, W, H, S, T, nChannel, separable));
  if (bytes >= (int64_t{1} << 31)) {
    *pSize = 0;
    return StatusBadSize;
  }
  // 16 more bytes pay for rounding the buffer's start up to 16.
  *pSize = static_cast<int32_t>(bytes + 16);
  return status;
}

}  // namespace TZ_BUILD_NS
