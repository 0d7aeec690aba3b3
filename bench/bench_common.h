// Shared inputs of the benchmarks: deterministic 8-bit images.
#pragma once
#include <cstdint>
#include <vector>

namespace tzbench {

inline std::vector<uint8_t> NoiseImage(int width, int height, uint32_t seed = 12345) {
  std::vector<uint8_t> img(static_cast<size_t>(width) * height);
  uint32_t s = seed;
  for (auto& v : img) {
    s = s * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(s >> 24);
  }
  return img;
}

// Name suffix for a size argument pair.
struct Size {
  int width, height;
};
inline constexpr Size kFullHd = {1920, 1080};
inline constexpr Size kUhd = {3840, 2160};

}  // namespace tzbench
