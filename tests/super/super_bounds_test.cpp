// What the super-sampling kernels may touch: an empty size reads and writes
// nothing (every pointer lies in an inaccessible page, so any access
// faults), and a three-of-four source whose buffer ends right after its last
// pixel's third sample is read no further.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resize/super/super_int34.h"
#include "super_model.h"
#include "super_test_support.h"
#include "tz_guard_page.h"

namespace {

using namespace supertest;

class SuperBounds : public ::testing::TestWithParam<int> {
 protected:
  int build() const { return GetParam(); }
};

// The sizes a call is given: source columns, destination width and height.
struct Sizes {
  int32_t cols, width, height;
};

// One member of the family, called with the given sizes and every pointer
// at p.
struct Member {
  std::string name;
  std::function<void(Sizes, void* p)> call;
};

template <class T>
void AddMembersOf(std::vector<Member>& m, int b, const char* type) {
  const std::string t = type;
  auto src = [](void* p) { return static_cast<const T*>(p); };
  auto dst = [](void* p) { return static_cast<T*>(p); };
  const int32_t step = 256;
  m.push_back({"ResizeSuperFrac_" + t + "_1ch", [=](Sizes z, void* p) {
                 Kernels<T>::frac[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1, 1, 1,
                                     1, 0.5, 0.5, 1.5, 2.5, 0.25, p, 4096);
               }});
  m.push_back({"ResizeSuperFrac_" + t + "_4ch", [=](Sizes z, void* p) {
                 Kernels<T>::frac4[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1, 1,
                                      1, 1, 0.5, 0.5, 1.5, 2.5, 0.25, p, 4096);
               }});
  m.push_back({"ResizeSuperInt_" + t + "_1ch", [=](Sizes z, void* p) {
                 Kernels<T>::whole[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1, 1,
                                      1, 1, 3.0, 2.0, 1.0 / 6, p, 4096);
               }});
  // Whole ratios 2 x 2 take the block averages (float) and the halvings
  // (8-bit) when nothing is replicated.
  m.push_back({"ResizeSuperInt_" + t + "_1ch, 2 x 2", [=](Sizes z, void* p) {
                 Kernels<T>::whole[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 0, 0,
                                      0, 0, 2.0, 2.0, 0.25, p, 4096);
               }});
  m.push_back({"ResizeSuperInt_" + t + "_4ch", [=](Sizes z, void* p) {
                 Kernels<T>::whole4[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1, 1,
                                       1, 1, 3.0, 2.0, 1.0 / 6, p, 4096);
               }});
  m.push_back({"ResizeSuperInt_" + t + "_4ch, 2 x 2", [=](Sizes z, void* p) {
                 Kernels<T>::whole4[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 0, 0,
                                       0, 0, 2.0, 2.0, 0.25, p, 4096);
               }});
  for (int32_t stride : {3, 4}) {
    const std::string s = ", stride " + std::to_string(stride);
    m.push_back({"ResizeSuperFrac_" + t + "_3ch" + s, [=](Sizes z, void* p) {
                   Kernels<T>::frac3[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1, 1,
                                        1, 1, 0.5, 0.5, 1.5, 2.5, 0.25, stride, p, 4096);
                 }});
    m.push_back({"ResizeSuperInt_" + t + "_3ch" + s, [=](Sizes z, void* p) {
                   Kernels<T>::whole3[b](src(p), dst(p), step, step, z.cols, z.width, z.height, 1,
                                         1, 1, 1, 3.0, 2.0, 1.0 / 6, stride, p, 4096);
                 }});
  }
}

std::vector<Member> KernelsOf(int b) {
  std::vector<Member> m;
  AddMembersOf<uint8_t>(m, b, "U8");
  AddMembersOf<uint16_t>(m, b, "U16");
  AddMembersOf<int16_t>(m, b, "S16");
  AddMembersOf<float>(m, b, "F32");
  // The float block averages take their row length and height only.
  const ResizeSuperBlockAverageFn* table[] = {
      tz_base::ResizeSuperBlockAverageTable, tz_ssse3::ResizeSuperBlockAverageTable,
      tz_sse41::ResizeSuperBlockAverageTable, tz_avx::ResizeSuperBlockAverageTable,
      tz_avx2::ResizeSuperBlockAverageTable};
  for (int e = 0; e < 16; ++e) {
    const ResizeSuperBlockAverageFn f = table[b][e];
    m.push_back({"ResizeSuperBlockAverageTable[" + std::to_string(e) + "]", [=](Sizes z, void* p) {
                   f(static_cast<const float*>(p), static_cast<float*>(p), 256, 256,
                     z.cols < 1    ? z.cols
                     : z.width < 1 ? z.width
                                   : 64,
                     z.height, 0.25, static_cast<float*>(p), 4096);
                 }});
  }
  // The row edge pads take the row's length only; both sides are real.
  const std::vector<decltype(&tz_base::ResizeSuperEdgePad_F32_1ch)> pad1 =
      TZ_EACH_BUILD_OF(ResizeSuperEdgePad_F32_1ch);
  const std::vector<decltype(&tz_base::ResizeSuperEdgePad_F32_4ch)> pad4 =
      TZ_EACH_BUILD_OF(ResizeSuperEdgePad_F32_4ch);
  const std::vector<decltype(&tz_base::ResizeSuperEdgePad_S32_4ch)> padS =
      TZ_EACH_BUILD_OF(ResizeSuperEdgePad_S32_4ch);
  const std::vector<decltype(&tz_base::ResizeSuperEdgePad_F32_3ch)> pad3 =
      TZ_EACH_BUILD_OF(ResizeSuperEdgePad_F32_3ch);
  auto length = [](Sizes z) { return z.cols < 1 ? z.cols : z.width < 1 ? z.width : z.height; };
  m.push_back({"ResizeSuperEdgePad_F32_1ch",
               [=](Sizes z, void* p) { pad1[b](static_cast<float*>(p), length(z), 2, 3); }});
  m.push_back({"ResizeSuperEdgePad_F32_4ch",
               [=](Sizes z, void* p) { pad4[b](static_cast<float*>(p), length(z), 2, 3); }});
  m.push_back({"ResizeSuperEdgePad_S32_4ch",
               [=](Sizes z, void* p) { padS[b](static_cast<int32_t*>(p), length(z), 2, 3); }});
  for (int32_t stride : {3, 4})
    m.push_back(
        {"ResizeSuperEdgePad_F32_3ch, stride " + std::to_string(stride),
         [=](Sizes z, void* p) { pad3[b](static_cast<float*>(p), length(z), 2, 3, stride); }});
  return m;
}

// The sizes of each case: one of them empty, the others a real call's.
std::vector<Sizes> EmptySizes() {
  std::vector<Sizes> cases;
  for (int32_t e : {0, -1, INT32_MIN}) {
    cases.push_back({e, 4, 3});
    cases.push_back({8, e, 3});
    cases.push_back({8, 4, e});
  }
  return cases;
}

std::string Describe(Sizes z) {
  return "cols " + std::to_string(z.cols) + " width " + std::to_string(z.width) + " height " +
         std::to_string(z.height);
}

// Every column sum of one sample type with no columns or no rows.
template <class T, class Sum, class F1, class F4, class F3>
void EmptyColumnSums(int b, void* p, const std::vector<F1>& one, const std::vector<F4>& four,
                     const std::vector<F3>& three) {
  const T* s = static_cast<const T*>(p);
  Sum* out = static_cast<Sum*>(p);
  for (const auto& [count, rows] : {std::pair<uint32_t, uint64_t>{0, 3}, {16, 0}}) {
    SCOPED_TRACE("count " + std::to_string(count) + " rows " + std::to_string(rows));
    one[b](s, 256, count, rows, out);
    four[b](s, 256, count, rows, out);
    three[b](s, 256, count, rows, out, 3);
    three[b](s, 256, count, rows, out, 4);
  }
}

// A crash here is the failure: the pointer is the first byte of a page that
// cannot be read or written.
TEST_P(SuperBounds, EmptySizesReadNothing) {
  tztest::GuardPageBlock inaccessible(0);
  void* p = inaccessible.data();
  for (const Member& m : KernelsOf(build()))
    for (const Sizes z : EmptySizes()) {
      SCOPED_TRACE(m.name + ", " + Describe(z));
      m.call(z, p);
    }
#define TZ_BOUNDS_COLUMN_SUMS(Tn, T, Sum)                                                        \
  {                                                                                              \
    SCOPED_TRACE("column sums of " #Tn);                                                         \
    using F1 = decltype(&tz_base::ResizeSuperColumnSum_##Tn##_1ch);                              \
    using F4 = decltype(&tz_base::ResizeSuperColumnSum_##Tn##_4ch);                              \
    using F3 = decltype(&tz_base::ResizeSuperColumnSum_##Tn##_3ch);                              \
    EmptyColumnSums<T, Sum>(build(), p,                                                          \
                            std::vector<F1>(TZ_EACH_BUILD_OF(ResizeSuperColumnSum_##Tn##_1ch)),  \
                            std::vector<F4>(TZ_EACH_BUILD_OF(ResizeSuperColumnSum_##Tn##_4ch)),  \
                            std::vector<F3>(TZ_EACH_BUILD_OF(ResizeSuperColumnSum_##Tn##_3ch))); \
  }
  TZ_SUPER_ONE_PLANE_TYPES(TZ_BOUNDS_COLUMN_SUMS)
#undef TZ_BOUNDS_COLUMN_SUMS
}

// Mode 8 through the driver: every layout and sample type, a fractional and
// a whole ratio, an empty destination or source. The plane arrays are real;
// the planes, the image, the destination and the buffer are not.
TEST_P(SuperBounds, EmptyDriverCallsReadNothing) {
  tztest::GuardPageBlock inaccessible(0);
  void* p = inaccessible.data();
  const void* srcPlanes[4] = {p, p, p, p};
  void* dstPlanes[4] = {p, p, p, p};
  struct Case {
    ImageSize src;
    int32_t width, height;
  };
  std::vector<Case> cases;
  for (int32_t e : {0, -1, INT32_MIN}) {
    cases.push_back({{8, 8}, e, 3});
    cases.push_back({{8, 8}, 4, e});
    cases.push_back({{e, 8}, 4, 3});
    cases.push_back({{8, e}, 4, 3});
  }
  for (const SampleType type : {SampleU8, SampleU16, SampleS16, SampleF32})
    for (const ResizeLayout layout : {LayoutOneChannel, LayoutThree, LayoutThreeOfFour, LayoutFour,
                                      LayoutPlanar, LayoutPlanarFour})
      for (const double yRatio : {1.5, 2.0})
        for (const Case& c : cases) {
          SCOPED_TRACE("type " + std::to_string(static_cast<int>(type)) + " channels " +
                       std::to_string(layout.channels) + " stride " +
                       std::to_string(layout.pixelStride) + " planar " +
                       std::to_string(IsPlanar(layout)) + " source " + std::to_string(c.src.width) +
                       "x" + std::to_string(c.src.height) + " rectangle " +
                       std::to_string(c.width) + "x" + std::to_string(c.height));
          const bool planar = IsPlanar(layout);
          EXPECT_EQ(kDrivers[build()]({.src = planar ? static_cast<const void*>(srcPlanes) : p,
                                       .srcSize = c.src,
                                       .srcStep = 1024,
                                       .dst = planar ? static_cast<void*>(dstPlanes) : p,
                                       .dstStep = 1024,
                                       .dstX = 0,
                                       .dstY = 0,
                                       .dstWidth = c.width,
                                       .dstHeight = c.height,
                                       .xRatio = 2.0,
                                       .yRatio = yRatio,
                                       .xOffset = 0.0,
                                       .yOffset = 0.0,
                                       .norm = 1.0 / (2.0 * yRatio),
                                       .mode = ResizeMode::SuperSample,
                                       .buffer = p,
                                       .layout = layout,
                                       .sampleType = type}),
                    StatusOk);
        }
}

// A three-of-four image through the fractional kernel: the view of the
// columns and rows the footprint reads lies in a buffer that ends right
// after the last pixel's third sample, and so does the destination. The
// result is the model's, channel by channel, and the fourth samples of the
// destination keep their canary.
struct EndCase {
  ImageSize src;
  int32_t dstWidth, dstHeight;
  double xRatio, yRatio, xOffset, yOffset;
  int32_t workPlaces;  // 0: room for the whole row
};

template <class T>
void CheckThreeOfFourEnd(int b, const EndCase& c, uint64_t seed) {
  const ResizeSuperGeometry g =
      kSetups[b](c.src, 0, 0, c.dstWidth, c.dstHeight, c.xRatio, c.yRatio, c.xOffset, c.yOffset);
  // The footprint reaches the image's last column and, past its last row,
  // reads that row.
  ASSERT_FALSE(g.integerRatio);
  ASSERT_EQ(g.firstCol + g.srcCols, c.src.width);
  ASSERT_GT(g.bottomRepl, 0);
  const int32_t rows = c.src.height - g.firstRow, step = g.srcCols * 4;
  Rng r{seed};
  const std::vector<T> view = RandomSamples<T>(r, static_cast<size_t>(rows) * step);
  const size_t srcSamples = static_cast<size_t>(rows - 1) * step + (g.srcCols - 1) * 4 + 3;
  tztest::GuardPageBlock src(srcSamples * sizeof(T));
  std::memcpy(src.data(), view.data(), srcSamples * sizeof(T));
  const size_t dstSamples = (static_cast<size_t>(c.dstHeight) * c.dstWidth - 1) * 4 + 3;
  tztest::GuardPageBlock dst(dstSamples * sizeof(T));
  std::memset(dst.data(), 0x5C, dstSamples * sizeof(T));
  const int64_t rowLen = int64_t{g.leftRepl} + g.srcCols + g.rightRepl;
  const int32_t places = c.workPlaces > 0 ? c.workPlaces : static_cast<int32_t>(8 * rowLen + 64);
  std::vector<float> work(static_cast<size_t>(places));
  const int32_t srcStep = step * static_cast<int32_t>(sizeof(T));
  const int32_t dstStep = c.dstWidth * 4 * static_cast<int32_t>(sizeof(T));
  T* out = reinterpret_cast<T*>(dst.data());
  Kernels<T>::frac3[b](reinterpret_cast<const T*>(src.data()), out, srcStep, dstStep, g.srcCols,
                       c.dstWidth, c.dstHeight, g.topRepl, g.bottomRepl, g.leftRepl, g.rightRepl,
                       g.xFirstCover, g.yFirstCover, c.xRatio, c.yRatio,
                       1.0 / (c.xRatio * c.yRatio), 4, work.data(), places);
  const supermodel::Args a{g.srcCols,     c.dstWidth, c.dstHeight, g.topRepl,
                           g.bottomRepl,  g.leftRepl, g.rightRepl, g.xFirstCover,
                           g.yFirstCover, c.xRatio,   c.yRatio,    1.0 / (c.xRatio * c.yRatio)};
  const std::vector<T> expected = supermodel::Frac(view, step, rows, a, 0, b, 3, 4);
  T canary;
  std::memset(&canary, 0x5C, sizeof canary);
  for (size_t i = 0; i < dstSamples; ++i) {
    const T want = i % 4 == 3 ? canary : expected[i];
    ASSERT_EQ(0, std::memcmp(&out[i], &want, sizeof(T))) << "sample " << i;
  }
}

TEST_P(SuperBounds, ThreeOfFourReadsNoFourthSample) {
  const EndCase cases[] = {
      // Replicas on every side: two rows and one column before the image,
      // one row and one column after it.
      {{9, 7}, 6, 4, 1.7, 2.3, -1.0, -1.5, 0},
      // The same with a work row of four pixels: the row is loaded in pieces.
      {{9, 7}, 6, 4, 1.7, 2.3, -1.0, -1.5, 16},
      // One source row, one destination row reaching above and below it.
      {{5, 1}, 4, 1, 1.25, 3.0, 0.0, -1.25, 0},
  };
  uint64_t seed = 1;
  for (const EndCase& c : cases) {
    SCOPED_TRACE("source " + std::to_string(c.src.width) + "x" + std::to_string(c.src.height) +
                 " work " + std::to_string(c.workPlaces));
    CheckThreeOfFourEnd<uint8_t>(build(), c, seed++);
    CheckThreeOfFourEnd<uint16_t>(build(), c, seed++);
    CheckThreeOfFourEnd<int16_t>(build(), c, seed++);
    CheckThreeOfFourEnd<float>(build(), c, seed++);
  }
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperBounds, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return tztest::BuildName(i.param);
                         });

}  // namespace
