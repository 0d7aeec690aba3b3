// A hostile, seeded sweep of the resize engine: random geometry, regions
// inside larger images, every mode and flag, through every build's entry and
// drivers, with the work buffer exactly as large as the size query answers
// and every buffer bounded by inaccessible pages. Each call is checked for
// its status, for writes outside the rectangle it may change, for writes
// beside the work buffer, and against the other builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/entries.h"
#include "resize/front/resize_driver.h"
#include "resize/separable/separable.h"
#include "tz_test_builds.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

using EntryFn = decltype(&tz_base::Resize_U8);
using SizeFn = decltype(&tz_base::ResizeWorkSize);
using PrepareFn = decltype(&tz_base::ResizePrepare);
using DriverFn = decltype(&tz_base::ResizeDriver);
using SepDriverFn = decltype(&tz_base::ResizeSepDriver);
const std::array<EntryFn, tz::kBuildCount> kEntries = TZ_EACH_BUILD_OF(Resize_U8);
const std::array<SizeFn, tz::kBuildCount> kSizes = TZ_EACH_BUILD_OF(ResizeWorkSize);
const std::array<PrepareFn, tz::kBuildCount> kPrepares = TZ_EACH_BUILD_OF(ResizePrepare);
const std::array<DriverFn, tz::kBuildCount> kDrivers = TZ_EACH_BUILD_OF(ResizeDriver);
const std::array<SepDriverFn, tz::kBuildCount> kSepDrivers = TZ_EACH_BUILD_OF(ResizeSepDriver);

// Fewer calls where every call is slow (sanitizers, Wine); the same seeds.
#if defined(__SANITIZE_ADDRESS__) || defined(_WIN32)
constexpr int kScale = 1;
#else
constexpr int kScale = 3;
#endif

struct Rng {
  uint64_t s;
  uint64_t Next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  int32_t Int(int32_t lo, int32_t hi) {
    return lo +
           static_cast<int32_t>(Next() % static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1));
  }
  bool Chance(double p) { return Unit() < p; }
};

// Pages of memory with an inaccessible page before and after; a region of
// the body is handed out at its start, its end or an offset between, and
// every other byte of the body holds a canary that Intact() checks.
class GuardedSpan {
 public:
  enum class Place { End, Start, Offset };
  GuardedSpan(size_t size, Place place, size_t offset = 0, uint8_t canary = 0xE7)
      : size_(size), canary_(canary) {
#ifdef _WIN32
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    page_ = si.dwPageSize;
#else
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
    body_ = (size + offset + page_ - 1) / page_ * page_;
    if (body_ == 0) body_ = page_;
    total_ = body_ + 2 * page_;
#ifdef _WIN32
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, total_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
    VirtualProtect(base_ + page_ + body_, page_, PAGE_NOACCESS, &old);
#else
    base_ = static_cast<uint8_t*>(
        mmap(nullptr, total_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_, page_, PROT_NONE);
    mprotect(base_ + page_ + body_, page_, PROT_NONE);
#endif
    uint8_t* body = base_ + page_;
    std::memset(body, canary_, body_);
    data_ = place == Place::End     ? body + body_ - size
            : place == Place::Start ? body
                                    : body + offset;
  }
  ~GuardedSpan() {
#ifdef _WIN32
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, total_);
#endif
  }
  GuardedSpan(const GuardedSpan&) = delete;
  GuardedSpan& operator=(const GuardedSpan&) = delete;
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }
  // Whether every byte of the body outside the region still holds the canary.
  bool Intact() const {
    const uint8_t* body = base_ + page_;
    for (const uint8_t* p = body; p < data_; ++p)
      if (*p != canary_) return false;
    for (const uint8_t* p = data_ + size_; p < body + body_; ++p)
      if (*p != canary_) return false;
    return true;
  }

 private:
  size_t size_, page_ = 4096, body_ = 0, total_ = 0;
  uint8_t canary_;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

GuardedSpan::Place RandomPlace(Rng& rng) {
  const uint64_t k = rng.Next() % 4;
  return k == 0   ? GuardedSpan::Place::Start
         : k == 1 ? GuardedSpan::Place::Offset
                  : GuardedSpan::Place::End;
}

// An image of rows of `rowBytes` at `step` bytes (negative: bottom-up, zero:
// one row for all), in a guarded span that holds exactly the bytes its rows
// cover; origin() is row 0's first byte.
class GuardedImage {
 public:
  GuardedImage(int32_t rowBytes, int32_t rows, int32_t step, GuardedSpan::Place place,
               size_t offset)
      : rowBytes_(rowBytes), rows_(rows), step_(step) {
    const int64_t last = static_cast<int64_t>(rows - 1) * step;
    lo_ = std::min<int64_t>(0, last);
    const int64_t hi = std::max<int64_t>(0, last) + rowBytes;
    span_ = std::make_unique<GuardedSpan>(static_cast<size_t>(hi - lo_), place, offset);
  }
  uint8_t* origin() { return span_->data() - lo_; }
  uint8_t* bytes() { return span_->data(); }
  size_t size() const { return span_->size(); }
  bool Intact() const { return span_->Intact(); }
  uint8_t* Row(int32_t y) { return origin() + static_cast<ptrdiff_t>(y) * step_; }

 private:
  int32_t rowBytes_, rows_, step_;
  int64_t lo_ = 0;
  std::unique_ptr<GuardedSpan> span_;
};

bool DocumentedStatus(PrimStatus s) {
  return s == StatusOk || s == StatusNoOperation || s == StatusNoIntersection ||
         s == StatusFlagIgnored || s == StatusBadSize || s == StatusNullPointer ||
         s == StatusBadInterpolation || s == StatusBadFactor || s == StatusBadChannels;
}

constexpr uint32_t kModes[] = {1, 2, 4, 5, 6, 7, 8, 16};
constexpr uint32_t kFlags[] = {0, InterpFlagSeparable, InterpFlagEdgeBlendDst,
                               InterpFlagEdgeBlendZero};

// A size from 1 to `most`, mostly small, sometimes 1 or the largest.
int32_t RandomExtent(Rng& rng, int32_t most) {
  const uint64_t k = rng.Next() % 10;
  if (k == 0) return 1;
  if (k == 1) return rng.Int(2, 6);
  if (k == 2) return most;
  if (k < 7) return rng.Int(1, std::min(most, 40));
  return rng.Int(1, most);
}

// A factor from 1/64 to 8 (to 1 for super-sampling), log-uniform, sometimes
// a whole ratio or exactly 1, now and then an extreme one or one a hair off
// a whole ratio.
double RandomFactor(Rng& rng, bool reduceOnly) {
  if (rng.Chance(0.1)) {
    const double e[] = {1e-3,         1.0 / 1000.0, 1.0 / 3.0, 2.0 / 3.0, 0.999999999,
                        1.0000000001, 64.0,         100.0,     7.9999999};
    const double f = e[rng.Next() % 9];
    return reduceOnly ? std::min(f, 1.0) : f;
  }
  const uint64_t k = rng.Next() % 8;
  if (k == 0) return 1.0;
  if (k == 1) return 1.0 / rng.Int(2, 8);
  if (k == 2 && !reduceOnly) return rng.Int(2, 8);
  const double hi = reduceOnly ? 0.0 : 3.0;
  return std::exp2(-6.0 + rng.Unit() * (hi + 6.0));
}

