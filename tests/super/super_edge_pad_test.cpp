// The row edge pads against the plain formula of a padded row (padded pixel
// i is entry pixel min(max(i - left, 0), n - 1)), bit for bit, with every
// place around the padded row and the fourth place of a three-channel pixel
// checked to keep its entry bits; every build the processor runs, each
// against the formula and against the others.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "resize/super/super.h"
#include "tz_guard_page.h"
#include "tz_test_builds.h"

namespace {

// A pad called on raw 32-bit places, whatever its value type.
using PadCall = std::function<void(int build, uint32_t* row, int32_t n, int32_t left, int32_t right,
                                   int32_t pixelStride)>;

struct PadMember {
  const char* name;
  int width;  // values of a pixel the pad copies
  PadCall call;
};

template <int kWidth, class Fn, class T>
void CallPad(Fn fn, T* row, int32_t n, int32_t left, int32_t right, int32_t pixelStride) {
  if constexpr (kWidth == 3)
    fn(row, n, left, right, pixelStride);
  else
    fn(row, n, left, right);
}

#define TZ_TEST_EDGE_PAD_(name, T, width, builds)                                              \
  PadMember{#name, width,                                                                      \
            [](int b, uint32_t* row, int32_t n, int32_t left, int32_t right, int32_t stride) { \
              static const std::vector<decltype(&tz_base::name)> fns = TZ_EACH_BUILD_OF(name); \
              CallPad<width>(fns[static_cast<size_t>(b)], reinterpret_cast<T*>(row), n, left,  \
                             right, stride);                                                   \
            }},
const std::vector<PadMember> kPads = {TZ_SUPER_EDGE_PAD_MEMBERS(TZ_TEST_EDGE_PAD_)};
#undef TZ_TEST_EDGE_PAD_

// The pixel strides a member takes: its width, or 3 and 4 for three channels.
std::vector<int32_t> StridesOf(const PadMember& m) {
  if (m.width == 3) return {3, 4};
  return {m.width};
}

constexpr uint32_t kNegativeZero = 0x80000000u;
constexpr uint32_t kSignallingNaN = 0x7FA00001u;  // a payload a quieting copy would change
constexpr uint32_t kQuietNaN = 0xFFC12345u;

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>(s >> 32);
  }
};

// A row of random bit patterns with room for `guard` places on both sides,
// starting `misalign` places after a 64-byte boundary.
class PadRow {
 public:
  static constexpr size_t kGuard = 24;
  PadRow(size_t places, size_t misalign, Rng& rng)
      : storage_(places + 2 * kGuard + misalign + 16), places_(places) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
    const size_t skip = ((64 - base % 64) % 64) / sizeof(uint32_t);
    row_ = storage_.data() + skip + kGuard + misalign;
    // Filled from the row on, so one seed gives one row wherever it lies.
    for (uint32_t* p = row_ - kGuard; p < row_ + places_ + kGuard; ++p) *p = rng.Next();
  }
  uint32_t* row() { return row_; }
  // Everything from kGuard places before the row to kGuard places after.
  std::vector<uint32_t> Span() const {
    return std::vector<uint32_t>(row_ - kGuard, row_ + places_ + kGuard);
  }

 private:
  std::vector<uint32_t> storage_;
  size_t places_;
  uint32_t* row_;
};

// The span around the row after the pad, from the span before it.
std::vector<uint32_t> Padded(const std::vector<uint32_t>& entry, int width, int32_t stride,
                             int32_t n, int32_t left, int32_t right) {
  std::vector<uint32_t> out = entry;
  const size_t g = PadRow::kGuard;
  for (int32_t i = 0; i < left + n + right; ++i) {
    int32_t from = i - left;
    from = from < 0 ? 0 : from > n - 1 ? n - 1 : from;
    for (int c = 0; c < width; ++c)
      out[g + static_cast<size_t>(i * stride + c)] =
          entry[g + static_cast<size_t>(from * stride + c)];
  }
  return out;
}

// The first and last entry pixels hold a negative zero and NaNs with
// payloads, one way round or the other.
void PlantSpecials(uint32_t* row, int width, int32_t stride, int32_t n, bool swap) {
  const uint32_t first[4] = {kNegativeZero, kSignallingNaN, kQuietNaN, kNegativeZero};
  const uint32_t last[4] = {kSignallingNaN, kNegativeZero, kNegativeZero, kQuietNaN};
  for (int c = 0; c < width; ++c) {
    row[c] = swap ? last[c] : first[c];
    row[(n - 1) * stride + c] = swap ? first[width - 1 - c] : last[width - 1 - c];
  }
}

std::string Hex(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i]) {
      std::ostringstream text;
      text << "first difference at place "
           << static_cast<long long>(i) - static_cast<long long>(PadRow::kGuard) << ": " << std::hex
           << got[i] << ", want " << want[i];
      return text.str();
    }
  return "equal";
}

