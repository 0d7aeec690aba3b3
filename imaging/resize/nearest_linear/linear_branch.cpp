// The linear branch of the main driver: the border pass of the layout,
// the weight tables moved down to the interior, then the interior kernel.
#include "frame/checked_copy.h"
#include "resize/front/resize_branch.h"
#include "resize/front/resize_tables.h"
#include "resize/nearest_linear/linear_border.h"

namespace TZ_BUILD_NS {
namespace {

// The border pass of one plane (or of the interleaved image), with the
// build that owns each pass.
template <class T, class Wt, class OneFn, class ThreeFn>
void LinearBorder(const ResizeBranchCall& c, int32_t p, OneFn one, ThreeFn three) {
  const ResizeWork& w = c.work;
  const ResizeBorderCounts& n = c.counts;
  const auto* src = static_cast<const T*>(c.planes.src[p]);
  auto* dst = reinterpret_cast<T*>(c.planes.dst[p]);
  const auto* yW = static_cast<const Wt*>(w.yW);
  const auto* xW = static_cast<const Wt*>(w.xW);
  // The border passes take the pixel stride and channel count of the image's own layout, while the
  // interior kernel below is given the separate kernelPixelStride and kernelChannels.
  if (c.interleaved)
    three(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight,
          w.rowOfs, w.colOfs, yW, xW, n.top[0], n.bottom[0], n.left[0], n.right[0],
          c.args.layout.pixelStride, c.args.layout.channels);
  else
    one(src, dst, c.srcStep, c.dstStep, c.args.srcSize, c.args.dstWidth, c.args.dstHeight, w.rowOfs,
        w.colOfs, yW, xW, n.top[0], n.bottom[0], n.left[0], n.right[0]);
}

// Names the pass in every build so that the owners map and kBuild can select one; a pass given as
// a plain address stays in the build being compiled.
#define TZ_LINEAR_BORDER_PASS(routine, owners) OwnedBy(owners, kBuild, TZ_EACH_BUILD_OF(routine))

void LinearBorderOf(const ResizeBranchCall& c, int32_t p) {
  switch (c.args.sampleType) {
    case SampleU8:
      LinearBorder<uint8_t, uint16_t>(
          c, p, TZ_LINEAR_BORDER_PASS(ResizeLinearBorder_U8_1ch, kAvx2RunsAvx),
          TZ_LINEAR_BORDER_PASS(ResizeLinearBorder_U8_3or4ch, kSse41RunsBaseAvx2RunsAvx));
      break;
    case SampleU16:
      LinearBorder<uint16_t, float>(c, p, &ResizeLinearBorder_U16_1ch,
                                    &ResizeLinearBorder_U16_3or4ch);
      break;
    case SampleF32:
      LinearBorder<float, float>(
          c, p, &ResizeLinearBorder_F32_1ch,
          TZ_LINEAR_BORDER_PASS(ResizeLinearBorder_F32_3or4ch, kSse41RunsBase));
      break;
    default:  // SampleS16
      LinearBorder<int16_t, float>(c, p, &ResizeLinearBorder_S16_1ch,
                                   &ResizeLinearBorder_S16_3or4ch);
      break;
  }
}

#undef TZ_LINEAR_BORDER_PASS

}  // namespace

// The order matters: the border passes index the weight tables from the rectangle's first row and
// column, and the moves below overwrite those front entries. All planes therefore finish their
// borders before any weight moves, since they share one set of tables.
void ResizeLinearBranch(const ResizeBranchCall& c) {
  const ResizeWork& work = c.work;
  const ResizeBorderCounts& n = c.counts;
  const int32_t dstWidth = c.args.dstWidth, dstHeight = c.args.dstHeight;
  for (int32_t p = 0; p < c.planes.count; ++p) LinearBorderOf(c, p);

  // Bring the interior's weights down to entry 0. A side without interior
  // entries gives a count below 1, which the move refuses.
  if (c.args.sampleType == SampleU8) {
    // The border pass read these same weights as uint16; Q14 weights run from 0 to 16384, so both
    // views give the same value.
    auto* xQ = static_cast<int16_t*>(work.xW);
    auto* yQ = static_cast<int16_t*>(work.yW);
    // Columns hold a pair of weights, rows a single one, hence the doubling. With dstWidth 10 and
    // left 2, 16 values move from index 4 to index 0; the right strip's pairs come along but the
    // kernel stops before them.
    CheckedMove16(xQ + 2 * n.left[0], xQ, 2 * dstWidth - 2 * n.left[0]);
    CheckedMove16(yQ + n.top[0], yQ, dstHeight - n.top[0]);
  } else {
    auto* xF = static_cast<float*>(work.xW);
    auto* yF = static_cast<float*>(work.yW);
    CheckedMove32(xF + n.left[0], xF, dstWidth - n.left[0]);
    CheckedMove32(yF + n.top[0], yF, dstHeight - n.top[0]);
  }

  // Rows left between the strips: dstHeight 10 with top 1 and bottom 2 leaves 7. At zero or less
  // the strips have already written the whole output.
  const int32_t h = dstHeight - n.top[0] - n.bottom[0];
  if (h <= 0) return;
  const int32_t w = dstWidth - n.left[0] - n.right[0];
  if (w <= 0) return;
  const ResizeLinearInteriorFn interior =
      ResizeLinearTable.slot[LinearSlot(KernelSet::Main, c.args.sampleType, c.kernelLayout)];
  // Offsets are skipped by advancing the pointers, whereas the weights were moved, so both start
  // at the first interior entry. The source pointer stays at the plane's start because rowOfs and
  // colOfs count from there; only the destination is shifted. Planes reuse the same two ring rows,
  // one plane after another.
  for (int32_t p = 0; p < c.planes.count; ++p)
    interior(c.planes.src[p], ResizeInteriorStart(c, p, 0), c.srcStep, c.dstStep, w, h,
             work.rowOfs + n.top[0], work.colOfs + n.left[0], work.yW, work.xW, work.ring[0],
             work.ring[1], c.kernelPixelStride, c.kernelChannels);
}

}  // namespace TZ_BUILD_NS
