#include "selection_boundary.h"

#include <emmintrin.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "frame/primitives.h"

namespace boundary {
namespace {

constexpr const char* kEntryFormat = "FUNCTION : %s%s";
constexpr const char* kEntry = "() entry";
constexpr const char* kEnd = "() end";

// The structuring element of the erosion: the pixel and its four direct
// neighbours.
constexpr uint8_t kCross[9] = {0, 1, 0, 1, 1, 1, 0, 1, 0};

void Log(LogFn log, const char* format, const char* a, const char* b = nullptr) {
  if (!log) return;
  if (b)
    log(format, a, b);
  else
    log(format, a);
}

// The entry line of one step now, its end line when the scope closes on the
// step's normal exit; the early returns that log no end leave through Abort.
class ScopedStepLog {
 public:
  ScopedStepLog(LogFn log, const char* name) : m_log(log), m_name(name) {
    Log(m_log, kEntryFormat, m_name, kEntry);
  }
  ~ScopedStepLog() {
    if (m_name) Log(m_log, kEntryFormat, m_name, kEnd);
  }
  ScopedStepLog(const ScopedStepLog&) = delete;
  ScopedStepLog& operator=(const ScopedStepLog&) = delete;

  int32_t Abort(int32_t result) {
    m_name = nullptr;
    return result;
  }

 private:
  LogFn m_log;
  const char* m_name;
};

// A byte buffer of one run, from a non-throwing new[]; null without memory.
std::unique_ptr<uint8_t[]> NewBytes(size_t n) {
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n ? n : 1]);
}

size_t Area(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return 0;
  return static_cast<size_t>(width) * static_cast<size_t>(height);
}

// The alpha byte of each of n 4-byte pixels becomes its map byte; the colour
// bytes stay. Sixteen pixels a step: the map bytes are widened into the top
// byte of 32-bit lanes and merged under a mask.
void SetAlphaFromMap(uint8_t* pixels, const uint8_t* map, size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(map + i));
    const __m128i lo = _mm_unpacklo_epi8(zero, m), hi = _mm_unpackhi_epi8(zero, m);
    const __m128i a[4] = {_mm_unpacklo_epi16(zero, lo), _mm_unpackhi_epi16(zero, lo),
                          _mm_unpacklo_epi16(zero, hi), _mm_unpackhi_epi16(zero, hi)};
    for (int k = 0; k < 4; ++k) {
      auto* p = reinterpret_cast<__m128i*>(pixels + 4 * (i + 4 * k));
      _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), colour), a[k]));
    }
  }
  for (; i < n; ++i) pixels[4 * i + 3] = map[i];
}

}  // namespace

bool RangesOverlap(int32_t a, int32_t aLength, int32_t b, int32_t bLength) {
  return int64_t{a} + aLength - 1 >= b && int64_t{b} + bLength - 1 >= a;
}

Roi IntersectRoi(const Roi& a, const Roi& b) {
  Roi r = {0, 0, 0, 0, 0};
  if (!RangesOverlap(a.nX, a.nWidth, b.nX, b.nWidth) ||
      !RangesOverlap(a.nY, a.nHeight, b.nY, b.nHeight))
    return r;
  auto axis = [](int32_t aStart, int32_t aLength, int32_t bStart, int32_t bLength, int32_t& start,
                 int32_t& length) {
    const int64_t aEnd = int64_t{aStart} + aLength, bEnd = int64_t{bStart} + bLength;
    const int64_t s = aStart > bStart ? aStart : bStart;
    const int64_t e = aEnd < bEnd ? aEnd : bEnd;
    start = static_cast<int32_t>(s);
    // Both ends lie within int32 plus a length; the overlap test keeps e > s.
    length = static_cast<int32_t>(e - s);
  };
  axis(a.nX, a.nWidth, b.nX, b.nWidth, r.nX, r.nWidth);
  axis(a.nY, a.nHeight, b.nY, b.nHeight, r.nY, r.nHeight);
  return r;
}

bool RoiOutsideMask(const Roi& r, int32_t maskWidth, int32_t maskHeight) {
  return r.nX < 0 || r.nY < 0 || r.nWidth < 0 || r.nHeight < 0 ||
         int64_t{r.nX} + r.nWidth > maskWidth || int64_t{r.nY} + r.nHeight > maskHeight;
}

bool IntersectedRowsPresent(const uint8_t* const* rows, const Roi& intersection) {
  if (intersection.nWidth < 1) return true;
  for (int32_t r = 0; r < intersection.nHeight; ++r)
    if (!rows[int64_t{intersection.nY} + r]) return false;
  return true;
}

bool ViewerBufferFits(int32_t width, int32_t height) {
  return int64_t{width} * int64_t{height} <= INT32_MAX;
}

void CopyIntersectedRows(const uint8_t* const* rows, const Roi& intersection, const Roi& viewer,
                         uint8_t* viewerBuffer) {
  if (intersection.nWidth < 1) return;
  const ptrdiff_t stride = viewer.nWidth;
  const ptrdiff_t column = ptrdiff_t{intersection.nX} - viewer.nX;
  for (int32_t r = 0; r < intersection.nHeight; ++r) {
    const ptrdiff_t row = ptrdiff_t{intersection.nY} - viewer.nY + r;
    std::memcpy(viewerBuffer + row * stride + column, rows[intersection.nY + r] + intersection.nX,
                static_cast<size_t>(intersection.nWidth));
  }
}