// A longer hunt: TZ_SWEEP_SEED and TZ_SWEEP_COUNT replace the fixed seed and
// count (the committed runs use neither).
uint64_t SweepSeed(uint64_t fixed) {
  const char* v = std::getenv("TZ_SWEEP_SEED");
  return v ? std::strtoull(v, nullptr, 0) : fixed;
}
int SweepCount(int fixed) {
  const char* v = std::getenv("TZ_SWEEP_COUNT");
  return v ? std::atoi(v) : fixed;
}

// One call of the entry's sweep.
struct EntryCase {
  std::string name;
  ImageSize srcSize;
  int32_t srcStep;
  ImageRect srcRoi;
  ImageSize dstSize;
  int32_t dstStep;
  ImageRect dstRoi;
  double xFactor, yFactor, xShift, yShift;
  uint32_t interpolation;
  ImageRect querySrc, queryDst;  // the rectangles the work size is asked for
};

std::string Describe(const EntryCase& c) {
  char text[640];
  std::snprintf(
      text, sizeof text,
      "%s src %dx%d step %d roi {%d,%d,%d,%d} dst %dx%d step %d roi {%d,%d,%d,%d} "
      "factors %.17g %.17g shifts %.17g %.17g interp 0x%08x query {%d,%d,%d,%d} {%d,%d,%d,%d}",
      c.name.c_str(), c.srcSize.width, c.srcSize.height, c.srcStep, c.srcRoi.x, c.srcRoi.y,
      c.srcRoi.width, c.srcRoi.height, c.dstSize.width, c.dstSize.height, c.dstStep, c.dstRoi.x,
      c.dstRoi.y, c.dstRoi.width, c.dstRoi.height, c.xFactor, c.yFactor, c.xShift, c.yShift,
      c.interpolation, c.querySrc.x, c.querySrc.y, c.querySrc.width, c.querySrc.height,
      c.queryDst.x, c.queryDst.y, c.queryDst.width, c.queryDst.height);
  return text;
}

