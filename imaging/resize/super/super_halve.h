// The walk of the exact 2 x 2 halvings of 8-bit samples, shared by the
// one-plane and the four-channel kernels: with norm exactly 1/4 and no edge
// replicas, sum * 0.25 + 0.5 is exact in double, fused or not, so every
// output sample is (sum + 2) >> 2 of its four source samples, formed straight
// from two source rows. Kernel sources only.
#pragma once
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "resize/super/super_common.h"

namespace TZ_BUILD_NS {
namespace super {

// A halving whose source reaches 16 MiB (source and output together pass
// the last-level cache, 32 MiB) stores its output past the caches and asks
// for its source lines ahead: the output would not stay cached until its
// next use, and the stores then neither read its lines first nor push the
// source out. Smaller ones come back from the cache between calls and keep
// cached stores (measured: a 3840 x 2160 plane, 8 MiB, loses by streaming;
// four channels of it, 33 MiB, gain a tenth). Results are the same either
// way; the walk orders the streamed stores before it returns.
inline constexpr int64_t kHalveStreamSourceBytes = int64_t{16} << 20;
inline constexpr int64_t kHalveAhead = 2048;

// Every row pair of a halving: block(width, aligned, a, b) gives W output
// bytes from 2 W bytes of each row (its loads aligned when `aligned`, a
// std::bool_constant); unit(a, b, out) forms one output unit of kUnit bytes
// in plain code, for the tail and for the head that brings a streamed row
// to a 16-byte boundary. outBytes counts the output bytes of a row, a whole
// number of units.
template <int kUnit, class Block, class Unit>
void HalveRows(const uint8_t* src, uint8_t* dst, int32_t srcStep, int32_t dstStep,
               int64_t outBytes, int32_t dstHeight, const Block& block, const Unit& unit) {
  if (outBytes < 1 || dstHeight < 1) return;
  const bool stream = 4 * outBytes * dstHeight >= kHalveStreamSourceBytes;
  for (int32_t y = 0; y < dstHeight; ++y) {
    const uint8_t* a = RowAt(src, 2 * static_cast<int64_t>(y), srcStep);
    const uint8_t* b = RowAt(a, 1, srcStep);
    uint8_t* out = RowAt(dst, y, dstStep);
    const auto misalignment = [](const void* p) { return reinterpret_cast<uintptr_t>(p) & 15u; };
    int64_t i = 0;
    // A row streams when whole units bring its output to a boundary.
    const bool rowStreams = stream && misalignment(out) % kUnit == 0;
    if (rowStreams)
      for (; i < outBytes && misalignment(out + i) != 0; i += kUnit)
        unit(a + 2 * i, b + 2 * i, out + i);
    const bool aligned = (misalignment(a + 2 * i) | misalignment(b + 2 * i)) == 0;
    const auto walk = [&](auto alignedLoads, auto streamed) {
      i = vec::Ladder<kIntVectorBytes, 16>(i, outBytes, [&](auto width, int64_t at) {
        using X = vec::I<decltype(width)::value>;
        if constexpr (decltype(streamed)::value) {
          if (((2 * at) & 63) == 0) {
            // Formed as integers: the lines asked for may lie past the image.
            vec::Prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(a + 2 * at) +
                                                        kHalveAhead));
            vec::Prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(b + 2 * at) +
                                                        kHalveAhead));
          }
          X::StoreStream(out + at, block(width, alignedLoads, a + 2 * at, b + 2 * at));
        } else {
          X::Store(out + at, block(width, alignedLoads, a + 2 * at, b + 2 * at));
        }
      });
    };
    if (rowStreams) {
      if (aligned)
        walk(std::true_type{}, std::true_type{});
      else
        walk(std::false_type{}, std::true_type{});
    } else {
      if (aligned)
        walk(std::true_type{}, std::false_type{});
      else
        walk(std::false_type{}, std::false_type{});
    }
    for (; i < outBytes; i += kUnit) unit(a + 2 * i, b + 2 * i, out + i);
  }
  if (stream) _mm_sfence();
}

}  // namespace super
}  // namespace TZ_BUILD_NS