int32_t StretchRoiMaskToRoiBuffer(LogFn log, const uint8_t* source, uint8_t* scaled,
                                  int32_t dstWidth, int32_t dstHeight, int32_t srcWidth,
                                  int32_t srcHeight) {
  if (!scaled) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : pScaledROIMaskBuffer",
        "CGDIDrawHelper::m_fnStretchROIMaskToROIBuffer");
    return kPointer;
  }
  std::memset(scaled, 0, Area(dstWidth, dstHeight));
  // Without pixels on either side the resize has nothing to do (it would
  // refuse the rectangles): the mask stays zero.
  if (srcWidth < 1 || srcHeight < 1 || dstWidth < 1 || dstHeight < 1) return kOk;
  const ImageRect src = {0, 0, srcWidth, srcHeight}, dst = {0, 0, dstWidth, dstHeight};
  int32_t workSize = 0;
  // Both rectangles are sound, so only a size beyond 31 bits is refused; that
  // and a failed allocation alike leave no mask to paint.
  if (ResizeWorkSize(src, dst, 1, InterpLinear, &workSize) != StatusOk) return kFail;
  auto* work = static_cast<uint8_t*>(AlignedAlloc(workSize));
  if (!work) return kFail;
  Resize_U8(source, {srcWidth, srcHeight}, srcWidth, src, scaled, dstWidth, dst,
            static_cast<double>(dstWidth) / static_cast<double>(srcWidth),
            static_cast<double>(dstHeight) / static_cast<double>(srcHeight), 0.0, 0.0, InterpLinear,
            work);
  AlignedFree(work);
  return kOk;
}

int32_t InverseMask(LogFn log, uint8_t* mask, int32_t width, int32_t height) {
  if (!mask) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : mask", "CGDIDrawHelper::m_fnInverseMask");
    return kPointer;
  }
  const size_t n = Area(width, height);
  for (size_t i = 0; i < n; ++i) mask[i] = static_cast<uint8_t>(~mask[i]);
  return kOk;
}

int32_t ProduceDotMapFromMask(LogFn log, uint8_t* mask, uint8_t* binary, int32_t width,
                              int32_t height) {
  static constexpr const char* kName = "CGDIDrawHelper::m_fnProduceDotMapFromMask";
  ScopedStepLog step(log, kName);
  if (!mask) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : pMaskBuffer", kName);
    return step.Abort(kPointer);
  }
  if (!binary) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : p_binary_alpha_image", kName);
    return step.Abort(kPointer);
  }
  const ImageSize size = {width, height};
  ThresholdLess_U8(mask, width, binary, width, size, 128, 0);
  ThresholdGreaterInPlace_U8(binary, width, size, 127, 255);
  Fill_U8(0, mask, width, size);
  // The erosion leaves the one-pixel frame at 0, so every set frame pixel
  // survives the XOR as boundary; below 3 pixels it refuses and the whole map
  // is boundary.
  // Pixel (1, 1) exists only from 2 x 2 on; smaller maps are refused by the
  // erosion's size check whatever the pointers, so they keep the origin.
  const ptrdiff_t inner = (width >= 2 && height >= 2) ? ptrdiff_t{width} + 1 : 0;
  Erode_U8(binary + inner, width, mask + inner, width, {width - 2, height - 2}, kCross, {3, 3},
           {1, 1});
  XorInPlace_U8(binary, width, mask, width, size);
  return kOk;
}

int32_t BlendBoundaryToImage(LogFn log, const uint8_t* map, int32_t width, int32_t height,
                             const uint8_t* boundaryColorImage, uint8_t* target, int32_t phase) {
  static constexpr const char* kName = "CGDIDrawHelper::m_fnBlendBoundaryToImage";
  ScopedStepLog step(log, kName);
  if (!map) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : pMaskBuffer", kName);
    return step.Abort(kPointer);
  }
  if (!target) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : pTargetBuffer", kName);
    return step.Abort(kPointer);
  }
  if (!boundaryColorImage) {
    Log(log, "[Assert]FUNCTION : %s , Null Pointer : pBoundaryColorImage", kName);
    return step.Abort(kPointer);
  }
  CopyMasked_U8_4ch(boundaryColorImage + 4 * phase, 4 * width + 48, target, 4 * width,
                    {width, height}, map, width);
  SetAlphaFromMap(target, map, Area(width, height));
  return kOk;
}

PaintOutcome PaintBoundaryFromViewer(LogFn log, const uint8_t* viewer, int32_t viewerWidth,
                                     int32_t viewerHeight, int32_t width, int32_t height,
                                     bool inverse, uint8_t* target, int64_t targetBytes,
                                     const uint8_t* boundaryColorImage, int32_t phase) {
  const size_t area = Area(width, height);
  const auto scaled = NewBytes(area);
  if (!scaled) return PaintOutcome::NoScaledBuffer;
  if (StretchRoiMaskToRoiBuffer(log, viewer, scaled.get(), width, height, viewerWidth,
                                viewerHeight) != kOk)
    return PaintOutcome::NoWorkBuffer;
  if (inverse) InverseMask(log, scaled.get(), width, height);
  {
    // The 0/255 map lives only while the boundary is extracted.
    const auto binary = NewBytes(area);
    if (!binary) return PaintOutcome::NoBinaryBuffer;
    ProduceDotMapFromMask(log, scaled.get(), binary.get(), width, height);
  }
  if (!target) return PaintOutcome::NoTarget;
  if (targetBytes > 0) std::memset(target, 0, static_cast<size_t>(targetBytes));
  BlendBoundaryToImage(log, scaled.get(), width, height, boundaryColorImage, target, phase);
  return PaintOutcome::Painted;
}

}  // namespace boundary