// The rectangle that a call may change: the integer rectangle, with an edge
// flag widened by the one-pixel frame, never beyond the destination region.
// Formed as the entry forms its bounds, in double.
struct Allowed {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
Allowed AllowedRect(const EntryCase& c) {
  Allowed a;
  if (c.srcRoi.x >= c.srcSize.width || c.srcRoi.y >= c.srcSize.height) return a;
  const int64_t w = std::min<int64_t>(c.srcRoi.width, c.srcSize.width - c.srcRoi.x);
  const int64_t h = std::min<int64_t>(c.srcRoi.height, c.srcSize.height - c.srcRoi.y);
  const double left = std::max(c.srcRoi.x * c.xFactor + c.xShift, double(c.dstRoi.x));
  const double right = std::min((c.srcRoi.x + w) * c.xFactor + c.xShift,
                                double(int64_t(c.dstRoi.x) + c.dstRoi.width));
  const double top = std::max(c.srcRoi.y * c.yFactor + c.yShift, double(c.dstRoi.y));
  const double bottom = std::min((c.srcRoi.y + h) * c.yFactor + c.yShift,
                                 double(int64_t(c.dstRoi.y) + c.dstRoi.height));
  auto clampInt = [](double v) {
    return v < -2e9 ? int32_t(-2000000000) : v > 2e9 ? int32_t(2000000000) : int32_t(v);
  };
  const bool edge = (c.interpolation & (InterpFlagEdgeBlendDst | InterpFlagEdgeBlendZero)) != 0;
  if (edge) {
    a.x0 = clampInt(std::ceil(left - 1e-10)) - 1;
    a.y0 = clampInt(std::ceil(top - 1e-10)) - 1;
    a.x1 = clampInt(std::floor(right + 1e-10)) + 1;
    a.y1 = clampInt(std::floor(bottom + 1e-10)) + 1;
  } else {
    a.x0 = clampInt(left + 0.4999999999);
    a.y0 = clampInt(top + 0.4999999999);
    a.x1 = clampInt(right + 0.5000000001);
    a.y1 = clampInt(bottom + 0.5000000001);
  }
  a.x0 = std::max(a.x0, c.dstRoi.x);
  a.y0 = std::max(a.y0, c.dstRoi.y);
  a.x1 = std::min<int32_t>(a.x1, c.dstRoi.x + c.dstRoi.width);
  a.y1 = std::min<int32_t>(a.y1, c.dstRoi.y + c.dstRoi.height);
  return a;
}

// A random call of the entry. Separable calls take factors that agree with
// their query rectangles, with the query's source height that of the whole
// image; with freeFactors every call's factors are drawn apart from its
// rectangles, half of them mapping the source region onto a few pixels,
// and the query is asked for the call's own rectangles.
EntryCase RandomEntryCase(Rng& rng, int index, bool freeFactors = false) {
  EntryCase c{};
  c.name = "sweep " + std::to_string(index);
  const uint32_t mode = kModes[rng.Next() % 8];
  const uint32_t flag = kFlags[rng.Next() % 4];
  c.interpolation = mode | flag;
  const bool tallOrWide = rng.Chance(0.1);
  c.srcSize = {RandomExtent(rng, 300), RandomExtent(rng, 300)};
  if (tallOrWide) {
    if (rng.Chance(0.5))
      c.srcSize = {rng.Int(1, 4), rng.Int(100, 300)};
    else
      c.srcSize = {rng.Int(100, 300), rng.Int(1, 4)};
  }
  // Source region: inside, touching an edge, or running past it.
  auto roiAxis = [&](int32_t size, int32_t* pos, int32_t* len) {
    const uint64_t k = rng.Next() % 5;
    *pos = k == 0 ? 0 : rng.Int(0, size - 1);
    const int32_t room = size - *pos;
    *len = k == 1 ? room : k == 2 ? room + rng.Int(1, 50) : rng.Int(1, room);
    // Clipped to the image (the size query refuses such a region: the
    // free-factor sweep, which asks it for the call's own, keeps to others).
    if (k == 2 && rng.Chance(0.2) && !freeFactors) *len = INT32_MAX - *pos;
    if (k == 0 && rng.Chance(0.5)) *len = size;
  };
  roiAxis(c.srcSize.width, &c.srcRoi.x, &c.srcRoi.width);
  roiAxis(c.srcSize.height, &c.srcRoi.y, &c.srcRoi.height);
  if (rng.Chance(0.02)) c.srcRoi.x = c.srcSize.width + rng.Int(0, 3);  // no intersection
  // Steps: padded rows, sometimes bottom-up, rarely one row for all.
  const int32_t srcPad = rng.Chance(0.5) ? 0 : rng.Int(1, 70);
  c.srcStep = c.srcSize.width + srcPad;
  if (rng.Chance(0.25)) c.srcStep = -c.srcStep;
  if (rng.Chance(0.03)) c.srcStep = 0;

  const bool reduceOnly = mode == InterpSuperSample;
  double fx = RandomFactor(rng, reduceOnly), fy = RandomFactor(rng, reduceOnly);
  // Mostly a region that maps onto a few destination pixels at least.
  const int32_t roiW = std::min(c.srcRoi.width, c.srcSize.width - c.srcRoi.x);
  const int32_t roiH = std::min(c.srcRoi.height, c.srcSize.height - c.srcRoi.y);
  if (roiW > 0 && roiW * fx < 2.0 && rng.Chance(0.8))
    fx = std::min(reduceOnly ? 1.0 : 8.0, 2.5 / roiW);
  if (roiH > 0 && roiH * fy < 2.0 && rng.Chance(0.8))
    fy = std::min(reduceOnly ? 1.0 : 8.0, 2.5 / roiH);
  if (freeFactors && roiW > 0 && roiH > 0 && rng.Chance(0.5)) {
    const double most = reduceOnly ? 1.0 : 8.0;
    fx = std::min(most, (0.5 + 3.5 * rng.Unit()) / roiW);
    if (rng.Chance(0.5)) fy = std::min(most, (0.5 + 3.5 * rng.Unit()) / roiH);
  }

  c.dstSize = {RandomExtent(rng, 200), RandomExtent(rng, 200)};
  auto dstAxis = [&](int32_t size, int32_t* pos, int32_t* len) {
    const uint64_t k = rng.Next() % 4;
    *pos = k == 0 ? 0 : rng.Int(0, size - 1);
    *len = k == 1 ? size - *pos : rng.Int(1, size - *pos);
  };
  dstAxis(c.dstSize.width, &c.dstRoi.x, &c.dstRoi.width);
  dstAxis(c.dstSize.height, &c.dstRoi.y, &c.dstRoi.height);
  const int32_t dstPad = rng.Chance(0.5) ? 0 : rng.Int(1, 40);
  c.dstStep = c.dstSize.width + dstPad;
  if (rng.Chance(0.25)) c.dstStep = -c.dstStep;

  const bool separable =
      flag == InterpFlagSeparable && mode != InterpNearest && mode != InterpSuperSample;
  c.queryDst = c.dstRoi;
  const int32_t clippedW = std::max(1, std::min(c.srcRoi.width, c.srcSize.width - c.srcRoi.x));
  const int32_t clippedH = std::max(1, std::min(c.srcRoi.height, c.srcSize.height - c.srcRoi.y));
  c.querySrc = {std::min(c.srcRoi.x, c.srcSize.width), c.srcRoi.y, clippedW, clippedH};
  if (freeFactors) {
    c.querySrc = c.srcRoi;
  } else if (separable) {
    // factor = W / S exactly, with W at least the region's width and S any.
    const int32_t S = std::max(1, static_cast<int32_t>(std::ceil(c.dstRoi.width / fx)));
    const int32_t W = std::max(c.dstRoi.width, static_cast<int32_t>(std::lround(fx * S)));
    const int32_t T =
        std::max(c.srcSize.height, static_cast<int32_t>(std::ceil(c.dstRoi.height / fy)));
    const int32_t H = std::max(c.dstRoi.height, static_cast<int32_t>(std::lround(fy * T)));
    fx = double(W) / S;
    fy = double(H) / T;
    c.querySrc = {0, 0, S, T};
    c.queryDst = {c.dstRoi.x, c.dstRoi.y, W, H};
  }
  c.xFactor = fx;
  c.yFactor = fy;
  // Shifts: mostly so that the mapped region meets the destination region,
  // sometimes far away or large and negative.
  auto shift = [&](double f, int32_t srcPos, int32_t dstPos, int32_t dstLen, double mapped) {
    const uint64_t k = rng.Next() % 30;
    if (k == 0) return (rng.Unit() - 0.5) * 2e4;
    if (k == 1) return -rng.Unit() * 1e3;
    if (k == 2) return 0.0;
    double s = dstPos - srcPos * f + (rng.Unit() - 0.7) * std::min<double>(dstLen, 0.5 * mapped);
    if (rng.Chance(0.3)) s = std::round(s);  // whole bounds
    // Now and then a bound a hair from the rectangle rules' tolerances.
    if (rng.Chance(0.3)) {
      const double d[] = {1e-10,
                          -1e-10,
                          1e-10 + 1e-16,
                          1e-10 - 1e-16,
                          1e-11,
                          0.5,
                          0.5 + 1e-10,
                          0.5 - 1e-10,
                          1 - 1e-10,
                          1 - 1e-10 + 1e-16,
                          1 - 1e-10 - 1e-16,
                          0.4999999999,
                          0.5000000001};
      const double delta = d[rng.Next() % 13];
      const double edge = rng.Chance(0.5) ? srcPos * f : srcPos * f + mapped;
      const double target = std::round(edge + s);
      s = target + delta - edge;
    }
    return s;
  };
  c.xShift = shift(fx, c.srcRoi.x, c.dstRoi.x, c.dstRoi.width, roiW * fx);
  c.yShift = shift(fy, c.srcRoi.y, c.dstRoi.y, c.dstRoi.height, roiH * fy);
  return c;
}

// Everything one build's call left behind.
struct EntryOutcome {
  PrimStatus status = 0;
  int32_t querySize = 0;
  PrimStatus queryStatus = 0;
  std::vector<uint8_t> dst;  // the destination image's bytes after the call
};

// Runs one case through one build; returns false (after reporting) when a
// check failed.
bool RunEntry(int build, const EntryCase& c, uint64_t seed, EntryOutcome* out) {
  SCOPED_TRACE(tztest::BuildName(build));
  Rng rng{seed};
  out->queryStatus = kSizes[build](c.querySrc, c.queryDst, 1, c.interpolation, &out->querySize);
  EXPECT_TRUE(out->queryStatus == StatusOk || out->queryStatus == StatusFlagIgnored)
      << out->queryStatus;
  if (out->queryStatus != StatusOk && out->queryStatus != StatusFlagIgnored) return false;
  const size_t workBytes = static_cast<size_t>(out->querySize);

  GuardedImage src(c.srcSize.width, c.srcSize.height, c.srcStep, RandomPlace(rng), rng.Next() % 64);
  for (size_t i = 0; i < src.size(); ++i) src.bytes()[i] = static_cast<uint8_t>(rng.Next());
  const std::vector<uint8_t> srcBefore(src.bytes(), src.bytes() + src.size());
  GuardedImage dst(c.dstSize.width, c.dstSize.height, c.dstStep, RandomPlace(rng), rng.Next() % 64);
  for (size_t i = 0; i < dst.size(); ++i) dst.bytes()[i] = static_cast<uint8_t>(rng.Next());
  const std::vector<uint8_t> dstBefore(dst.bytes(), dst.bytes() + dst.size());
  GuardedSpan work(workBytes, RandomPlace(rng), rng.Next() % 64);
  std::memset(work.data(), 0x5A, workBytes);

  out->status = kEntries[build](src.origin(), c.srcSize, c.srcStep, c.srcRoi, dst.origin(),
                                c.dstStep, c.dstRoi, c.xFactor, c.yFactor, c.xShift, c.yShift,
                                c.interpolation, work.data());
  bool ok = true;
  if (!DocumentedStatus(out->status)) {
    ADD_FAILURE() << "undocumented status " << out->status;
    ok = false;
  }
  if (!work.Intact() || !src.Intact() || !dst.Intact()) {
    ADD_FAILURE() << "bytes beside the work buffer or an image changed";
    ok = false;
  }
  if (std::memcmp(srcBefore.data(), src.bytes(), src.size()) != 0) {
    ADD_FAILURE() << "the source changed";
    ok = false;
  }
  const bool wrote = out->status == StatusOk || out->status == StatusFlagIgnored;
  if (!wrote) {
    bool workUntouched = true;
    for (size_t i = 0; i < workBytes; ++i) workUntouched &= work.data()[i] == 0x5A;
    if (!workUntouched || std::memcmp(dstBefore.data(), dst.bytes(), dst.size()) != 0) {
      ADD_FAILURE() << "status " << out->status
                    << " but the destination or the work buffer changed";
      ok = false;
    }
  }
  // Row by row: nothing outside the rectangle the call may change, and
  // nothing between the rows.
  const Allowed a = wrote ? AllowedRect(c) : Allowed{};
  const int32_t rowBytes = c.dstSize.width;
  std::vector<uint8_t> seen(dst.size(), 0);
  int bad = 0;
  for (int32_t y = 0; y < c.dstSize.height; ++y) {
    const size_t rowStart = static_cast<size_t>(dst.Row(y) - dst.bytes());
    for (int32_t x = 0; x < rowBytes; ++x) {
      seen[rowStart + x] = 1;
      if (!a.Contains(x, y) && dst.bytes()[rowStart + x] != dstBefore[rowStart + x] && bad++ < 3)
        ADD_FAILURE() << "pixel (" << x << "," << y << ") outside [" << a.x0 << "," << a.x1 << ")x["
                      << a.y0 << "," << a.y1 << ") changed";
    }
  }
  for (size_t i = 0; i < dst.size(); ++i)
    if (!seen[i] && dst.bytes()[i] != dstBefore[i] && bad++ < 3)
      ADD_FAILURE() << "padding byte " << i << " changed";
  ok &= bad == 0;
  out->dst.resize(static_cast<size_t>(c.dstSize.width) * c.dstSize.height);
  for (int32_t y = 0; y < c.dstSize.height; ++y)
    std::memcpy(out->dst.data() + static_cast<size_t>(y) * c.dstSize.width, dst.Row(y),
                c.dstSize.width);
  return ok;
}

// Largest difference between two builds' destinations.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t* where) {
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    if (d > most) {
      most = d;
      *where = i;
    }
  }
  return most;
}

