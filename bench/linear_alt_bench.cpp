// The second linear set's 16-bit and f32 passes on one 1920-pixel row, and
// its one- and four-sample kernels on a 1920 x 1080 -> 2560 x 1440
// enlargement, in the baseline and AVX2 builds. There is no peer for these
// Q14 and (1 - fy) blends; the figures are for comparing builds and
// revisions of the passes (run with --benchmark_enable_random_interleaving
// and repetitions).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_common.h"
#include "frame/primitives.h"
#include "resize/alternative/linear_alt.h"
#include "resize/nearest_linear/linear_interior.h"

namespace {

constexpr int kRow = 1920;

bool NoAvx2(benchmark::State& state, bool avx2) {
  if (avx2 && !__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return true;
  }
  return false;
}

// A buffer on a 64-byte boundary (the ring rows and xW need 16).
template <class T>
struct Aligned {
  explicit Aligned(size_t n)
      : p(static_cast<T*>(AlignedAlloc(static_cast<int32_t>(n * sizeof(T) + 64)))) {}
  ~Aligned() { AlignedFree(p); }
  Aligned(const Aligned&) = delete;
  Aligned& operator=(const Aligned&) = delete;
  T* p;
};

template <class T>
void Fill(T* p, size_t n, uint32_t seed) {
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1664525u + 1013904223u;
    if constexpr (std::is_same_v<T, float>)
      p[i] = static_cast<float>(s >> 8) * (1.0f / 65536.0f);
    else
      p[i] = static_cast<T>(s >> 16);
  }
}

// Columns of a 4/3 enlargement of a row of srcLen pixels, pix samples
// apart; Q14 pairs or f32 fractions.
template <class W>
void Columns(int dstLen, int srcLen, int pix, int32_t* colOfs, W* xW, int perColumn) {
  for (int d = 0; d < dstLen; ++d) {
    double c = (d + 0.5) * srcLen / dstLen - 0.5;
    c = c < 0 ? 0 : c > srcLen - 1.000001 ? srcLen - 1.000001 : c;
    const double f = std::floor(c);
    colOfs[d] = static_cast<int32_t>(f) * pix;
    if (perColumn == 1) {
      xW[d] = static_cast<W>(c - f);
    } else {
      const int32_t w = static_cast<int32_t>((c - f) * 16384);
      xW[2 * d] = static_cast<W>(16384 - w);
      xW[2 * d + 1] = static_cast<W>(w);
    }
  }
}

// Row passes: (src, width, colOfs, xW, ring) for kind 1 and 4, with
// pixelStride 3 for kind 3.
template <class T, class R, class W, int kKind, auto kFn>
void BM_Row(benchmark::State& state, bool avx2) {
  if (NoAvx2(state, avx2)) return;
  const int srcPix = kRow * 3 / 4 + 2;
  const int pix = kKind;
  Aligned<T> src(size_t(srcPix) * pix);
  Fill(src.p, size_t(srcPix) * pix, 7);
  Aligned<int32_t> colOfs(kRow);
  Aligned<W> xW(2 * kRow);
  Columns(kRow, srcPix, pix, colOfs.p, xW.p, std::is_same_v<W, float> ? 1 : 2);
  Aligned<R> ring(size_t(kRow) * 4);
  for (auto _ : state) {
    if constexpr (kKind == 3)
      kFn(src.p, kRow, 3, colOfs.p, xW.p, ring.p);
    else
      kFn(src.p, kRow, colOfs.p, xW.p, ring.p);
    benchmark::DoNotOptimize(ring.p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRow);
}

// Column passes: (dst, count, weight, upper, lower) over kRow pixels of
// kKind samples (3 of 4 for kKind 0); the destination one sample off a
// 16-byte boundary when kOffset.
template <class T, class Wy, int kKind, bool kOffset, auto kFn>
void BM_Col(benchmark::State& state, bool avx2) {
  if (NoAvx2(state, avx2)) return;
  const size_t ringLen = size_t(kRow) * (kKind == 0 ? 3 : kKind);
  Aligned<T> upper(ringLen), lower(ringLen), dst(size_t(kRow) * 4 + 8);
  Fill(upper.p, ringLen, 3);
  Fill(lower.p, ringLen, 5);
  Wy wy{};
  if constexpr (std::is_same_v<Wy, float>)
    wy = 0.375f;
  else
    wy = 6144;
  const uint32_t count = kKind == 0 ? kRow : static_cast<uint32_t>(ringLen);
  for (auto _ : state) {
    if constexpr (std::is_same_v<Wy, float>)
      kFn(dst.p + kOffset, count, &wy, upper.p, lower.p);
    else
      kFn(dst.p + kOffset, count, wy, upper.p, lower.p);
    benchmark::DoNotOptimize(dst.p);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRow);
}

// Both builds of one routine, registered side by side.
#define TZ_ALT_BENCH_BOTH(name, Template, ...)                                               \
  benchmark::RegisterBenchmark(#name "/Base", Template<__VA_ARGS__, &tz_base::name>, false); \
  benchmark::RegisterBenchmark(#name "/Avx2", Template<__VA_ARGS__, &tz_avx2::name>, true);

const bool kPasses = [] {
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_U16_1ch, BM_Row, uint16_t, uint16_t, uint16_t, 1)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_U16_4ch, BM_Row, uint16_t, uint16_t, uint16_t, 4)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_S16_1ch, BM_Row, int16_t, int16_t, int16_t, 1)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_S16_3ch, BM_Row, int16_t, int16_t, int16_t, 3)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_S16_4ch, BM_Row, int16_t, int16_t, int16_t, 4)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltRowPass_F32_1ch, BM_Row, float, float, float, 1)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPass_U16, BM_Col, uint16_t, uint32_t, 1, false)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPass_U16_3of4ch, BM_Col, uint16_t, uint32_t, 0, false)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPassCopy_U16, BM_Col, uint16_t, uint32_t, 1, true)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPass_S16, BM_Col, int16_t, int32_t, 4, false)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPass_S16_3of4ch, BM_Col, int16_t, int32_t, 0, false)
  TZ_ALT_BENCH_BOTH(ResizeLinearAltColumnPass_F32, BM_Col, float, float, 1, true)
  return true;
}();

