// Shared inputs of the benchmarks: deterministic 8-bit images.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/primitives.h"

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

// A measured call that does not succeed measures nothing: the benchmark
// stops with an error (and the ratio script refuses the run). Returns
// whether the status was StatusOk.
inline bool Succeeded(benchmark::State& state, PrimStatus status) {
  if (status == StatusOk) return true;
  state.SkipWithError(("the measured call returned status " + std::to_string(status)).c_str());
  return false;
}

}  // namespace tzbench
