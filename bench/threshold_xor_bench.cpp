// The boundary pipeline's threshold and XOR through their dispatchers (the
// baseline build, as the product runs them) beside OpenCV and a plain
// memcpy of the same bytes, the bandwidth limit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "frame/primitives.h"

namespace {

// Times an 8-bit threshold and an in-place XOR on noise images at two frame sizes, each beside its
// OpenCV counterpart, with a memcpy as the yardstick. Images are made before the timed loop from
// the width and height arguments, with packed rows whose step is the width. Every benchmark
// reports through SetBytes, counting one image's bytes per iteration however many buffers the call
// touches, so the rates compare directly.
void SetBytes(benchmark::State& state, int64_t bytesPerIteration) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytesPerIteration);
}

void BM_ThresholdLess_U8(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto src = tzbench::NoiseImage(w, h);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    // The call's status is checked on every iteration, and the loop ends at the first one that
    // Succeeded rejects.
    if (!tzbench::Succeeded(state, ThresholdLess_U8(src.data(), w, dst.data(), w, {w, h}, 128, 0)))
      break;
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(src.size()));
}

// Below 128 to 0, the rest kept: OpenCV's to-zero threshold at 127.
void BM_CvThresholdToZero(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto srcBytes = tzbench::NoiseImage(w, h);
  // The source wraps srcBytes without a copy. The destination is allocated here with its final
  // size and type, which keeps that allocation out of the timing.
  cv::Mat src(h, w, CV_8UC1, srcBytes.data()), dst(h, w, CV_8UC1);
  for (auto _ : state) {
    // OpenCV keeps values strictly above the threshold, so 127 clears 127 and keeps 128, the same
    // split as "less than 128" on whole numbers. The 255 is unused in this mode.
    cv::threshold(src, dst, 127, 255, cv::THRESH_TOZERO);
    benchmark::DoNotOptimize(dst.data);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(srcBytes.size()));
}

void BM_XorInPlace_U8(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto a = tzbench::NoiseImage(w, h, 1);
  auto b = tzbench::NoiseImage(w, h, 2);
  for (auto _ : state) {
    if (!tzbench::Succeeded(state, XorInPlace_U8(a.data(), w, b.data(), w, {w, h}))) break;
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(a.size()));
}

void BM_CvBitwiseXor(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto aBytes = tzbench::NoiseImage(w, h, 1);
  auto bBytes = tzbench::NoiseImage(w, h, 2);
  cv::Mat a(h, w, CV_8UC1, aBytes.data()), b(h, w, CV_8UC1, bBytes.data());
  for (auto _ : state) {
    // The result goes back into b, so its content alternates between a ^ b and the original b from
    // one iteration to the next. The amount of work stays the same.
    cv::bitwise_xor(a, b, b);
    benchmark::DoNotOptimize(b.data);
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(aBytes.size()));
}

void BM_MemcpyThresholdBytes(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  auto src = tzbench::NoiseImage(w, h);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  SetBytes(state, static_cast<int64_t>(src.size()));
}

// The expansion starts with an arrow because it chains onto the pointer that BENCHMARK yields;
// each registration gets one run per frame size.
#define TZ_SIZES                                            \
  ->Args({tzbench::kFullHd.width, tzbench::kFullHd.height}) \
      ->Args({tzbench::kUhd.width, tzbench::kUhd.height})
BENCHMARK(BM_ThresholdLess_U8) TZ_SIZES;
BENCHMARK(BM_CvThresholdToZero) TZ_SIZES;
BENCHMARK(BM_XorInPlace_U8) TZ_SIZES;
BENCHMARK(BM_CvBitwiseXor) TZ_SIZES;
BENCHMARK(BM_MemcpyThresholdBytes) TZ_SIZES;
#undef TZ_SIZES

}  // namespace
