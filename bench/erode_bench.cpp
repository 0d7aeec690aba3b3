// Erosion under the 3x3 cross, as the boundary pipeline runs it (the map's
// interior, one pixel in from each edge), against OpenCV's erosion of the
// same region with the same cross.
#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "frame/primitives.h"

namespace {

// Measures 3x3 cross erosion of a noise image's interior, in the library and in OpenCV. Both runs
// start at pixel (1, 1) and cover (w - 2) x (h - 2) pixels, so the cross never reaches outside the
// buffer and no border has to be made up. Throughput counts the interior bytes alone, which keeps
// the two figures comparable.
const uint8_t kCross[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};

void BM_Erode_U8_Cross3(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> src = tzbench::NoiseImage(w, h), dst(src.size());
  for (auto _ : state) {
    // The offset w + 1 skips one row and one column. For 1920 x 1080 the region is 1918 x 1078,
    // and its outermost pixels still have real neighbours.
    if (!tzbench::Succeeded(state, Erode_U8(src.data() + w + 1, w, dst.data() + w + 1, w,
                                            {w - 2, h - 2}, kCross, {3, 3}, {1, 1})))
      break;
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w - 2} * (h - 2));
}

void BM_OpenCV_Erode_Cross3(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> src = tzbench::NoiseImage(w, h), dst(src.size());
  const cv::Mat srcMat(h, w, CV_8UC1, src.data()), dstMat(h, w, CV_8UC1, dst.data());
  const cv::Rect interior(1, 1, w - 2, h - 2);
  const cv::Mat srcRoi = srcMat(interior);
  // The view shares dst's storage and already has the result's size and type, so cv::erode writes
  // into dst instead of allocating.
  cv::Mat dstRoi = dstMat(interior);
  const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
  for (auto _ : state) {
    // OpenCV reads the parent image's pixels around a submatrix unless BORDER_ISOLATED is given,
    // so the neighbours here are the real ones too.
    cv::erode(srcRoi, dstRoi, cross);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w - 2} * (h - 2));
}

}  // namespace

BENCHMARK(BM_Erode_U8_Cross3)
    ->Args({tzbench::kFullHd.width, tzbench::kFullHd.height})
    ->Args({tzbench::kUhd.width, tzbench::kUhd.height});
BENCHMARK(BM_OpenCV_Erode_Cross3)
    ->Args({tzbench::kFullHd.width, tzbench::kFullHd.height})
    ->Args({tzbench::kUhd.width, tzbench::kUhd.height});
