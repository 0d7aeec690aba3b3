// The 16-bit Q14 blend of the second linear set, in both directions:
// (a x u + b x v + 8192) >> 14 in 32 bits, the low 16 bits kept; the
// unsigned form shifts logically, the signed one arithmetically (halves
// towards plus infinity). With u + v = 16384, both non-negative, it is the
// weighted mean rounded half up and always fits. Included only by kernel
// sources, inside their build.
#pragma once
#include <cstdint>

namespace TZ_BUILD_NS {
namespace q14 {

inline uint16_t Blend(uint16_t a, uint16_t b, uint16_t u, uint16_t v) {
  const uint32_t s = uint32_t{a} * u + uint32_t{b} * v + 8192u;
  return static_cast<uint16_t>(s >> 14);
}
inline int16_t Blend(int16_t a, int16_t b, int16_t u, int16_t v) {
  // The products and their sum in 32 bits; wrapping (weights far outside
  // the Q14 range) is done in unsigned arithmetic, where it is defined.
  const uint32_t s =
      static_cast<uint32_t>(int32_t{a} * u) + static_cast<uint32_t>(int32_t{b} * v) + 8192u;
  return static_cast<int16_t>(static_cast<int32_t>(s) >> 14);
}

}  // namespace q14
}  // namespace TZ_BUILD_NS