// A whole enlargement through slots 5 and 6 (one sample) and 1 and 3
// (four samples), every source and ring row as the passes need them.
template <class T, class W, int kPix, ResizeLinearInteriorFn kFn>
void BM_Kernel(benchmark::State& state, bool avx2) {
  if (NoAvx2(state, avx2)) return;
  const int sw = 1920, sh = 1080, dw = 2560, dh = 1440;
  const int perColumn = std::is_same_v<W, float> ? 1 : 2;
  Aligned<T> src(size_t(sw) * sh * kPix), dst(size_t(dw) * dh * kPix);
  Fill(src.p, size_t(sw) * sh * kPix, 11);
  Aligned<int32_t> colOfs(dw), rowOfs(dh);
  Aligned<W> xW(2 * size_t(dw)), yWpairs(2 * size_t(dh));
  Columns(dw, sw, kPix, colOfs.p, xW.p, perColumn);
  Columns(dh, sh, sw * kPix, rowOfs.p, yWpairs.p, perColumn);
  Aligned<W> yW(dh);  // the lower row's weight alone
  for (int y = 0; y < dh; ++y) yW.p[y] = perColumn == 1 ? yWpairs.p[y] : yWpairs.p[2 * y + 1];
  using R = std::conditional_t<std::is_same_v<T, float>, float, T>;
  Aligned<R> ringA(size_t(dw) * kPix), ringB(size_t(dw) * kPix);
  for (auto _ : state) {
    kFn(src.p, dst.p, sw * kPix, dw * kPix, dw, dh, rowOfs.p, colOfs.p, yW.p, xW.p, ringA.p,
        ringB.p, kPix, kPix);
    benchmark::DoNotOptimize(dst.p);
    benchmark::ClobberMemory();
  }
}

#define TZ_ALT_KERNEL_BOTH(name, ...)                                                        \
  benchmark::RegisterBenchmark(#name "/Base", BM_Kernel<__VA_ARGS__, &tz_base::name>, false) \
      ->Unit(benchmark::kMillisecond);                                                       \
  benchmark::RegisterBenchmark(#name "/Avx2", BM_Kernel<__VA_ARGS__, &tz_avx2::name>, true)  \
      ->Unit(benchmark::kMillisecond);

const bool kKernels = [] {
  TZ_ALT_KERNEL_BOTH(ResizeLinearAltInterior_U16_1ch, uint16_t, uint16_t, 1)
  TZ_ALT_KERNEL_BOTH(ResizeLinearAltInterior_S16_1ch, int16_t, int16_t, 1)
  TZ_ALT_KERNEL_BOTH(ResizeLinearAltInterior_F32_1ch, float, float, 1)
  TZ_ALT_KERNEL_BOTH(ResizeLinearAltInterior_U16_3or4ch, uint16_t, uint16_t, 4)
  TZ_ALT_KERNEL_BOTH(ResizeLinearAltInterior_S16_3or4ch, int16_t, int16_t, 4)
  return true;
}();

}  // namespace