// Whether destination column (row) d of a nearest resize samples within a
// hair of a source pixel edge, where the builds' groupings of the
// coordinate's terms may round to either neighbour.
bool NearEdge(double ratio, double offset, int32_t d) {
  const double c = (d + 0.5) * ratio + offset;
  return std::fabs(c - std::round(c)) < 1e-6 * std::max(1.0, std::fabs(c));
}

// Runs a case through every build the processor has and compares them;
// returns the status of the first.
PrimStatus CheckEntryCase(const EntryCase& c, uint64_t seed) {
  SCOPED_TRACE(Describe(c));
  std::vector<EntryOutcome> outcomes(tz::kBuildCount);
  int first = -1;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!tztest::BuildSupported(b)) continue;
    if (!RunEntry(b, c, seed, &outcomes[static_cast<size_t>(b)])) return StatusOk;
    if (std::getenv("TZ_SWEEP_LOG") && b == tztest::kBase)
      std::printf("status %d ", outcomes[static_cast<size_t>(tztest::kBase)].status);
    if (first < 0) {
      first = b;
      continue;
    }
    const EntryOutcome& o = outcomes[static_cast<size_t>(b)];
    const EntryOutcome& f = outcomes[static_cast<size_t>(first)];
    EXPECT_EQ(o.querySize, f.querySize) << tztest::BuildName(b) << " answers another work size";
    EXPECT_EQ(o.status, f.status) << tztest::BuildName(b) << " returns another status";
    if (o.querySize != f.querySize || o.status != f.status) break;
    size_t where = 0;
    int diff = 0;
    const uint32_t mode = c.interpolation & InterpModeMask;
    if (mode == InterpNearest) {
      // Nearest copies whole source pixels, the same in every build but where
      // a coordinate lies on a pixel edge (there the grouping of its terms
      // decides); the edge frame blends them within one.
      const Allowed a = AllowedRect(c);
      const double xr = 1.0 / c.xFactor, xo = 0.0 - c.xShift / c.xFactor;
      const double yr = 1.0 / c.yFactor, yo = 0.0 - c.yShift / c.yFactor;
      for (int32_t y = a.y0; y < a.y1; ++y)
        for (int32_t x = a.x0; x < a.x1; ++x) {
          if (NearEdge(xr, xo, x) || NearEdge(yr, yo, y) || NearEdge(xr, xo, x + 1) ||
              NearEdge(xr, xo, x - 1) || NearEdge(yr, yo, y + 1) || NearEdge(yr, yo, y - 1))
            continue;
          const size_t i = static_cast<size_t>(y) * c.dstSize.width + x;
          const bool frame = x == a.x0 || y == a.y0 || x == a.x1 - 1 || y == a.y1 - 1;
          const int d = std::abs(int(o.dst[i]) - int(f.dst[i])) - (frame ? 1 : 0);
          if (d > diff) diff = d, where = i;
        }
    } else {
      diff = MaxDifference(o.dst, f.dst, &where);
    }
    const int tolerance = mode == InterpNearest ? 0 : 1;
    EXPECT_LE(diff, tolerance) << tztest::BuildName(b) << " against " << tztest::BuildName(first)
                               << " at pixel (" << where % c.dstSize.width << ","
                               << where / c.dstSize.width << ")";
  }
  return first < 0 ? StatusOk : outcomes[static_cast<size_t>(first)].status;
}

TEST(ResizeSweep, EntryOfEveryBuildStaysInsideItsBuffers) {
  Rng rng{SweepSeed(0x5EED0001u)};
  const int count = SweepCount(3000 * kScale);
  for (int i = 0; i < count && !HasFatalFailure(); ++i) {
    const EntryCase c = RandomEntryCase(rng, i);
    CheckEntryCase(c, rng.Next());
    if (std::getenv("TZ_SWEEP_LOG")) std::printf("%s\n", Describe(c).c_str()), std::fflush(stdout);
    if (HasFailure()) break;  // the first failing call is the one to reduce
  }
}

// The caller sizes the buffer for its own rectangles, whatever its factors
// and shifts: every call runs inside that size or is refused untouched.
TEST(ResizeSweep, EntryWithFactorsApartFromItsRectanglesRefusesOrStaysInside) {
  Rng rng{SweepSeed(0x5EED0007u)};
  const int count = SweepCount(2000 * kScale);
  int refused = 0;
  for (int i = 0; i < count && !HasFatalFailure(); ++i) {
    const EntryCase c = RandomEntryCase(rng, i, true);
    if (CheckEntryCase(c, rng.Next()) == StatusBadFactor) ++refused;
    if (HasFailure()) break;
  }
  // The sweep reaches the calls that need more than the query answers.
  EXPECT_GT(refused, 0);
}

// ---- The drivers: every sample type and layout, the same geometry. ----

