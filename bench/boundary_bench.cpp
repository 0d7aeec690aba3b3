// One selection-boundary update: our image work against the same steps
// composed from OpenCV, on the same mask and colour image.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

#include "bench_common.h"
#include "selection_boundary.h"

namespace {

// Times one redraw of a selection outline, once through PaintBoundaryFromViewer and once as a
// chain of OpenCV calls. Both benchmarks build the same inputs before the timed loop: a 0/255 mask
// at viewer size, a striped four-channel colour image, and a zeroed target. The colour image is 12
// columns wider than the target, so it can be read from a shifted start column and still cover
// every target pixel.
struct Update {
  int w, h, vw, vh;
  std::vector<uint8_t> viewer, colors, target;
  Update(int width, int height, double scale)
      : w(width),
        h(height),
        vw(static_cast<int>(width * scale)),
        vh(static_cast<int>(height * scale)) {
    viewer.assign(static_cast<size_t>(vw) * vh, 0);
    // A few soft blobs, as a brushed selection looks.
    const double cx[3] = {0.3, 0.6, 0.75}, cy[3] = {0.4, 0.55, 0.3}, r[3] = {0.2, 0.15, 0.1};
    for (int y = 0; y < vh; ++y)
      for (int x = 0; x < vw; ++x)
        for (int b = 0; b < 3; ++b) {
          // The radius follows vh on both axes, so the blobs stay circular: a 1152 x 648 viewer
          // gives the first one a radius of 0.2 * 648 = 129.6 pixels.
          const double dx = x - cx[b] * vw, dy = y - cy[b] * vh, rr = r[b] * vh;
          if (dx * dx + dy * dy < rr * rr) viewer[static_cast<size_t>(y) * vw + x] = 255;
        }
    colors.assign(static_cast<size_t>(w + 12) * h * 4, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w + 12; ++x)
        if ((x + y) % 12 < 6)
          for (int k = 0; k < 4; ++k)
            colors[(static_cast<size_t>(y) * (w + 12) + x) * 4 + k] = 0xFF;
    target.assign(static_cast<size_t>(w) * h * 4, 0);
  }
};

void Args(benchmark::internal::Benchmark* b) {
  // The third argument is the viewer scale in tenths, since arguments are integers: 6 gives 0.6,
  // where the mask is enlarged to the target, and 14 gives 1.4, where it is reduced.
  for (int s : {0, 1})
    for (int scale : {6, 14}) b->Args({s == 0 ? 1920 : 3840, s == 0 ? 1080 : 2160, scale});
  b->Unit(benchmark::kMillisecond);
}

void BM_BoundaryUpdate_Tz(benchmark::State& state) {
  Update u(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
           state.range(2) / 10.0);
  for (auto _ : state) {
    boundary::PaintBoundaryFromViewer(nullptr, u.viewer.data(), u.vw, u.vh, u.w, u.h, false,
                                      u.target.data(), static_cast<int64_t>(u.target.size()),
                                      u.colors.data(), 3);
    benchmark::DoNotOptimize(u.target.data());
  }
}
BENCHMARK(BM_BoundaryUpdate_Tz)->Apply(Args);

void BM_BoundaryUpdate_OpenCV(benchmark::State& state) {
  Update u(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
           state.range(2) / 10.0);
  cv::Mat viewer(u.vh, u.vw, CV_8UC1, u.viewer.data());
  cv::Mat colors(u.h, u.w + 12, CV_8UC4, u.colors.data());
  cv::Mat target(u.h, u.w, CV_8UC4, u.target.data());
  const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, {3, 3});
  cv::Mat scaled, binary, eroded, edge;
  std::vector<cv::Mat> planes;
  for (auto _ : state) {
    cv::resize(viewer, scaled, {u.w, u.h}, 0, 0, cv::INTER_LINEAR);
    cv::threshold(scaled, binary, 127, 255, cv::THRESH_BINARY);
    cv::threshold(binary, binary, 127, 255, cv::THRESH_BINARY);
    // The constant 0 border counts everything outside the image as unselected, so a selection
    // touching the image edge gets an outline there too.
    cv::erode(binary, eroded, cross, {-1, -1}, 1, cv::BORDER_CONSTANT, 0);
    // The cross contains its centre, so eroded is a subset of binary and the XOR leaves just the
    // selected pixels that erosion removed.
    cv::bitwise_xor(binary, eroded, edge);
    // A masked copyTo leaves pixels outside the mask as they were, so the previous iteration's
    // outline has to be cleared first.
    target.setTo(0);
    colors(cv::Rect(3, 0, u.w, u.h)).copyTo(target, edge);
    cv::split(target, planes);
    // Alpha comes from the edge, not from the stripes. Target pixel (3, 0) reads colour column 6,
    // an all-zero stripe; if it is on the edge it ends as opaque black.
    planes[3] = edge;
    cv::merge(planes, target);
    benchmark::DoNotOptimize(target.data);
  }
}
BENCHMARK(BM_BoundaryUpdate_OpenCV)->Apply(Args);

}  // namespace
