// The main driver's carve of the caller's work buffer into ResizeWork.
#include <cstddef>
#include <cstdint>

#include "resize/front/resize_driver.h"

namespace TZ_BUILD_NS {
namespace {

uint8_t* AlignUp(uint8_t* p, uintptr_t alignment) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(p);
  return p + ((alignment - v % alignment) % alignment);
}

// Places count elements of elemSize bytes at the next multiple of alignment.
void* Place(ResizeWork* work, uintptr_t alignment, ptrdiff_t count, ptrdiff_t elemSize) {
  uint8_t* p = AlignUp(work->end, alignment);
  work->end = p + (count > 0 ? count * elemSize : 0);
  return p;
}

}  // namespace

ResizeWork CarveResizeTables(void* buffer, ResizeMode mode, SampleType sampleType,
                             int32_t dstWidth, int32_t dstHeight) {
  ResizeWork w{};
  w.end = AlignUp(static_cast<uint8_t*>(buffer), 16);
  if (mode == ResizeMode::SuperSample) return w;  // the kernel takes the whole buffer as its row
  const ptrdiff_t W = dstWidth, H = dstHeight;
  w.colOfs = static_cast<int32_t*>(Place(&w, 16, W, 4));
  w.rowOfs = static_cast<int32_t*>(Place(&w, 16, H, 4));
  if (mode == ResizeMode::Linear) {
    const bool q14 = sampleType == SampleU8;
    w.xW = Place(&w, 32, q14 ? 2 * W : W, q14 ? 2 : 4);
    w.yW = Place(&w, 32, H, q14 ? 2 : 4);
  } else if (IsCubicMode(mode)) {
    w.xFrac = static_cast<float*>(Place(&w, 64, W, 4));
    w.yFrac = static_cast<float*>(Place(&w, 64, H, 4));
  } else if (mode == ResizeMode::Lanczos3) {
    w.xFrac = static_cast<float*>(Place(&w, 32, W, 4));
    w.yFrac = static_cast<float*>(Place(&w, 32, H, 4));
  }
  return w;
}

void CarveResizeRings(ResizeWork* w, ResizeMode mode, SampleType sampleType,
                      const ResizeLayout& layout, int32_t dstWidth, int32_t dstHeight,
                      const ResizeBorderCounts& n) {
  const ptrdiff_t W = dstWidth, H = dstHeight;
  const int32_t channels = layout.channels;
  if (mode == ResizeMode::Linear) {
    const bool packed = IsInterleaved(layout);
    const ptrdiff_t r = (W - n.left[0] - n.right[0]) * (packed ? channels : 1);
    const ptrdiff_t elem = sampleType == SampleU8 ? 2 : 4;
    w->ring[0] = Place(w, 32, r, elem);
    w->ring[1] = Place(w, sampleType == SampleU8 && packed ? 16 : 32, r, elem);
  } else if (IsCubicMode(mode)) {
    const ptrdiff_t r = (W - n.left[1] - n.right[1]) * channels;
    for (int k = 0; k < 4; ++k) w->ring[k] = Place(w, 64, r, 4);
    w->xW = Place(w, 32, 4 * W, 4);
    w->yW = Place(w, 32, 4 * H, 4);
  } else if (mode == ResizeMode::Lanczos3) {
    const ptrdiff_t r = (W - n.left[2] - n.right[2]) * channels;
    for (int k = 0; k < 6; ++k) w->ring[k] = Place(w, 32, r, 4);
    w->xW = Place(w, 32, 6 * W, 4);
    w->yW = Place(w, 32, 6 * H, 4);
  }
}

}  // namespace TZ_BUILD_NS
