// Resize_U8 as the boundary pipeline calls it (whole images, factors
// destination over source, shifts 0), through the dispatcher (the baseline
// build) and through BuildAvx2's entry, against OpenCV's cv::resize of the
// same images, linear and nearest.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

#include "bench_common.h"
#include "frame/dispatch.h"
#include "frame/primitives.h"

namespace {

template <uint32_t kInterp, bool kAvx2>
void BM_Resize_U8(benchmark::State& state) {
  if (kAvx2 && !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, kInterp);
  const auto entry = kAvx2 ? &tz_avx2::Resize_U8 : &Resize_U8;
  for (auto _ : state) {
    entry(im.src.data(), {im.sw, im.sh}, im.sw, {0, 0, im.sw, im.sh}, im.dst.data(), im.dw,
          {0, 0, im.dw, im.dh}, double(im.dw) / im.sw, double(im.dh) / im.sh, 0, 0, kInterp,
          im.work.data());
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

template <int kCvInterp>
void BM_OpenCV_Resize(benchmark::State& state) {
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, InterpNearest);
  const cv::Mat src(im.sh, im.sw, CV_8UC1, im.src.data());
  cv::Mat dst(im.dh, im.dw, CV_8UC1, im.dst.data());
  for (auto _ : state) {
    cv::resize(src, dst, cv::Size(im.dw, im.dh), 0, 0, kCvInterp);
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

// The bandwidth limit of a resize: a plain copy that moves as many bytes as
// the resize at least reads and writes (the source once, the destination
// once), half of them read and half written.
void BM_MemcpyResizeBytes(benchmark::State& state) {
  const size_t moved = static_cast<size_t>(state.range(0)) * state.range(1) +
                       static_cast<size_t>(state.range(2)) * state.range(3);
  const size_t bytes = moved / 2;
  const std::vector<uint8_t> src = tzbench::NoiseImage(static_cast<int>(bytes), 1);
  std::vector<uint8_t> dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(moved));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1920, 1080, 3840, 2160});
  b->Args({3840, 2160, 1920, 1080});
  b->Args({1000, 700, 1920, 1080});
  b->Args({3840, 2160, 1280, 720});
  b->ArgNames({"sw", "sh", "dw", "dh"});
  b->Unit(benchmark::kMicrosecond);
}

void BM_Resize_U8_Linear(benchmark::State& s) { BM_Resize_U8<InterpLinear, false>(s); }
void BM_Resize_U8_Linear_Avx2(benchmark::State& s) { BM_Resize_U8<InterpLinear, true>(s); }
void BM_OpenCV_Resize_Linear(benchmark::State& s) { BM_OpenCV_Resize<cv::INTER_LINEAR>(s); }
void BM_Resize_U8_Nearest(benchmark::State& s) { BM_Resize_U8<InterpNearest, false>(s); }
void BM_Resize_U8_Nearest_Avx2(benchmark::State& s) { BM_Resize_U8<InterpNearest, true>(s); }
void BM_OpenCV_Resize_Nearest(benchmark::State& s) { BM_OpenCV_Resize<cv::INTER_NEAREST>(s); }

}  // namespace

BENCHMARK(BM_Resize_U8_Linear)->Apply(Sizes);
BENCHMARK(BM_Resize_U8_Linear_Avx2)->Apply(Sizes);
BENCHMARK(BM_OpenCV_Resize_Linear)->Apply(Sizes);
BENCHMARK(BM_MemcpyResizeBytes)->Apply(Sizes);
BENCHMARK(BM_Resize_U8_Nearest)->Apply(Sizes);
BENCHMARK(BM_Resize_U8_Nearest_Avx2)->Apply(Sizes);
BENCHMARK(BM_OpenCV_Resize_Nearest)->Apply(Sizes);
