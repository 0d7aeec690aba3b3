// The 8-bit one-channel linear interior kernel on its own (tables built
// here the way the driver builds them, clamped to the interior), beside
// cv::resize INTER_LINEAR on the same images: how much of a whole resize
// the two-row ring and its passes take in the baseline and AVX2 builds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "bench_common.h"
#include "resize/nearest_linear/linear_interior.h"

namespace {

// Times the linear interior kernel alone, without the set-up a whole resize does, next to a full
// cv::resize. A benchmark argument picks an entry of kScales; Build turns it into offset and
// weight tables through Axis, once per axis, and the kernel then runs on those tables in the timed
// loop. The tables and both ring rows are made before timing starts, so their cost is not in the
// kernel's figure.
struct Scale {
  tzbench::Size src, dst;
};
// The ratios exercise different weights. Halving puts every sample midway between two pixels
// (weight 8192), while 3840 to 1280 gives c = 3 * d + 1, exactly on a pixel (weight 0).
const Scale kScales[] = {{{1920, 1080}, {3840, 2160}},
                         {{3840, 2160}, {1920, 1080}},
                         {{1000, 700}, {1920, 1080}},
                         {{3840, 2160}, {1280, 720}}};

// Horizontal weights are stored as (left, right) pairs, two per destination column; vertically
// just the lower row's weight is kept, one per destination row. Each ring has room for one
// destination row and 16 spare entries.
struct Tables {
  std::vector<int32_t> colOfs, rowOfs;
  std::vector<int16_t> xW;
  std::vector<uint16_t> yW;
  std::vector<int16_t> ring0, ring1;
};

// Source coordinate c = (d + 0.5) * ratio - 0.5, left tap floor(c) kept to
// 0 .. size - 2, Q14 weight of the right (lower) tap.
void Axis(int srcLen, int dstLen, std::vector<int32_t>& ofs, std::vector<int32_t>& w) {
  const double ratio = static_cast<double>(srcLen) / dstLen;
  ofs.resize(dstLen);
  w.resize(dstLen);
  for (int d = 0; d < dstLen; ++d) {
    // For 1920 to 3840, d = 0 gives -0.25, clamped to 0; d = 1 gives 0.25, so offset 0 and weight
    // 4096.
    double c = (d + 0.5) * ratio - 0.5;
    if (c < 0) c = 0;
    // Keeps floor(c) at srcLen - 2 or below, so the right tap is still a source pixel. With srcLen
    // 1920, d = 3839 gives 1919.25, clamped to 1918.999999: offset 1918, weight 16383.
    if (c > srcLen - 1.000001) c = srcLen - 1.000001;
    const double f = std::floor(c);
    ofs[d] = static_cast<int32_t>(f);
    // The cast truncates, so the small addend keeps a product that rounding left just under a
    // whole number from losing a step.
    w[d] = static_cast<int32_t>((c - f) * 16384 + 1e-7);
  }
}

Tables Build(const Scale& s) {
  Tables t;
  std::vector<int32_t> wx, wy;
  Axis(s.src.width, s.dst.width, t.colOfs, wx);
  Axis(s.src.height, s.dst.height, t.rowOfs, wy);
  // Row numbers become offsets from the image start; with one byte a pixel, row 2 of a 1920-wide
  // source is 3840.
  for (auto& r : t.rowOfs) r *= s.src.width;
  for (int32_t w : wx) {
    // The pair sums to 16384, one in Q14: weight 4096 gives (12288, 4096). Both halves fit
    // int16_t.
    t.xW.push_back(static_cast<int16_t>(16384 - w));
    t.xW.push_back(static_cast<int16_t>(w));
  }
  for (int32_t w : wy) t.yW.push_back(static_cast<uint16_t>(w));
  t.ring0.resize(s.dst.width + 16);
  t.ring1.resize(s.dst.width + 16);
  return t;
}

template <ResizeLinearInteriorFn kFn>
void BM_LinearInteriorU8(benchmark::State& state) {
  const Scale& s = kScales[state.range(0)];
  // The test has to come before the kernel runs, as AVX2 instructions fault on a processor without
  // them.
  if (kFn == &tz_avx2::ResizeLinearInterior_U8_1ch && !__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  const auto src = tzbench::NoiseImage(s.src.width, s.src.height);
  std::vector<uint8_t> dst(static_cast<size_t>(s.dst.width) * s.dst.height);
  Tables t = Build(s);
  for (auto _ : state) {
    kFn(src.data(), dst.data(), s.src.width, s.dst.width, s.dst.width, s.dst.height,
        t.rowOfs.data(), t.colOfs.data(), t.yW.data(), t.xW.data(), t.ring0.data(), t.ring1.data(),
        0, 0);
    benchmark::DoNotOptimize(dst.data());
  }
  // The argument is a bare index, so the label shows the sizes, as in 1920x1080->3840x2160.
  state.SetLabel(std::to_string(s.src.width) + "x" + std::to_string(s.src.height) + "->" +
                 std::to_string(s.dst.width) + "x" + std::to_string(s.dst.height));
}

void BM_OpenCvLinearU8(benchmark::State& state) {
  const Scale& s = kScales[state.range(0)];
  auto src = tzbench::NoiseImage(s.src.width, s.src.height);
  cv::Mat in(s.src.height, s.src.width, CV_8UC1, src.data());
  // Allocated at the final size, so cv::resize reuses the buffer and no allocation is timed.
  cv::Mat out(s.dst.height, s.dst.width, CV_8UC1);
  for (auto _ : state) {
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
  state.SetLabel(std::to_string(s.src.width) + "x" + std::to_string(s.src.height) + "->" +
                 std::to_string(s.dst.width) + "x" + std::to_string(s.dst.height));
}

// DenseRange includes both ends, so 0 to 3 covers kScales exactly. A change in that table's length
// needs the same change in all three registrations.
BENCHMARK(BM_OpenCvLinearU8)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearInteriorU8<&tz_base::ResizeLinearInterior_U8_1ch>)
    ->Name("BM_LinearInteriorU8_Base")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearInteriorU8<&tz_avx2::ResizeLinearInterior_U8_1ch>)
    ->Name("BM_LinearInteriorU8_Avx2")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
