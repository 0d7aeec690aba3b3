// Independent references for the separable path's tests: the filter kernels
// from their closed forms, and a pixel-centred separable resize in double.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace septest {

inline double KernelRadius(int mode) { return mode == 2 ? 1.0 : mode == 16 ? 3.0 : 2.0; }

// The kernels in exact form (polynomials in t from B and C; Lagrange and
// Lanczos from their definitions).
inline double Kernel(int mode, double t) {
  t = std::fabs(t);
  switch (mode) {
    case 2:
      return t < 1.0 ? 1.0 - t : 0.0;
    case 4:
      if (t < 1.0) return 0.5 * t * t * t - t * t - 0.5 * t + 1.0;
      if (t < 2.0) return -t * t * t / 6.0 + t * t - 11.0 * t / 6.0 + 1.0;
      return 0.0;
    case 16: {
      if (t >= 3.0) return 0.0;
      if (t == 0.0) return 1.0;
      const double pi = 3.14159265358979323846;
      return 3.0 * std::sin(pi * t) * std::sin(pi * t / 3.0) / (pi * pi * t * t);
    }
    default: {
      const double B = mode == 5 ? 1.0 : mode == 6 ? 0.0 : 0.5;
      const double C = mode == 5 ? 0.0 : mode == 6 ? 0.5 : 0.3;
      if (t < 1.0)
        return ((12 - 9 * B - 6 * C) * t * t * t + (-18 + 12 * B + 6 * C) * t * t + (6 - 2 * B)) /
               6;
      if (t < 2.0)
        return ((-B - 6 * C) * t * t * t + (6 * B + 30 * C) * t * t + (-12 * B - 48 * C) * t +
                (8 * B + 24 * C)) /
               6;
      return 0.0;
    }
  }
}

// One axis: for each destination d of first .. first + n - 1 the clamped
// source positions and normalised weights. Pixel k covers [k, k + 1); the
// destination's centre maps to x = (d + 0.5) ratio + offset and its taps
// are measured from x to the source centres k + 0.5, the support widened by
// a reducing ratio.
struct AxisTaps {
  std::vector<std::vector<int32_t>> index;
  std::vector<std::vector<double>> weight;
};

inline AxisTaps ReferenceAxis(int mode, int32_t size, int32_t first, int32_t n, double ratio,
                              double offset) {
  AxisTaps a;
  const double stretch = ratio > 1.0 ? ratio : 1.0;
  const double support = KernelRadius(mode) * stretch;
  for (int32_t j = 0; j < n; ++j) {
    const double x = (first + j + 0.5) * ratio + offset;
    std::vector<int32_t> idx;
    std::vector<double> w;
    double sum = 0.0;
    for (int64_t k = static_cast<int64_t>(std::floor(x - 0.5 - support)) - 1;
         k <= static_cast<int64_t>(std::ceil(x - 0.5 + support)) + 1; ++k) {
      const double v = Kernel(mode, (x - (k + 0.5)) / stretch);
      if (v == 0.0) continue;
      idx.push_back(static_cast<int32_t>(k < 0 ? 0 : k >= size ? size - 1 : k));
      w.push_back(v);
      sum += v;
    }
    for (double& v : w) v /= sum;
    a.index.push_back(idx);
    a.weight.push_back(w);
  }
  return a;
}

// The resized rectangle, channel c of pixel (x, y) at (y * width + x) * C + c,
// from a source whose channel c of pixel (i, r) is at(i, r, c).
template <typename At>
std::vector<double> ReferenceResize(int mode, int32_t srcWidth, int32_t srcHeight, int32_t channels,
                                    int32_t dstX, int32_t dstY, int32_t width, int32_t height,
                                    double xRatio, double yRatio, double xOffset, double yOffset,
                                    At at) {
  const AxisTaps ax = ReferenceAxis(mode, srcWidth, dstX, width, xRatio, xOffset);
  const AxisTaps ay = ReferenceAxis(mode, srcHeight, dstY, height, yRatio, yOffset);
  std::vector<double> out(static_cast<size_t>(width) * height * channels, 0.0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      for (int32_t c = 0; c < channels; ++c) {
        double s = 0.0;
        for (size_t ty = 0; ty < ay.index[y].size(); ++ty) {
          double r = 0.0;
          for (size_t tx = 0; tx < ax.index[x].size(); ++tx)
            r += ax.weight[x][tx] * at(ax.index[x][tx], ay.index[y][ty], c);
          s += ay.weight[y][ty] * r;
        }
        out[(static_cast<size_t>(y) * width + x) * channels + c] = s;
      }
  return out;
}

}  // namespace septest
