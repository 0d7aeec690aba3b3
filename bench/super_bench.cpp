// Resize_U8 mode 8 (area averaging), through the dispatcher (the baseline
// build) and through BuildAvx2's entry, against OpenCV's cv::resize with
// INTER_AREA on the same 8-bit one-channel images, single-threaded; the
// driver's four-channel area averages likewise; and a memcpy moving as many
// bytes, the bandwidth limit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "frame/dispatch.h"
#include "frame/primitives.h"
#include "resize/front/resize_driver.h"

namespace {

// Times area-averaging downscales of 8-bit noise images, with the images built from the state's
// size arguments before the loop so that only the call and two compiler barriers are measured. The
// resize benchmarks count destination pixels as items, whatever the channel count, while the
// memcpy counts bytes, so the two kinds compare through time per iteration and not through their
// rates. The templates choose a build by a bool, and plain wrappers near the end name each
// instance for registration. MemcpyAreaSizes repeats the sizes of AreaSizes with the channel count
// as a fifth argument; the two lists must stay alike for the comparison to hold.
template <bool kAvx2>
void BM_Resize_U8_Super(benchmark::State& state) {
  // SkipWithError only marks the run, so the return is what keeps AVX2 instructions from running
  // on a processor without them. With kAvx2 false the test short-circuits and the baseline always
  // runs.
  if (kAvx2 && !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, InterpSuperSample);
  const auto entry = kAvx2 ? &tz_avx2::Resize_U8 : &Resize_U8;
  for (auto _ : state) {
    // One byte per pixel makes each step equal to its width, and both rectangles cover their whole
    // image. The factors are destination over source: 1920 / 3840 gives 0.5, and 1000 / 3840 about
    // 0.26.
    entry(im.src.data(), {im.sw, im.sh}, im.sw, {0, 0, im.sw, im.sh}, im.dst.data(), im.dw,
          {0, 0, im.dw, im.dh}, double(im.dw) / im.sw, double(im.dh) / im.sh, 0, 0,
          InterpSuperSample, im.work.data());
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  // The product is formed in 64 bits: at 1920 x 1080 an iteration adds 2,073,600 pixels, which
  // would pass a signed 32-bit value after 1036 iterations.
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

void BM_OpenCV_Resize_Area(benchmark::State& state) {
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, InterpSuperSample);
  // The matrix wraps the vector's memory without copying it, so im must outlive it. No step is
  // given, which makes OpenCV take the rows as packed.
  const cv::Mat src(im.sh, im.sw, CV_8UC1, im.src.data());
  // The destination already has the size and type that cv::resize asks for, so OpenCV writes into
  // im.dst and allocates nothing inside the timed loop.
  cv::Mat dst(im.dh, im.dw, CV_8UC1, im.dst.data());
  for (auto _ : state) {
    cv::resize(src, dst, cv::Size(im.dw, im.dh), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

// The driver's mode 8 on four-channel 8-bit images (Resize_U8 is
// one-channel), the baseline build and the AVX2 one.
template <bool kAvx2>
void BM_Driver_Super_U8_4ch(benchmark::State& state) {
  if (kAvx2 && !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, InterpSuperSample);
  // The one-channel images are replaced by rows four times as wide in bytes: 3840 pixels take
  // 15,360 bytes.
  im.src = tzbench::NoiseImage(im.sw * 4, im.sh);
  im.dst.assign(static_cast<size_t>(im.dw) * im.dh * 4, 0);
  int32_t size = 0;
  // The work buffer is sized again for four channels, because the channel count is one of the
  // inputs to its size.
  ResizeWorkSize({0, 0, im.sw, im.sh}, {0, 0, im.dw, im.dh}, 4, InterpSuperSample, &size);
  im.work.assign(static_cast<size_t>(size), 0);
  const auto driver = kAvx2 ? &tz_avx2::ResizeDriver : &tz_base::ResizeDriver;
  const double xf = double(im.dw) / im.sw, yf = double(im.dh) / im.sh;
  // The ratios are source over destination, the inverse of the factors that Resize_U8 takes, and
  // norm is the share of one source pixel in a destination pixel. Halving gives ratios of 2.0 and
  // a norm of 0.5 * 0.5 = 0.25. Steps are in bytes, widths and heights in pixels.
  const ResizeDriverArgs args{.src = im.src.data(),
                              .srcSize = {im.sw, im.sh},
                              .srcStep = im.sw * 4,
                              .dst = im.dst.data(),
                              .dstStep = im.dw * 4,
                              .dstX = 0,
                              .dstY = 0,
                              .dstWidth = im.dw,
                              .dstHeight = im.dh,
                              .xRatio = 1.0 / xf,
                              .yRatio = 1.0 / yf,
                              .xOffset = 0.0,
                              .yOffset = 0.0,
                              .norm = xf * yf,
                              .mode = ResizeMode::SuperSample,
                              .buffer = im.work.data(),
                              .layout = LayoutFour,
                              .sampleType = SampleU8};
  for (auto _ : state) {
    driver(args);
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

void BM_OpenCV_Resize_Area_4ch(benchmark::State& state) {
  tzbench::ResizeImages im = tzbench::MakeResizeImages(state, InterpSuperSample);
  im.src = tzbench::NoiseImage(im.sw * 4, im.sh);
  im.dst.assign(static_cast<size_t>(im.dw) * im.dh * 4, 0);
  // CV_8UC4 carries the channel count, so the width stays in pixels here, although the buffer was
  // made with im.sw * 4 bytes to a row.
  const cv::Mat src(im.sh, im.sw, CV_8UC4, im.src.data());
  cv::Mat dst(im.dh, im.dw, CV_8UC4, im.dst.data());
  for (auto _ : state) {
    cv::resize(src, dst, cv::Size(im.dw, im.dh), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(im.dst.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{im.dw} * im.dh);
}

// The bandwidth limit beside the area averages: a memcpy that moves as many
// bytes as the call does (the source read plus the destination written,
// half of them copied), for one channel and for four.
void BM_MemcpySuperBytes(benchmark::State& state) {
  const int64_t channels = state.range(4);
  // Halving one channel moves 3840 * 2160 + 1920 * 1080 = 10,368,000 bytes, so 5,184,000 are
  // copied. The largest case, halving with four channels, copies 20,736,000, which fits the int
  // cast below.
  const int64_t moved =
      channels * (state.range(0) * state.range(1) + state.range(2) * state.range(3));
  const std::vector<uint8_t> src = tzbench::NoiseImage(static_cast<int>(moved / 2), 1);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  // This reports moved, not the size copied, because a memcpy reads and writes each of its bytes.
  state.SetBytesProcessed(state.iterations() * moved);
}

void AreaSizes(benchmark::internal::Benchmark* b) {
  b->Args({3840, 2160, 1920, 1080});  // exact halving
  b->Args({3840, 2160, 1280, 720});   // a third
  b->Args({3840, 2160, 1000, 700});   // fractional
  b->ArgNames({"sw", "sh", "dw", "dh"});
  b->Unit(benchmark::kMicrosecond);
}

void MemcpyAreaSizes(benchmark::internal::Benchmark* b) {
  for (int64_t channels : {1, 4}) {
    b->Args({3840, 2160, 1920, 1080, channels});
    b->Args({3840, 2160, 1280, 720, channels});
    b->Args({3840, 2160, 1000, 700, channels});
  }
  // The names only label positions. BM_MemcpySuperBytes reads its values by index, so the
  // arguments must stay in this order with the channel count last.
  b->ArgNames({"sw", "sh", "dw", "dh", "ch"});
  b->Unit(benchmark::kMicrosecond);
}

void BM_Resize_U8_SuperSample(benchmark::State& s) { BM_Resize_U8_Super<false>(s); }
void BM_Resize_U8_SuperSample_Avx2(benchmark::State& s) { BM_Resize_U8_Super<true>(s); }
void BM_Driver_SuperSample_U8_4ch(benchmark::State& s) { BM_Driver_Super_U8_4ch<false>(s); }
void BM_Driver_SuperSample_U8_4ch_Avx2(benchmark::State& s) { BM_Driver_Super_U8_4ch<true>(s); }

}  // namespace

BENCHMARK(BM_Resize_U8_SuperSample)->Apply(AreaSizes);
BENCHMARK(BM_Resize_U8_SuperSample_Avx2)->Apply(AreaSizes);
BENCHMARK(BM_OpenCV_Resize_Area)->Apply(AreaSizes);
BENCHMARK(BM_Driver_SuperSample_U8_4ch)->Apply(AreaSizes);
BENCHMARK(BM_Driver_SuperSample_U8_4ch_Avx2)->Apply(AreaSizes);
BENCHMARK(BM_OpenCV_Resize_Area_4ch)->Apply(AreaSizes);
BENCHMARK(BM_MemcpySuperBytes)->Apply(MemcpyAreaSizes);
