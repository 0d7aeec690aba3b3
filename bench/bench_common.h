// Shared inputs of the benchmarks: deterministic 8-bit images, and the
// resize runs several benchmarks measure alike.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/dispatch.h"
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

// A whole-image resize of an 8-bit one-channel noise image: source and
// destination sizes from the benchmark's arguments (sw, sh, dw, dh), the
// destination zeroed, the work buffer the size query asks for interp.
struct ResizeImages {
  int sw, sh, dw, dh;
  std::vector<uint8_t> src, dst, work;
};
inline ResizeImages MakeResizeImages(const benchmark::State& state, uint32_t interp) {
  ResizeImages im;
  im.sw = static_cast<int>(state.range(0));
  im.sh = static_cast<int>(state.range(1));
  im.dw = static_cast<int>(state.range(2));
  im.dh = static_cast<int>(state.range(3));
  im.src = NoiseImage(im.sw, im.sh);
  im.dst.assign(static_cast<size_t>(im.dw) * im.dh, 0);
  int32_t size = 0;
  ResizeWorkSize({0, 0, im.sw, im.sh}, {0, 0, im.dw, im.dh}, 1, interp, &size);
  im.work.assign(static_cast<size_t>(size), 0);
  return im;
}

// Resizes the noise image of the arguments (sw, sh, dw, dh) with one
// build's entry in mode interp, factors destination over source, shifts 0,
// the work buffer aligned as AlignedAlloc gives it. A failing call stops
// the benchmark.
using ResizeEntryFn = decltype(&Resize_U8);
inline void RunResize(benchmark::State& state, ResizeEntryFn entry, uint32_t interp) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
  const std::vector<uint8_t> src = NoiseImage(sw, sh);
  std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh);
  int32_t size = 0;
  ResizeWorkSize({0, 0, sw, sh}, {0, 0, dw, dh}, 1, interp, &size);
  uint8_t* work = static_cast<uint8_t*>(AlignedAlloc(size));
  const double fx = static_cast<double>(dw) / sw, fy = static_cast<double>(dh) / sh;
  for (auto _ : state) {
    const PrimStatus s = entry(src.data(), {sw, sh}, sw, {0, 0, sw, sh}, dst.data(), dw,
                               {0, 0, dw, dh}, fx, fy, 0.0, 0.0, interp, work);
    if (!Succeeded(state, s)) break;
    benchmark::ClobberMemory();
  }
  AlignedFree(work);
  state.SetItemsProcessed(state.iterations() * int64_t{dw} * dh);
}

}  // namespace tzbench
