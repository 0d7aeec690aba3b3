// A plain, independent model of the selection-boundary overlay: the viewer
// region scaled with the bilinear formula of the 8-bit linear resize (Q14
// weights; one rounding in the border strips, two inside), a 0/255 map at
// 128, the map pixels on the frame or with a 4-neighbour at 0 as boundary,
// painted from the stripe or solid colour image shifted by the phase.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tztest {

// Bilinear scaling of an 8-bit image (stride = width) to dw x dh, pixel
// centres mapped by (d + 0.5) * s / d - 0.5.
inline std::vector<uint8_t> ReferenceScale(const std::vector<uint8_t>& src, int sw, int sh, int dw,
                                           int dh) {
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh, 0);
  if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return out;
  const double xRatio = 1.0 / (static_cast<double>(dw) / sw);
  const double yRatio = 1.0 / (static_cast<double>(dh) / sh);
  struct Tap {
    int i;
    int w;
    bool border;
  };
  auto tap = [](int d, double ratio, int size) {
    const double c = (d + 0.5) * ratio + (0.0 - 0.5);
    const double i = std::floor(c);
    const double f = c - i;
    Tap t;
    t.i = static_cast<int>(i);
    t.w = static_cast<int>(f * 16384 + 1e-7);
    t.border = c < 0 || c >= size - 1;
    return t;
  };
  auto at = [&](int x, int y) {
    x = x < 0 ? 0 : x >= sw ? sw - 1 : x;
    y = y < 0 ? 0 : y >= sh ? sh - 1 : y;
    return static_cast<int>(src[static_cast<size_t>(y) * sw + x]);
  };
  for (int y = 0; y < dh; ++y) {
    const Tap ty = tap(y, yRatio, sh);
    for (int x = 0; x < dw; ++x) {
      const Tap tx = tap(x, xRatio, sw);
      int v;
      if (ty.border) {
        // Top or bottom strip: one Q14 blend along the row of the clamped tap.
        const int row = ty.i < 0 ? 0 : sh - 1;
        v = ((16384 - tx.w) * at(tx.i, row) + tx.w * at(tx.i + 1, row) + 8192) >> 14;
      } else if (tx.border) {
        const int col = tx.i < 0 ? 0 : sw - 1;
        v = ((16384 - ty.w) * at(col, ty.i) + ty.w * at(col, ty.i + 1) + 8192) >> 14;
      } else {
        const int upper = (at(tx.i, ty.i) * (16384 - tx.w) + at(tx.i + 1, ty.i) * tx.w + 128) >> 8;
        const int lower =
            (at(tx.i, ty.i + 1) * (16384 - tx.w) + at(tx.i + 1, ty.i + 1) * tx.w + 128) >> 8;
        v = (upper * (16384 - ty.w) + lower * ty.w + 524288) >> 20;
      }
      out[static_cast<size_t>(y) * dw + x] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

// 255 where a pixel of the 0/255 map is set and lies on the frame or next to
// a 0 (4-neighbourhood); the whole map when it is under 3 pixels either way.
inline std::vector<uint8_t> ReferenceBoundaryMap(const std::vector<uint8_t>& scaled, int w, int h,
                                                 bool inverse) {
  std::vector<uint8_t> map(scaled.size()), out(scaled.size(), 0);
  for (size_t i = 0; i < scaled.size(); ++i) {
    const uint8_t v = inverse ? static_cast<uint8_t>(255 - scaled[i]) : scaled[i];
    map[i] = v >= 128 ? 255 : 0;
  }
  if (w < 3 || h < 3) return map;
  auto set = [&](int x, int y) { return map[static_cast<size_t>(y) * w + x] != 0; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!set(x, y)) continue;
      const bool frame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (frame || !set(x - 1, y) || !set(x + 1, y) || !set(x, y - 1) || !set(x, y + 1))
        out[static_cast<size_t>(y) * w + x] = 255;
    }
  return out;
}

// The boundary colour image: stripes 6 pixels wide along the diagonal, or
// one solid BGRA colour; (w + 12) x h pixels.
inline std::vector<uint8_t> ReferenceColorImage(int w, int h, bool stripes, const uint8_t bgra[4]) {
  const int cw = w + 12;
  std::vector<uint8_t> img(static_cast<size_t>(cw) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < cw; ++x) {
      uint8_t* p = &img[(static_cast<size_t>(y) * cw + x) * 4];
      if (stripes)
        std::memset(p, (x + y) % 12 < 6 ? 0xFF : 0x00, 4);
      else
        std::memcpy(p, bgra, 4);
    }
  return img;
}

// The painted overlay: boundary pixels take the colour image's pixel
// (x + phase, y) with alpha 255, everything else is 0.
inline std::vector<uint8_t> ReferenceOverlay(const std::vector<uint8_t>& boundary, int w, int h,
                                             const std::vector<uint8_t>& colorImage, int phase) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      if (!boundary[i]) continue;
      std::memcpy(&out[i * 4], &colorImage[(static_cast<size_t>(y) * (w + 12) + x + phase) * 4], 3);
      out[i * 4 + 3] = 255;
    }
  return out;
}

}  // namespace tztest