struct SweepLayout {
  const char* name;
  ResizeLayout layout;
};
// The separable driver takes planes with a pixel stride of 1 (0 fails its
// accumulator's clearing, as documented).
constexpr SweepLayout kLayouts[] = {{"1ch", LayoutOneChannel}, {"3ch", LayoutThree},
                                    {"4ch", LayoutFour},       {"3of4", LayoutThreeOfFour},
                                    {"planar3", LayoutPlanar}, {"planar4", LayoutPlanarFour}};
ResizeLayout SepLayout(ResizeLayout l) {
  if (l.planar) l.pixelStride = 1;
  return l;
}

int32_t PlaneCount(const ResizeLayout& l) { return l.planar ? (l.channels == 4 ? 4 : 3) : 1; }
int32_t SamplesPerPixel(const ResizeLayout& l) { return l.planar ? 1 : l.pixelStride; }

// Writes a random, finite sample of the type at p.
void RandomSample(Rng& rng, SampleType t, uint8_t* p) {
  switch (t) {
    case SampleU8:
      *p = static_cast<uint8_t>(rng.Next());
      break;
    case SampleU16: {
      const uint16_t v = static_cast<uint16_t>(rng.Next());
      std::memcpy(p, &v, 2);
      break;
    }
    case SampleS16: {
      const int16_t v = static_cast<int16_t>(rng.Next());
      std::memcpy(p, &v, 2);
      break;
    }
    case SampleF32: {
      const float v = static_cast<float>(rng.Unit() * 2000.0 - 1000.0);
      std::memcpy(p, &v, 4);
      break;
    }
    case SampleF64: {
      const double v = rng.Unit() * 2000.0 - 1000.0;
      std::memcpy(p, &v, 8);
      break;
    }
  }
}
double SampleValue(SampleType t, const uint8_t* p) {
  switch (t) {
    case SampleU8:
      return *p;
    case SampleU16: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case SampleS16: {
      int16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case SampleF32: {
      float v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case SampleF64: {
      double v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
  return 0.0;
}
bool IsFloat(SampleType t) { return t == SampleF32 || t == SampleF64; }

// The planes of one image (one for an interleaved layout), each in its own
// guarded span, rows `step` bytes apart.
struct Planes {
  std::vector<std::unique_ptr<GuardedImage>> planes;
  std::vector<void*> pointers;
  std::vector<std::vector<uint8_t>> before;
  Planes(Rng& rng, const ResizeLayout& l, SampleType t, int32_t width, int32_t height,
         int32_t step) {
    const int32_t bps = BytesPerSample(t);
    for (int32_t p = 0; p < PlaneCount(l); ++p) {
      planes.push_back(std::make_unique<GuardedImage>(width * SamplesPerPixel(l) * bps, height,
                                                      step, RandomPlace(rng),
                                                      (rng.Next() % 8) * bps));
      GuardedImage& g = *planes.back();
      for (size_t i = 0; i + bps <= g.size(); i += bps) RandomSample(rng, t, g.bytes() + i);
      pointers.push_back(g.origin());
      before.emplace_back(g.bytes(), g.bytes() + g.size());
    }
  }
  const void* SrcArg(const ResizeLayout& l) const {
    return l.planar ? static_cast<const void*>(pointers.data()) : pointers[0];
  }
  void* DstArg(const ResizeLayout& l) {
    return l.planar ? static_cast<void*>(pointers.data()) : pointers[0];
  }
  bool Intact() const {
    for (const auto& g : planes)
      if (!g->Intact()) return false;
    return true;
  }
  bool Unchanged() const {
    for (size_t p = 0; p < planes.size(); ++p)
      if (std::memcmp(before[p].data(), planes[p]->bytes(), planes[p]->size()) != 0) return false;
    return true;
  }
};

// The bytes the separable driver documents for a direct call, from the
// first 16-byte boundary of its buffer on: both index tables, both weight
// tables, the accumulator row and every source row filtered across, in the
// weights' element (double for F64). The size query answers for the entry's
// one-channel 8-bit calls only.
size_t SepDriverBytes(const ResizeParams& p, ImageSize srcSize, const ResizeLayout& l,
                      SampleType t) {
  const double base = p.mode == 2 ? 1.0 : p.mode == 16 ? 3.0 : 2.0;
  auto taps = [&](double ratio) {
    return 2 * static_cast<int64_t>(std::ceil(base * std::max(1.0, ratio))) + 1;
  };
  const int64_t xN = p.dstWidth * taps(p.xRatio), yN = p.dstHeight * taps(p.yRatio);
  const int64_t rN = static_cast<int64_t>(p.dstWidth) * l.pixelStride;
  const int64_t k = l.planar || l.channels == 1 ? 1 : l.channels == 3 ? l.pixelStride : 4;
  const int64_t iN = static_cast<int64_t>(srcSize.height) * p.dstWidth * k;
  const int64_t e = t == SampleF64 ? 8 : 4;
  auto r16 = [](int64_t n) { return (n + 15) / 16 * 16; };
  return static_cast<size_t>(r16(4 * xN) + r16(4 * yN) + r16(e * xN) + r16(e * yN) + r16(e * rN) +
                             e * iN);
}

// The work buffer of a driver call: exactly the size query's answer for the
// layout's channel count (1 for planes) on the main path, exactly the documented bytes on
// the separable path (plus the distance to its first 16-byte boundary when
// it does not start on a page).
struct DriverCase;
std::unique_ptr<GuardedSpan> DriverWork(int build, const DriverCase& c, const ResizeLayout& l,
                                        Rng& rng);

struct DriverCase {
  EntryCase geometry;  // the entry's call the rectangle is prepared from
  ResizeParams params;
  SampleType type;
  SweepLayout layout;
  bool separable;
};

// Checks one driver call's destination: nothing but the channels of the
// rectangle's pixels changed (the fourth sample of three-of-four stays), and
// collects the rectangle's samples.
std::unique_ptr<GuardedSpan> DriverWork(int build, const DriverCase& c, const ResizeLayout& l,
                                        Rng& rng) {
  const GuardedSpan::Place place = RandomPlace(rng);
  const size_t offset = rng.Next() % 64;
  if (c.separable) {
    const size_t bytes = SepDriverBytes(c.params, c.geometry.srcSize, l, c.type);
    return std::make_unique<GuardedSpan>(place == GuardedSpan::Place::Start ? bytes : bytes + 15,
                                         place, offset);
  }
  int32_t size = 0;
  // The layout's channel count, 1 for planes (which share their rows).
  const PrimStatus q =
      kSizes[build](c.geometry.querySrc, c.geometry.queryDst, l.planar ? 1 : l.channels,
                    static_cast<uint32_t>(c.params.mode), &size);
  EXPECT_EQ(q, StatusOk);
  return std::make_unique<GuardedSpan>(static_cast<size_t>(size), place, offset);
}

bool CheckDriverDestination(const DriverCase& c, Planes& dst, std::vector<double>* values) {
  const ResizeLayout& l = c.layout.layout;
  const int32_t bps = BytesPerSample(c.type), spp = SamplesPerPixel(l);
  const int32_t w = c.geometry.dstSize.width, h = c.geometry.dstSize.height;
  const ResizeParams& p = c.params;
  int bad = 0;
  for (size_t plane = 0; plane < dst.planes.size(); ++plane) {
    GuardedImage& g = *dst.planes[plane];
    std::vector<uint8_t> seen(g.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
      const size_t row = static_cast<size_t>(g.Row(y) - g.bytes());
      for (int32_t x = 0; x < w; ++x)
        for (int32_t s = 0; s < spp; ++s) {
          const size_t at = row + (static_cast<size_t>(x) * spp + s) * bps;
          std::fill(seen.begin() + at, seen.begin() + at + bps, 1);
          const bool inside = x >= p.dstX && x < p.dstX + p.dstWidth && y >= p.dstY &&
                              y < p.dstY + p.dstHeight && (l.planar || s < l.channels);
          if (inside) {
            values->push_back(SampleValue(c.type, g.bytes() + at));
          } else if (std::memcmp(g.bytes() + at, dst.before[plane].data() + at, bps) != 0 &&
                     bad++ < 3) {
            ADD_FAILURE() << "plane " << plane << " pixel (" << x << "," << y << ") sample " << s
                          << " outside the rectangle changed";
          }
        }
    }
    for (size_t i = 0; i < g.size(); ++i)
      if (!seen[i] && g.bytes()[i] != dst.before[plane][i] && bad++ < 3)
        ADD_FAILURE() << "plane " << plane << " padding byte " << i << " changed";
  }
  if (!dst.Intact()) {
    ADD_FAILURE() << "bytes beside a destination plane changed";
    ++bad;
  }
  return bad == 0;
}

bool RunDriver(int build, const DriverCase& c, uint64_t seed, PrimStatus* status,
               std::vector<double>* values) {
  SCOPED_TRACE(tztest::BuildName(build));
  Rng rng{seed};
  const ResizeLayout l = c.separable ? SepLayout(c.layout.layout) : c.layout.layout;
  const int32_t bps = BytesPerSample(c.type);
  const EntryCase& g = c.geometry;
  // Steps in bytes, whole samples: the entry's steps scaled to the pixel.
  const int32_t srcStep = g.srcStep * SamplesPerPixel(l) * bps,
                dstStep = g.dstStep * SamplesPerPixel(l) * bps;
  Planes src(rng, l, c.type, g.srcSize.width, g.srcSize.height, srcStep);
  Planes dst(rng, l, c.type, g.dstSize.width, g.dstSize.height, dstStep);
  const std::unique_ptr<GuardedSpan> workSpan = DriverWork(build, c, l, rng);
  GuardedSpan& work = *workSpan;
  std::memset(work.data(), 0x5A, work.size());
  const ResizeParams& p = c.params;
  const ResizeDriverArgs args{.src = src.SrcArg(l),
                              .srcSize = g.srcSize,
                              .srcStep = srcStep,
                              .dst = dst.DstArg(l),
                              .dstStep = dstStep,
                              .dstX = p.dstX,
                              .dstY = p.dstY,
                              .dstWidth = p.dstWidth,
                              .dstHeight = p.dstHeight,
                              .xRatio = p.xRatio,
                              .yRatio = p.yRatio,
                              .xOffset = p.xOffset,
                              .yOffset = p.yOffset,
                              .norm = p.norm,
                              .mode = static_cast<ResizeMode>(p.mode),
                              .buffer = work.data(),
                              .layout = l,
                              .sampleType = c.type};
  *status = c.separable ? kSepDrivers[build](args) : kDrivers[build](args);
  bool ok = true;
  if (*status != StatusOk) {
    ADD_FAILURE() << "driver status " << *status;
    ok = false;
  }
  if (!work.Intact()) {
    ADD_FAILURE() << "bytes beside the work buffer changed";
    ok = false;
  }
  if (!src.Intact() || !src.Unchanged()) {
    ADD_FAILURE() << "the source changed";
    ok = false;
  }
  ok &= CheckDriverDestination(c, dst, values);
  return ok;
}

std::string Describe(const DriverCase& c) {
  static const char* const kTypes[] = {"U8", "U16", "F32", "S16", "F64"};
  return Describe(c.geometry) + " " + kTypes[SampleCode(c.type)] + " " + c.layout.name +
         (c.separable ? " separable" : " main") + " mode " + std::to_string(c.params.mode);
}

void CheckDriverCase(const DriverCase& c, uint64_t seed) {
  SCOPED_TRACE(Describe(c));
  std::vector<std::vector<double>> values(tz::kBuildCount);
  int first = -1;
  for (int b = 0; b < tz::kBuildCount; ++b) {
    if (!tztest::BuildSupported(b)) continue;
    PrimStatus st = 0;
    if (!RunDriver(b, c, seed, &st, &values[static_cast<size_t>(b)])) return;
    if (first < 0) {
      first = b;
      continue;
    }
    const auto& v = values[static_cast<size_t>(b)];
    const auto& f = values[static_cast<size_t>(first)];
    ASSERT_EQ(v.size(), f.size());
    double magnitude = 1.0;
    for (double x : f) magnitude = std::max(magnitude, std::fabs(x));
    // Integers within one (rounding boundaries, fused builds); floats within
    // a relative 1e-4 of the image's magnitude; nearest copies exactly but
    // where a coordinate lies on a pixel edge.
    double tolerance = IsFloat(c.type) ? 1e-4 * magnitude : 1.0;
    const ResizeParams& p = c.params;
    const bool nearest = p.mode == 1;
    if (nearest) tolerance = 0.0;
    const size_t perPixel =
        static_cast<size_t>(c.layout.layout.planar ? 1 : c.layout.layout.channels);
    double most = 0.0;
    size_t where = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      if (nearest) {
        // Samples in plane, row, column, channel order (see above).
        const size_t pixel = i / perPixel % (static_cast<size_t>(p.dstWidth) * p.dstHeight);
        const int32_t x = p.dstX + static_cast<int32_t>(pixel % p.dstWidth);
        const int32_t y = p.dstY + static_cast<int32_t>(pixel / p.dstWidth);
        if (NearEdge(p.xRatio, p.xOffset, x) || NearEdge(p.yRatio, p.yOffset, y)) continue;
      }
      if (std::fabs(v[i] - f[i]) > most) {
        most = std::fabs(v[i] - f[i]);
        where = i;
      }
    }
    EXPECT_LE(most, tolerance) << tztest::BuildName(b) << " against " << tztest::BuildName(first)
                               << " at sample " << where << ": " << v[where] << " vs " << f[where];
  }
}

// Draws entry cases until one prepares to a rectangle (with the mode and
// path wanted), then forms the driver case from it.
bool PreparedCase(Rng& rng, int index, bool separable, DriverCase* out) {
  for (int tries = 0; tries < 50; ++tries) {
    EntryCase g = RandomEntryCase(rng, index);
    const uint32_t mode = g.interpolation & InterpModeMask;
    if (separable && (mode == InterpNearest || mode == InterpSuperSample)) continue;
    if (separable != ((g.interpolation & InterpFlagSeparable) != 0)) {
      // Re-draw with the path's flag: the query rectangles depend on it.
      continue;
    }
    ImageRect roi = g.srcRoi;
    ResizeParams p{};
    uint8_t dummy = 0;
    if (kPrepares[0](&dummy, g.srcSize, &roi, &dummy, g.dstRoi, g.xFactor, g.yFactor, g.xShift,
                     g.yShift, g.interpolation, &dummy, &p) != StatusOk)
      continue;
    // Now and then the requested mode, not the fallen-back one: the drivers
    // must fall back by themselves.
    if (rng.Chance(0.3)) p.mode = static_cast<int32_t>(mode);
    out->geometry = g;
    out->params = p;
    out->separable = separable;
    return true;
  }
  return false;
}

void SweepDrivers(bool separable, uint64_t seed, int count) {
  Rng rng{seed};
  const SampleType types[] = {SampleU8, SampleU16, SampleF32, SampleS16, SampleF64};
  const int typeCount = separable ? 5 : 4;
  for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
    DriverCase c{};
    if (!PreparedCase(rng, i, separable, &c)) continue;
    c.type = types[i % typeCount];
    c.layout = kLayouts[(i / typeCount) % 6];
    if (std::getenv("TZ_SWEEP_LOG")) std::printf("%s\n", Describe(c).c_str()), std::fflush(stdout);
    CheckDriverCase(c, rng.Next());
  }
}

TEST(ResizeSweep, MainDriverOfEveryBuildInEveryTypeAndLayout) {
  SweepDrivers(false, SweepSeed(0x5EED0002u), SweepCount(480 * kScale));
}

TEST(ResizeSweep, SeparableDriverOfEveryBuildInEveryTypeAndLayout) {
  SweepDrivers(true, SweepSeed(0x5EED0003u), SweepCount(300 * kScale));
}

// ---- Differential sanity: constants stay constant, identity copies. ----

// A source of one value in every sample; extreme values included.
void FillConstant(Planes& img, SampleType t, double v) {
  const int32_t bps = BytesPerSample(t);
  for (size_t p = 0; p < img.planes.size(); ++p) {
    GuardedImage& g = *img.planes[p];
    for (size_t i = 0; i + bps <= g.size(); i += bps) {
      uint8_t* at = g.bytes() + i;
      switch (t) {
        case SampleU8:
          *at = static_cast<uint8_t>(v);
          break;
        case SampleU16: {
          const uint16_t x = static_cast<uint16_t>(v);
          std::memcpy(at, &x, 2);
          break;
        }
        case SampleS16: {
          const int16_t x = static_cast<int16_t>(v);
          std::memcpy(at, &x, 2);
          break;
        }
        case SampleF32: {
          const float x = static_cast<float>(v);
          std::memcpy(at, &x, 4);
          break;
        }
        case SampleF64:
          std::memcpy(at, &v, 8);
          break;
      }
    }
    img.before[p].assign(g.bytes(), g.bytes() + g.size());
  }
}

double RandomConstant(Rng& rng, SampleType t) {
  const uint64_t k = rng.Next() % 4;
  switch (t) {
    case SampleU8:
      return k == 0 ? 0 : k == 1 ? 255 : rng.Int(0, 255);
    case SampleU16:
      return k == 0 ? 0 : k == 1 ? 65535 : rng.Int(0, 65535);
    case SampleS16:
      return k == 0 ? -32768 : k == 1 ? 32767 : rng.Int(-32768, 32767);
    default:
      return k == 0 ? 0.0 : std::round((rng.Unit() * 2000.0 - 1000.0) * 64.0) / 64.0;
  }
}

// Runs the driver of one case over a constant source, or (identity) over a
// random one, and checks the rectangle: every sample the constant, or the
// source sample the identity maps it from.
void CheckValues(int build, const DriverCase& c, uint64_t seed, bool identity) {
  SCOPED_TRACE(tztest::BuildName(build));
  Rng rng{seed};
  const ResizeLayout l = c.separable ? SepLayout(c.layout.layout) : c.layout.layout;
  const int32_t bps = BytesPerSample(c.type), spp = SamplesPerPixel(l);
  const EntryCase& g = c.geometry;
  const int32_t srcStep = g.srcStep * spp * bps, dstStep = g.dstStep * spp * bps;
  Planes src(rng, l, c.type, g.srcSize.width, g.srcSize.height, srcStep);
  Planes dst(rng, l, c.type, g.dstSize.width, g.dstSize.height, dstStep);
  const double constant = RandomConstant(rng, c.type);
  if (!identity) FillConstant(src, c.type, constant);
  const std::unique_ptr<GuardedSpan> workSpan = DriverWork(build, c, l, rng);
  GuardedSpan& work = *workSpan;
  const ResizeParams& p = c.params;
  PrimStatus st;
  const ResizeDriverArgs args{.src = src.SrcArg(l),
                              .srcSize = g.srcSize,
                              .srcStep = srcStep,
                              .dst = dst.DstArg(l),
                              .dstStep = dstStep,
                              .dstX = p.dstX,
                              .dstY = p.dstY,
                              .dstWidth = p.dstWidth,
                              .dstHeight = p.dstHeight,
                              .xRatio = p.xRatio,
                              .yRatio = p.yRatio,
                              .xOffset = p.xOffset,
                              .yOffset = p.yOffset,
                              .norm = p.norm,
                              .mode = static_cast<ResizeMode>(p.mode),
                              .buffer = work.data(),
                              .layout = l,
                              .sampleType = c.type};
  st = c.separable ? kSepDrivers[build](args) : kDrivers[build](args);
  ASSERT_EQ(st, StatusOk);
  ASSERT_TRUE(work.Intact());
  const int32_t shiftX = static_cast<int32_t>(std::lround(-p.xOffset)),
                shiftY = static_cast<int32_t>(std::lround(-p.yOffset));
  int bad = 0;
  for (size_t plane = 0; plane < dst.planes.size(); ++plane)
    for (int32_t y = p.dstY; y < p.dstY + p.dstHeight; ++y)
      for (int32_t x = p.dstX; x < p.dstX + p.dstWidth; ++x)
        for (int32_t s = 0; s < (l.planar ? 1 : l.channels); ++s) {
          const size_t at = (static_cast<size_t>(x) * spp + s) * bps;
          const double got = SampleValue(c.type, dst.planes[plane]->Row(y) + at);
          double want = constant;
          if (identity) {
            const size_t from = (static_cast<size_t>(x - shiftX) * spp + s) * bps;
            want = SampleValue(c.type, src.planes[plane]->Row(y - shiftY) + from);
          }
          // Float area averages sum a footprint's rows and columns in f32:
          // their error grows with the footprint (1e-3 gives 1000 rows).
          const double spread = p.mode == 8 ? 1.2e-7 * (p.xRatio + p.yRatio) : 0.0;
          const double tolerance =
              IsFloat(c.type) ? (1e-6 + spread) * std::max(1.0, std::fabs(want)) : 0.0;
          if (!(std::fabs(got - want) <= tolerance) && bad++ < 3)
            ADD_FAILURE() << "plane " << plane << " pixel (" << x << "," << y << ") sample " << s
                          << ": " << got << ", want " << want;
        }
}

// Modes whose identity resize copies the source: the interpolating kernels
// (nearest, linear, Lagrange, Catmull-Rom, Lanczos) and one whole pixel per
// area average.
bool CopiesAtIdentity(int32_t mode, bool separable) {
  if (separable) return mode == 2 || mode == 4 || mode == 6 || mode == 16;
  return mode == 1 || mode == 2 || mode == 4 || mode == 6 || mode == 8 || mode == 16;
}

void SweepValues(bool identity, uint64_t seed, int count) {
  Rng rng{seed};
  const SampleType types[] = {SampleU8, SampleU16, SampleF32, SampleS16, SampleF64};
  for (int i = 0; i < count && !::testing::Test::HasFailure(); ++i) {
    const bool separable = (i % 3) == 2;
    DriverCase c{};
    if (!PreparedCase(rng, i, separable, &c)) continue;
    if (identity) {
      // Factors 1 and whole shifts that put the region at the destination
      // region's corner; the rectangle follows from the entry's rules.
      EntryCase& g = c.geometry;
      g.interpolation &= ~(InterpFlagEdgeBlendDst | InterpFlagEdgeBlendZero);
      if (!CopiesAtIdentity(static_cast<int32_t>(g.interpolation & InterpModeMask), separable))
        continue;
      g.xFactor = g.yFactor = 1.0;
      g.xShift = g.dstRoi.x - g.srcRoi.x + rng.Int(-3, 3);
      g.yShift = g.dstRoi.y - g.srcRoi.y + rng.Int(-3, 3);
      if (separable) {
        g.querySrc = {0, 0, g.queryDst.width, std::max(g.srcSize.height, g.queryDst.height)};
        g.queryDst.height = g.querySrc.height;
      }
      ImageRect roi = g.srcRoi;
      uint8_t dummy = 0;
      if (kPrepares[0](&dummy, g.srcSize, &roi, &dummy, g.dstRoi, 1.0, 1.0, g.xShift, g.yShift,
                       g.interpolation, &dummy, &c.params) != StatusOk)
        continue;
      if (!CopiesAtIdentity(c.params.mode, separable)) continue;  // a fall-back to a smoothing mode
    }
    c.type = types[i % (separable ? 5 : 4)];
    c.layout = kLayouts[(i / 5) % 6];
    SCOPED_TRACE(Describe(c));
    if (std::getenv("TZ_SWEEP_LOG")) std::printf("%s\n", Describe(c).c_str()), std::fflush(stdout);
    for (int b = 0; b < tz::kBuildCount; ++b)
      if (tztest::BuildSupported(b)) CheckValues(b, c, rng.Next(), identity);
  }
}

TEST(ResizeSweep, ConstantSourceStaysConstantInEveryMode) {
  SweepValues(false, SweepSeed(0x5EED0004u), SweepCount(400 * kScale));
}

TEST(ResizeSweep, IdentityCopiesTheSourceInTheInterpolatingModes) {
  SweepValues(true, SweepSeed(0x5EED0005u), SweepCount(600 * kScale));
}

// ---- Reduced cases of faults the sweep found. ----

// A direct call of the main driver with a cubic mode on a source narrower or
// lower than four pixels read up to two pixels past it (the border pass's
// clamped taps assume four); the driver now falls back to linear like the
// entry. Each case runs with the source at both ends of its guarded span
// and must equal the linear result.
struct SmallSourceCase {
  const char* name;
  ImageSize srcSize;
  int32_t mode;
  SweepLayout layout;
  SampleType type;
  int32_t dstWidth, dstHeight;
};
constexpr SmallSourceCase kSmallSourceCases[] = {
    {"CatmullRomOneRowHigh", {243, 1}, 6, {"1ch", LayoutOneChannel}, SampleU8, 31, 8},
    {"LagrangeOneByOne", {1, 1}, 4, {"1ch", LayoutOneChannel}, SampleU8, 5, 5},
    {"BSplineThreeWide", {3, 40}, 5, {"4ch", LayoutFour}, SampleU16, 9, 20},
    {"MitchellTwoHighPlanes", {30, 2}, 7, {"planar3", LayoutPlanar}, SampleF32, 17, 6},
    {"CatmullRomThreeOfFour", {2, 3}, 6, {"3of4", LayoutThreeOfFour}, SampleS16, 7, 7},
    {"LanczosThreeWide", {3, 9}, 16, {"3ch", LayoutThree}, SampleU8, 8, 12},
};

TEST(ResizeSweep, DirectCubicCallsOnSmallSourcesFallBackToLinear) {
  for (const SmallSourceCase& k : kSmallSourceCases) {
    SCOPED_TRACE(k.name);
    for (int b = 0; b < tz::kBuildCount; ++b) {
      if (!tztest::BuildSupported(b)) continue;
      SCOPED_TRACE(tztest::BuildName(b));
      for (GuardedSpan::Place place : {GuardedSpan::Place::Start, GuardedSpan::Place::End}) {
        std::vector<double> results[2];
        for (int run = 0; run < 2; ++run) {
          Rng rng{0x5A11u};
          const ResizeLayout& l = k.layout.layout;
          const int32_t bps = BytesPerSample(k.type), spp = SamplesPerPixel(l);
          Planes src(rng, l, k.type, k.srcSize.width, k.srcSize.height,
                     k.srcSize.width * spp * bps);
          for (auto& g : src.planes) {
            // The same samples at the chosen end of a span of their own.
            auto moved =
                std::make_unique<GuardedImage>(k.srcSize.width * spp * bps, k.srcSize.height,
                                               k.srcSize.width * spp * bps, place, 0);
            std::memcpy(moved->bytes(), g->bytes(), g->size());
            g = std::move(moved);
          }
          for (size_t p = 0; p < src.planes.size(); ++p) src.pointers[p] = src.planes[p]->origin();
          const int32_t dstStep = k.dstWidth * spp * bps;
          Planes dst(rng, l, k.type, k.dstWidth, k.dstHeight, dstStep);
          const ResizeMode mode = run == 0 ? static_cast<ResizeMode>(k.mode) : ResizeMode::Linear;
          int32_t size = 0;
          ASSERT_EQ(
              kSizes[b]({0, 0, k.srcSize.width, k.srcSize.height}, {0, 0, k.dstWidth, k.dstHeight},
                        l.channels, static_cast<uint32_t>(k.mode), &size),
              StatusOk);
          GuardedSpan work(static_cast<size_t>(size), GuardedSpan::Place::End);
          const ResizeDriverArgs args{.src = src.SrcArg(l),
                                      .srcSize = k.srcSize,
                                      .srcStep = k.srcSize.width * spp * bps,
                                      .dst = dst.DstArg(l),
                                      .dstStep = dstStep,
                                      .dstX = 0,
                                      .dstY = 0,
                                      .dstWidth = k.dstWidth,
                                      .dstHeight = k.dstHeight,
                                      .xRatio = double(k.srcSize.width) / k.dstWidth,
                                      .yRatio = double(k.srcSize.height) / k.dstHeight,
                                      .xOffset = 0.0,
                                      .yOffset = 0.0,
                                      .norm = 0.0,
                                      .mode = mode,
                                      .buffer = work.data(),
                                      .layout = l,
                                      .sampleType = k.type};
          ASSERT_EQ(kDrivers[b](args), StatusOk);
          ASSERT_TRUE(work.Intact());
          for (auto& g : dst.planes)
            for (size_t i = 0; i + bps <= g->size(); i += bps)
              results[run].push_back(SampleValue(k.type, g->bytes() + i));
        }
        EXPECT_EQ(results[0], results[1]);
      }
    }
  }
}

}  // namespace
