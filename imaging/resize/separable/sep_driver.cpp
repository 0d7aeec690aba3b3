// The separable path's driver: filter parameters per axis, the carve and
// clearing of its work buffer, the tap tables, the band of source rows the
// tables reach, and the one kernel call per image (or per plane).
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "frame/block_fill.h"
#include "resize/front/work_layout.h"
#include "resize/separable/separable.h"

namespace TZ_BUILD_NS {
namespace {

// A 32-bit element count; one that does not fit fails its clearing.
int32_t Count(int64_t n) { return n > INT32_MAX ? -1 : static_cast<int32_t>(n); }

bool LayoutServed(int32_t pixelStride, int32_t channels, int32_t planar) {
  if (planar == 1) return channels == 3 || channels == 4;
  if (planar != 0) return false;
  return (pixelStride == 1 && channels == 1) || (pixelStride == 3 && channels == 3) ||
         (pixelStride == 4 && (channels == 4 || channels == 3));
}

// The rows of `inter` that the y table reaches: every row a tap of non-zero
// weight names, and the whole window of consecutive rows an interior row's
// column pass reads. Entries outside the band carry weight 0 (the cleared
// fill of a short row, a tap beyond the kernel's support) and are pointed at
// the band's first row; the others are rebased to it.
template <typename W>
void RebaseRows(int32_t* yIndex, const W* yWeight, int32_t height, int32_t taps, int32_t indexScale,
                int32_t topRows, int32_t bottomRows, int32_t* firstRow, int32_t* rowCount) {
  int32_t lo = INT32_MAX, hi = -1;
  const bool split = topRows + bottomRows < height;
  for (int32_t y = 0; y < height; ++y) {
    const int32_t* idx = yIndex + static_cast<ptrdiff_t>(y) * taps;
    const W* w = yWeight + static_cast<ptrdiff_t>(y) * taps;
    for (int32_t t = 0; t < taps; ++t) {
      if (w[t] == W(0)) continue;
      const int32_t r = idx[t] / indexScale;
      if (r < lo) lo = r;
      if (r > hi) hi = r;
    }
    if (split && y >= topRows && y < height - bottomRows) {
      const int32_t r = idx[0] / indexScale;
      if (r < lo) lo = r;
      if (r + taps - 1 > hi) hi = r + taps - 1;
    }
  }
  if (lo > hi) lo = hi = 0;
  const int64_t entries = static_cast<int64_t>(height) * taps;
  for (int64_t e = 0; e < entries; ++e) {
    int32_t r = yIndex[e] / indexScale;
    if (r < lo || r > hi) r = lo;
    yIndex[e] = (r - lo) * indexScale;
  }
  *firstRow = lo;
  *rowCount = hi - lo + 1;
}

// The call's filter on each axis and the work layout's quantities, with
// `rows` filtered source rows in the last piece.
struct Plan {
  ResizeSepAxis ax, ay;
  WorkQuantities q;
};
Plan PlanOf(const ResizeDriverArgs& a, int64_t rows) {
  const double base = ResizeSepBaseRadius(static_cast<int32_t>(a.mode));
  Plan p{ResizeSepAxisOf(base, a.xRatio), ResizeSepAxisOf(base, a.yRatio), {}};
  p.q.v[static_cast<int32_t>(WorkQuantity::DstWidth)] = a.dstWidth;
  p.q.v[static_cast<int32_t>(WorkQuantity::DstHeight)] = a.dstHeight;
  p.q.v[static_cast<int32_t>(WorkQuantity::SrcHeight)] = rows;
  p.q.v[static_cast<int32_t>(WorkQuantity::PixelStride)] = a.layout.pixelStride;
  p.q.v[static_cast<int32_t>(WorkQuantity::TapsX)] = p.ax.taps;
  p.q.v[static_cast<int32_t>(WorkQuantity::TapsY)] = p.ay.taps;
  return p;
}

struct Geometry {
  int32_t dstWidth, dstHeight, srcHeight, pixelStride, channels, planar;
  int32_t tapsX, tapsY;
  int32_t leftCols, rightCols, topRows, bottomRows;
  int32_t srcStep, dstStep;  // bytes
  ptrdiff_t firstRowOffset;  // band's first row, bytes from the source start
  int32_t dstX, dstY;
};

template <typename T>
using WeightOf = std::conditional_t<std::is_same_v<T, double>, double, float>;

template <typename T>
using Kernel1 = void (*)(TZ_SEP_FILTER_ARGS(T, WeightOf<T>));
template <typename T>
using Kernel3 = void (*)(TZ_SEP_FILTER_3CH_ARGS(T, WeightOf<T>));

template <typename T>
void RunKernel(const void* src, void* dst, const Geometry& g, const int32_t* xIndex,
               const int32_t* yIndex, const WeightOf<T>* xWeight, const WeightOf<T>* yWeight,
               WeightOf<T>* inter, WeightOf<T>* rowAcc, Kernel1<T> one, Kernel3<T> three,
               Kernel1<T> four) {
  constexpr int32_t kBytes = sizeof(T);
  constexpr int32_t kShift = kBytes == 1 ? 0 : kBytes == 2 ? 1 : kBytes == 4 ? 2 : 3;
  const int32_t srcStep = g.srcStep >> kShift;  // arithmetic shifts of the byte steps
  const int32_t dstStep = g.dstStep >> kShift;
  if (g.planar) {
    const int32_t planes = g.channels == 4 ? 4 : 3;
    for (int32_t p = 0; p < planes; ++p) {
      const auto* s = static_cast<const uint8_t* const*>(src)[p] + g.firstRowOffset;
      auto* d = static_cast<uint8_t* const*>(dst)[p] +
                (static_cast<ptrdiff_t>(g.dstY) * dstStep + g.dstX) * kBytes;
      one(reinterpret_cast<const T*>(s), reinterpret_cast<T*>(d), srcStep, dstStep, g.dstWidth,
          g.dstHeight, g.srcHeight, g.tapsX, g.tapsY, xIndex, yIndex, xWeight, yWeight, inter,
          rowAcc, g.leftCols, g.rightCols, g.topRows, g.bottomRows);
    }
    return;
  }
  const auto* s = reinterpret_cast<const T*>(static_cast<const uint8_t*>(src) + g.firstRowOffset);
  auto* d =
      reinterpret_cast<T*>(static_cast<uint8_t*>(dst) + static_cast<ptrdiff_t>(g.dstY) * g.dstStep +
                           static_cast<ptrdiff_t>(g.dstX) * g.pixelStride * kBytes);
  if (g.channels == 1)
    one(s, d, srcStep, dstStep, g.dstWidth, g.dstHeight, g.srcHeight, g.tapsX, g.tapsY, xIndex,
        yIndex, xWeight, yWeight, inter, rowAcc, g.leftCols, g.rightCols, g.topRows, g.bottomRows);
  else if (g.channels == 3)
    three(s, d, srcStep, dstStep, g.dstWidth, g.dstHeight, g.srcHeight, g.pixelStride, g.tapsX,
          g.tapsY, xIndex, yIndex, xWeight, yWeight, inter, rowAcc, g.leftCols, g.rightCols,
          g.topRows, g.bottomRows);
  else
    four(s, d, srcStep, dstStep, g.dstWidth, g.dstHeight, g.srcHeight, g.tapsX, g.tapsY, xIndex,
         yIndex, xWeight, yWeight, inter, rowAcc, g.leftCols, g.rightCols, g.topRows, g.bottomRows);
}

// Carve, clear, build, rebase and run, with the weight element W.
template <typename W>
PrimStatus Drive(const ResizeDriverArgs& a) {
  const void* src = a.src;
  void* dst = a.dst;
  void* buffer = a.buffer;
  const ImageSize srcSize = a.srcSize;
  const int32_t srcStep = a.srcStep, dstStep = a.dstStep;
  const int32_t dstX = a.dstX, dstY = a.dstY, dstWidth = a.dstWidth, dstHeight = a.dstHeight;
  const double xRatio = a.xRatio, yRatio = a.yRatio, xOffset = a.xOffset, yOffset = a.yOffset;
  const int32_t mode = static_cast<int32_t>(a.mode);
  const int32_t pixelStride = a.layout.pixelStride, channels = a.layout.channels,
                planar = a.layout.planar;
  const SampleType sampleType = a.sampleType;
  int32_t leftCols = 0, rightCols = 0, topRows = 0, bottomRows = 0;
  // The carve's last piece runs to the end of the buffer: its row count
  // places nothing.
  const Plan plan = PlanOf(a, srcSize.height);
  const ResizeSepAxis& ax = plan.ax;
  const ResizeSepAxis& ay = plan.ay;

  const int32_t xN = Count(static_cast<int64_t>(dstWidth) * ax.taps);
  const int32_t yN = Count(static_cast<int64_t>(dstHeight) * ay.taps);
  const int32_t rN = Count(static_cast<int64_t>(dstWidth) * pixelStride);
  // The pieces as the work layout places them; a null buffer places them
  // all at null and fails the first clearing.
  WorkPlacement at{};
  if (buffer) {
    at.end = static_cast<uint8_t*>(buffer);
    PlaceWorkRegions(&at, WorkPath::Separable, WorkStage::Tables, plan.q, sampleType, false);
  }
  auto* xIndex = static_cast<int32_t*>(at.at[static_cast<int32_t>(WorkPiece::SepXIndex)]);
  auto* yIndex = static_cast<int32_t*>(at.at[static_cast<int32_t>(WorkPiece::SepYIndex)]);
  auto* xWeight = static_cast<W*>(at.at[static_cast<int32_t>(WorkPiece::SepXWeight)]);
  auto* yWeight = static_cast<W*>(at.at[static_cast<int32_t>(WorkPiece::SepYWeight)]);
  auto* rowAcc = static_cast<W*>(at.at[static_cast<int32_t>(WorkPiece::SepAccumulator)]);
  auto* inter = static_cast<W*>(at.at[static_cast<int32_t>(WorkPiece::SepFiltered)]);
  PrimStatus st = CheckedFill_S32(0, xIndex, xN);
  if (st != StatusOk) return st;
  st = CheckedFill_S32(0, yIndex, yN);
  if (st != StatusOk) return st;
  auto fill = [](W* p, int32_t n) {
    if constexpr (sizeof(W) == 8)
      return CheckedFill_F64(0.0, reinterpret_cast<double*>(p), n);
    else
      return CheckedFill_F32(0.0f, reinterpret_cast<float*>(p), n);
  };
  if ((st = fill(xWeight, xN)) != StatusOk) return st;
  if ((st = fill(yWeight, yN)) != StatusOk) return st;
  if ((st = fill(rowAcc, rN)) != StatusOk) return st;

  // The builders measure a tap's distance to source position k itself; the
  // engine's pixel k has its centre at k + 0.5, so the offsets move by half
  // a pixel and an identity resize maps every pixel onto itself.
  const double xCentre = xOffset - 0.5, yCentre = yOffset - 0.5;
  if constexpr (sizeof(W) == 8) {
    ResizeSepTables_F64(xRatio, yRatio, xCentre, yCentre, dstX, dstY, dstWidth, dstHeight,
                        srcSize.width, srcSize.height, mode, pixelStride, planar, ax.taps, ay.taps,
                        ax.radius, ay.radius, ax.scale, ay.scale, xIndex, yIndex,
                        reinterpret_cast<double*>(xWeight), reinterpret_cast<double*>(yWeight),
                        &leftCols, &rightCols, &topRows, &bottomRows);
  } else {
    ResizeSepTables_F32(xRatio, yRatio, xCentre, yCentre, dstX, dstY, dstWidth, dstHeight,
                        srcSize.width, srcSize.height, mode, pixelStride, planar, ax.taps, ay.taps,
                        ax.radius, ay.radius, ax.scale, ay.scale, xIndex, yIndex,
                        reinterpret_cast<float*>(xWeight), reinterpret_cast<float*>(yWeight),
                        &leftCols, &rightCols, &topRows, &bottomRows);
  }

  const int32_t indexScale = planar == 1 ? 1 : pixelStride;
  int32_t firstRow = 0, rowCount = 0;
  RebaseRows(yIndex, yWeight, dstHeight, ay.taps, indexScale, topRows, bottomRows, &firstRow,
             &rowCount);

  Geometry g{
      dstWidth, dstHeight,  rowCount, pixelStride, channels,
      planar,   ax.taps,    ay.taps,  leftCols,    rightCols,
      topRows,  bottomRows, srcStep,  dstStep,     static_cast<ptrdiff_t>(firstRow) * srcStep,
      dstX,     dstY};
#define TZ_SEP_RUN(Name, T)                                                  \
  RunKernel<T>(src, dst, g, xIndex, yIndex, xWeight, yWeight, inter, rowAcc, \
               &ResizeSepFilter_##Name##_1ch, &ResizeSepFilter_##Name##_3ch, \
               &ResizeSepFilter_##Name##_4ch)
  if constexpr (sizeof(W) == 8) {
    TZ_SEP_RUN(F64, double);
  } else {
    switch (sampleType) {
      case SampleU8:
        TZ_SEP_RUN(U8, uint8_t);
        break;
      case SampleU16:
        TZ_SEP_RUN(U16, uint16_t);
        break;
      case SampleF32:
        TZ_SEP_RUN(F32, float);
        break;
      case SampleS16:
        TZ_SEP_RUN(S16, int16_t);
        break;
      default:
        break;
    }
  }
#undef TZ_SEP_RUN
  return StatusOk;
}

}  // namespace

PrimStatus ResizeSepDriver(const ResizeDriverArgs& args) {
  // A sample type the path has no kernel for, or a layout outside the five
  // (whose kernel would size its accumulators for another pixel), is
  // refused before the buffer is touched.
  const int32_t code = SampleCode(args.sampleType);
  if (code < SampleCode(SampleU8) || code > SampleCode(SampleF64)) return StatusBadOp;
  if (!LayoutServed(args.layout.pixelStride, args.layout.channels, args.layout.planar))
    return StatusBadChannels;
  if (args.sampleType == SampleF64) return Drive<double>(args);
  return Drive<float>(args);
}

int64_t ResizeSepWorkBytes(const ResizeDriverArgs& a) {
  // The band of filtered rows is at most the rows the y taps reach, found
  // as the tables will place them (about the driver's half-pixel centre).
  Plan plan = PlanOf(a, 0);
  int32_t lo = 0, hi = 0;
  ResizeSepTapRange(a.yRatio, a.yOffset - 0.5, a.dstY, a.dstHeight, a.srcSize.height, plan.ay.taps,
                    plan.ay.radius, &lo, &hi);
  plan.q.v[static_cast<int32_t>(WorkQuantity::SrcHeight)] = static_cast<int64_t>(hi) - lo + 1;
  return PlacedWorkBytes(WorkPath::Separable, WorkStage::Tables, plan.q, a.sampleType, false,
                         a.buffer);
}

}  // namespace TZ_BUILD_NS
