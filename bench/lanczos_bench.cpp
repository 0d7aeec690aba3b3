// Six-tap Lanczos resizing of an 8-bit one-channel image through the resize
// entry (the baseline build, as every call runs it, and the AVX2 build's
// entry) beside cv::resize INTER_LANCZOS4 on the same images,
// single-threaded. OpenCV's filter has eight taps and ours six: the pair is
// compared for speed only.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "frame/dispatch.h"
#include "frame/entries.h"
#include "frame/primitives.h"

namespace {

// Through the dispatcher, which runs the baseline build.
void BM_Resize_U8_Lanczos(benchmark::State& state) {
  tzbench::RunResize(state, &Resize_U8, InterpLanczos3);
}
void BM_Resize_U8_Lanczos_Avx2(benchmark::State& state) {
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) {
    state.SkipWithError("no AVX2");
    return;
  }
  tzbench::RunResize(state, &tz_avx2::Resize_U8, InterpLanczos3);
}

void BM_OpenCV_Resize_Lanczos4(benchmark::State& state) {
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
  std::vector<uint8_t> src = tzbench::NoiseImage(sw, sh), dst(static_cast<size_t>(dw) * dh);
  const cv::Mat srcMat(sh, sw, CV_8UC1, src.data());
  cv::Mat dstMat(dh, dw, CV_8UC1, dst.data());
  for (auto _ : state) {
    cv::resize(srcMat, dstMat, cv::Size(dw, dh), 0, 0, cv::INTER_LANCZOS4);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{dw} * dh);
}

void Scales(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080, 3840, 2160})
      ->Args({3840, 2160, 1920, 1080})
      ->Args({1000, 700, 1920, 1080})
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_Resize_U8_Lanczos)->Apply(Scales);
BENCHMARK(BM_Resize_U8_Lanczos_Avx2)->Apply(Scales);
BENCHMARK(BM_OpenCV_Resize_Lanczos4)->Apply(Scales);