struct PadCase {
  int32_t n, left, right;
};

// The listed edge cases, then rows long enough for every vector step and
// tail of every build's margin fills.
const PadCase kCases[] = {
    {3, 0, 0},   {1, 0, 0},    {3, 0, 3},   {3, 2, 0},   {2, 1, 1},   {1, 3, 2},
    {2, 5, 0},   {3, 2, 1},    {1, 2, 3},   {1, 1, 0},   {1, 0, 1},   {4, 1, 0},
    {5, 0, 1},   {37, 19, 45}, {5, 0, 70},  {64, 33, 1}, {7, 41, 42}, {2, 100, 9},
    {13, 8, 16}, {11, 17, 33}, {1, 64, 64}, {9, 3, 7},
};

class SuperEdgePad : public ::testing::TestWithParam<int> {};

TEST_P(SuperEdgePad, RowsMatchTheFormulaBitForBit) {
  const int b = GetParam();
  Rng rng{0x5eedu + static_cast<uint64_t>(b)};
  for (const PadMember& m : kPads)
    for (int32_t stride : StridesOf(m))
      for (const PadCase& k : kCases)
        for (size_t misalign = 0; misalign < 4; ++misalign)
          for (bool swap : {false, true}) {
            const size_t places = static_cast<size_t>((k.left + k.n + k.right) * stride);
            PadRow buffer(places, misalign, rng);
            PlantSpecials(buffer.row(), m.width, stride, k.n, swap);
            const std::vector<uint32_t> want =
                Padded(buffer.Span(), m.width, stride, k.n, k.left, k.right);
            m.call(b, buffer.row(), k.n, k.left, k.right, stride);
            const std::vector<uint32_t> got = buffer.Span();
            ASSERT_TRUE(got == want)
                << m.name << " stride " << stride << " n " << k.n << " left " << k.left << " right "
                << k.right << " misalign " << misalign << ": " << Hex(got, want);
          }
}

// Outside the calling conditions (no pixel, negative counts) a pad reads
// and writes nothing: the row lies inside an inaccessible page, 64 bytes
// from its start, so a touch on either side of place 0 faults.
TEST_P(SuperEdgePad, NoPixelOrNegativeCountsTouchNothing) {
  const int b = GetParam();
  tztest::GuardPageBlock block(64);
  uint32_t* row = reinterpret_cast<uint32_t*>(block.data() + block.size() + 64);
  const PadCase cases[] = {{0, 0, 2},         {0, 3, 0},         {0, 2, 2},         {-1, 2, 2},
                           {INT32_MIN, 1, 1}, {3, 0, 0},         {1, 0, 0},         {3, -2, 0},
                           {3, 0, -5},        {3, INT32_MIN, 0}, {3, 0, INT32_MIN}, {2, -1, -1}};
  for (const PadMember& m : kPads)
    for (int32_t stride : StridesOf(m))
      for (const PadCase& k : cases) m.call(b, row, k.n, k.left, k.right, stride);
}

INSTANTIATE_TEST_SUITE_P(AllBuilds, SuperEdgePad, ::testing::ValuesIn(tztest::SupportedBuilds()),
                         [](const auto& info) { return tztest::BuildName(info.param); });

// Random rows through every build the processor runs: each build leaves the
// same bits as the first, and as the formula.
TEST(SuperEdgePadBuilds, BuildsAgreeOnRandomRows) {
  const std::vector<int> builds = tztest::SupportedBuilds();
  ASSERT_FALSE(builds.empty());
  Rng shape{42};
  for (const PadMember& m : kPads)
    for (int32_t stride : StridesOf(m))
      for (int trial = 0; trial < 300; ++trial) {
        const int32_t n = 1 + static_cast<int32_t>(shape.Next() % 40);
        const int32_t left = static_cast<int32_t>(shape.Next() % 90);
        const int32_t right = static_cast<int32_t>(shape.Next() % 90);
        const size_t misalign = shape.Next() % 4;
        const uint64_t seed = shape.Next();
        const size_t places = static_cast<size_t>((left + n + right) * stride);
        std::vector<uint32_t> first;
        for (int b : builds) {
          Rng fill{seed};
          PadRow buffer(places, misalign, fill);
          const std::vector<uint32_t> want = Padded(buffer.Span(), m.width, stride, n, left, right);
          m.call(b, buffer.row(), n, left, right, stride);
          const std::vector<uint32_t> got = buffer.Span();
          ASSERT_TRUE(got == want)
              << m.name << " " << tztest::BuildName(b) << " stride " << stride << " n " << n
              << " left " << left << " right " << right << ": " << Hex(got, want);
          if (first.empty())
            first = got;
          else
            ASSERT_TRUE(got == first) << m.name << " " << tztest::BuildName(b);
        }
      }
}

}  // namespace
