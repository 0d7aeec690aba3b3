// Float to integer conversion for drawing coordinates. A plain cast of a
// value outside int32 (or of a NaN) is undefined; host coordinates can be
// anything, so every such conversion goes through here.
#pragma once

#include <cstdint>

// Truncates toward zero like a cast; values beyond int32 saturate and a NaN
// gives INT32_MIN, the value the processor's own conversion yields.
inline int32_t TruncateToInt32(double v) {
  if (v >= -2147483648.0 && v < 2147483648.0) return static_cast<int32_t>(v);
  return v > 0 ? INT32_MAX : INT32_MIN;
}
