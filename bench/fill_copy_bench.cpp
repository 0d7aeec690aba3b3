// Fill and masked copy as the boundary pipeline runs them, against OpenCV
// on the same buffers, and memcpy of the same bytes as the bandwidth limit.
// The masked copy's mask is a one-pixel outline of a few blobs, the shape a
// selection boundary has.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "frame/primitives.h"

namespace {

// Measures a constant fill and a masked four-channel copy, each beside its OpenCV counterpart,
// with memcpy runs of matching byte counts for scale. Buffers and masks are made before the timed
// loop, and the OpenCV matrices are views of vectors of the same sizes. Throughput is counted over
// the whole image in both pairs, so a masked copy's figure tells how fast the image is covered,
// not how many bytes the mask lets through.
void BM_Fill_U8(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h);
  for (auto _ : state) {
    // SkipWithError does not leave the loop by itself, so a failed call must break out.
    if (!tzbench::Succeeded(state, Fill_U8(0, dst.data(), w, {w, h}))) break;
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h);
}

void BM_OpenCV_SetTo(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> dst(static_cast<size_t>(w) * h);
  cv::Mat dstMat(h, w, CV_8UC1, dst.data());
  for (auto _ : state) {
    // dstMat is a header over dst, so the fill lands in the vector that DoNotOptimize keeps alive.
    dstMat.setTo(cv::Scalar(0));
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h);
}

// memcpy of `bytesPerPixel` bytes a pixel.
void BM_MemcpyFillCopyBytes(benchmark::State& state) {
  // The third argument is the bytes per pixel: 1 moves as much as the fill writes, 4 as much as a
  // full four-channel copy. At 1920 x 1080 x 4 that is 8294400 bytes. The cast comes first so the
  // product is formed in size_t.
  const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * state.range(2);
  std::vector<uint8_t> src = tzbench::NoiseImage(static_cast<int>(bytes), 1), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// One-pixel outlines of a few blobs of different sizes.
std::vector<uint8_t> OutlineMask(int w, int h) {
  std::vector<uint8_t> mask(static_cast<size_t>(w) * h, 0);
  // Drawing through this header writes straight into mask, which is why returning the vector is
  // enough.
  cv::Mat m(h, w, CV_8UC1, mask.data());
  // Sizes based on the shorter side keep the round shapes inside the image. At 1920 x 1080, s is
  // 1080, and the first circle has centre (1280, 360) and radius 180.
  const int s = std::min(w, h);
  // LINE_8 draws without antialiasing, so the mask holds just 0 and 255.
  cv::ellipse(m, {w / 3, h / 2}, {s / 4, s / 3}, 15, 0, 360, cv::Scalar(255), 1, cv::LINE_8);
  cv::circle(m, {2 * w / 3, h / 3}, s / 6, cv::Scalar(255), 1, cv::LINE_8);
  cv::circle(m, {3 * w / 4, 3 * h / 4}, s / 10, cv::Scalar(255), 1, cv::LINE_8);
  cv::rectangle(m, {w / 10, h / 10}, {w / 5, h / 4}, cv::Scalar(255), 1, cv::LINE_8);
  return mask;
}

void BM_CopyMasked_U8_4ch(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  // A one-channel noise image 4 * w wide serves as w four-byte pixels a row, hence the row step of
  // 4 * w in the copy, while the mask's step is w.
  std::vector<uint8_t> src = tzbench::NoiseImage(4 * w, h), dst(src.size(), 0),
                       mask = OutlineMask(w, h);
  for (auto _ : state) {
    if (!tzbench::Succeeded(
            state, CopyMasked_U8_4ch(src.data(), 4 * w, dst.data(), 4 * w, {w, h}, mask.data(), w)))
      break;
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 4);
}

void BM_OpenCV_CopyToMasked(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint8_t> src = tzbench::NoiseImage(4 * w, h), dst(src.size(), 0),
                       mask = OutlineMask(w, h);
  const cv::Mat srcMat(h, w, CV_8UC4, src.data()), maskMat(h, w, CV_8UC1, mask.data());
  cv::Mat dstMat(h, w, CV_8UC4, dst.data());
  for (auto _ : state) {
    // dstMat already has the source's size and type, so copyTo keeps its storage and changes just
    // the pixels under the mask.
    srcMat.copyTo(dstMat, maskMat);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{w} * h * 4);
}

// Expands to one chained expression without a closing semicolon; the caller supplies it.
#define TZ_SIZES(b)                                          \
  b->Args({tzbench::kFullHd.width, tzbench::kFullHd.height}) \
      ->Args({tzbench::kUhd.width, tzbench::kUhd.height})
// As TZ_SIZES, with n as a third argument, which the memcpy benchmark reads as range(2).
#define TZ_SIZES_BPP(b, n)                                      \
  b->Args({tzbench::kFullHd.width, tzbench::kFullHd.height, n}) \
      ->Args({tzbench::kUhd.width, tzbench::kUhd.height, n})

BENCHMARK(BM_Fill_U8)->Apply([](benchmark::internal::Benchmark* b) { TZ_SIZES(b); });
BENCHMARK(BM_OpenCV_SetTo)->Apply([](benchmark::internal::Benchmark* b) { TZ_SIZES(b); });
// Four runs: both image sizes at one byte a pixel, then both at four.
BENCHMARK(BM_MemcpyFillCopyBytes)->Apply([](benchmark::internal::Benchmark* b) {
  TZ_SIZES_BPP(b, 1);
  TZ_SIZES_BPP(b, 4);
});
BENCHMARK(BM_CopyMasked_U8_4ch)->Apply([](benchmark::internal::Benchmark* b) { TZ_SIZES(b); });
BENCHMARK(BM_OpenCV_CopyToMasked)->Apply([](benchmark::internal::Benchmark* b) { TZ_SIZES(b); });

}  // namespace
