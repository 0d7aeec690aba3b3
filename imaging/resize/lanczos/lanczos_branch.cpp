// The six-tap branch of the main driver: the weights from the fractions,
// the border pass of the layout, then the interior kernel of the table.
#include <cstddef>

#include "resize/front/resize_branch.h"
#include "resize/front/resize_tables.h"
#include "resize/lanczos/lanczos.h"

namespace TZ_BUILD_NS {
namespace {

// The border pass of one plane (or of the interleaved image): the
// one-channel pass for one channel and for each plane, else the interleaved
// one. The six-tap passes take xW before yW.
template <class T, class OneFn, class ThreeFn>
void LanczosBorder(const ResizeBranchCall& c, int32_t p, OneFn one, ThreeFn three) {
  const ResizeWork& w = c.work;
  const ResizeBorderCounts& n = c.counts;
  const auto* src = static_cast<const T*>(c.planes.src[p]);
  auto* dst = reinterpret_cast<T*>(c.planes.dst[p]);
  const auto* xW = static_cast<const float*>(w.xW);
  const auto* yW = static_cast<const float*>(w.yW);
  if (c.interleaved)
    three(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight,
          w.rowOfs, w.colOfs, xW, yW, n.top[0], n.bottom[0], n.left[0], n.right[0], n.top[1],
          n.bottom[1], n.left[1], n.right[1], n.top[2], n.bottom[2], n.left[2], n.right[2],
          c.args.layout.pixelStride, c.args.layout.channels);
  else
    one(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight, w.rowOfs,
        w.colOfs, xW, yW, n.top[0], n.bottom[0], n.left[0], n.right[0], n.top[1], n.bottom[1],
        n.left[1], n.right[1], n.top[2], n.bottom[2], n.left[2], n.right[2]);
}

#define TZ_LANCZOS_BORDER_PASS(routine, owners) OwnedBy(owners, kBuild, TZ_EACH_BUILD_OF(routine))

void LanczosBorderOf(const ResizeBranchCall& c, int32_t p) {
  switch (c.args.sampleType) {
    case SampleU8:
      LanczosBorder<uint8_t>(c, p, &ResizeLanczosBorder_U8_1ch, &ResizeLanczosBorder_U8_3or4ch);
      break;
    case SampleU16:
      LanczosBorder<uint16_t>(c, p, &ResizeLanczosBorder_U16_1ch, &ResizeLanczosBorder_U16_3or4ch);
      break;
    case SampleS16:
      LanczosBorder<int16_t>(c, p, &ResizeLanczosBorder_S16_1ch, &ResizeLanczosBorder_S16_3or4ch);
      break;
    default:  // SampleF32: BuildSse41 runs the baseline's interleaved pass
      LanczosBorder<float>(c, p, &ResizeLanczosBorder_F32_1ch,
                           TZ_LANCZOS_BORDER_PASS(ResizeLanczosBorder_F32_3or4ch, kSse41RunsBase));
      break;
  }
}

#undef TZ_LANCZOS_BORDER_PASS

}  // namespace

void ResizeLanczosBranch(const ResizeBranchCall& c) {
  const ResizeWork& work = c.work;
  const ResizeBorderCounts& n = c.counts;
  const int32_t dstWidth = c.args.dstWidth, dstHeight = c.args.dstHeight;
  auto* xW = static_cast<float*>(work.xW);
  auto* yW = static_cast<float*>(work.yW);
  ResizeLanczosWeights(work.xFrac, static_cast<uint32_t>(dstWidth), xW, ResizeLanczosSampleTable);
  ResizeLanczosWeights(work.yFrac, static_cast<uint32_t>(dstHeight), yW, ResizeLanczosSampleTable);

  for (int32_t p = 0; p < c.planes.count; ++p) LanczosBorderOf(c, p);

  const int32_t h = dstHeight - n.top[2] - n.bottom[2];
  if (h <= 0) return;
  const int32_t w = dstWidth - n.left[2] - n.right[2];
  if (w <= 0) return;
  const ResizeLanczosInteriorFn interior =
      ResizeLanczosTable.slot[LanczosSlot(KernelSet::Main, c.args.sampleType, c.kernelLayout)];
  for (int32_t p = 0; p < c.planes.count; ++p)
    interior(c.planes.src[p], ResizeInteriorStart(c, p, 2), c.srcStep, c.dstStep, w, h,
             work.rowOfs + n.top[2], work.colOfs + n.left[2],
             yW + 6 * static_cast<ptrdiff_t>(n.top[2]), xW + 6 * static_cast<ptrdiff_t>(n.left[2]),
             work.ring[0], work.ring[1], work.ring[2], work.ring[3], work.ring[4], work.ring[5],
             c.kernelPixelStride, c.kernelChannels);
}

}  // namespace TZ_BUILD_NS
