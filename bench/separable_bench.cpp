// Resize_U8 on the separable filtered path (the separable flag with linear,
// Catmull-Rom and Lanczos), through the dispatcher (the baseline build) and
// through BuildAvx2's entry, on whole 8-bit one-channel images. The peer,
// Pillow's Image.resize with BILINEAR, BICUBIC and LANCZOS on the same
// sizes, is timed in the same run by separable_ratios.py.
#include <benchmark/benchmark.h>

#include "bench_common.h"
#include "frame/dispatch.h"
#include "frame/primitives.h"

namespace {

// Times whole-image resizes with the separable flag set, for three filters and two builds. The
// template does the work: it checks the processor, asks ResizeWorkSize for the buffer size,
// allocates, and calls the chosen entry in the timed loop. Thin wrappers fix the filter and the
// build, so each combination is registered under a plain name. Speed is reported in destination
// pixels, whatever the source size.
template <uint32_t kMode, bool kAvx2>
void BM_ResizeSeparable(benchmark::State& state) {
  // The AVX2 entry is used just when the processor has both AVX2 and FMA; otherwise the run ends
  // with an error before any image is made.
  if (kAvx2 && !(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
  const int dw = static_cast<int>(state.range(2)), dh = static_cast<int>(state.range(3));
  // The size query and the resize must get the same value, because the work buffer is sized for
  // this mode and flag together.
  const uint32_t interp = kMode | InterpFlagSeparable;
  const std::vector<uint8_t> src = tzbench::NoiseImage(sw, sh);
  std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh, 0);
  int32_t size = 0;
  // A failed query gives no usable size, so the run stops before the buffer is allocated from it.
  if (!tzbench::Succeeded(state,
                          ResizeWorkSize({0, 0, sw, sh}, {0, 0, dw, dh}, 1, interp, &size)))
    return;
  std::vector<uint8_t> work(static_cast<size_t>(size), 0);
  const auto entry = kAvx2 ? &tz_avx2::Resize_U8 : &Resize_U8;
  for (auto _ : state) {
    // The factors are destination over source: 3840 x 2160 to 1280 x 720 passes 1/3 for both axes.
    const PrimStatus s =
        entry(src.data(), {sw, sh}, sw, {0, 0, sw, sh}, dst.data(), dw, {0, 0, dw, dh},
              double(dw) / sw, double(dh) / sh, 0, 0, interp, work.data());
    benchmark::DoNotOptimize(dst.data());
    // The status is checked on every iteration, and a failure has to break, since the error alone
    // does not end the loop.
    if (!tzbench::Succeeded(state, s)) break;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t{dw} * dh);
}

void Sizes(benchmark::internal::Benchmark* b) {
  // A doubling, an exact reduction to a third, and a reduction by unequal, fractional ratios (3.84
  // across, about 3.09 down).
  b->Args({1920, 1080, 3840, 2160});
  b->Args({3840, 2160, 1280, 720});
  b->Args({3840, 2160, 1000, 700});
  // The names follow the order in which the benchmark reads range(0) to range(3).
  b->ArgNames({"sw", "sh", "dw", "dh"});
  b->Unit(benchmark::kMillisecond);
}

void BM_ResizeSeparable_Linear(benchmark::State& s) { BM_ResizeSeparable<InterpLinear, false>(s); }
void BM_ResizeSeparable_Linear_Avx2(benchmark::State& s) {
  BM_ResizeSeparable<InterpLinear, true>(s);
}
void BM_ResizeSeparable_CatmullRom(benchmark::State& s) {
  BM_ResizeSeparable<InterpCubicCatmullRom, false>(s);
}
void BM_ResizeSeparable_CatmullRom_Avx2(benchmark::State& s) {
  BM_ResizeSeparable<InterpCubicCatmullRom, true>(s);
}
void BM_ResizeSeparable_Lanczos(benchmark::State& s) {
  BM_ResizeSeparable<InterpLanczos3, false>(s);
}
void BM_ResizeSeparable_Lanczos_Avx2(benchmark::State& s) {
  BM_ResizeSeparable<InterpLanczos3, true>(s);
}

BENCHMARK(BM_ResizeSeparable_Linear)->Apply(Sizes);
BENCHMARK(BM_ResizeSeparable_Linear_Avx2)->Apply(Sizes);
BENCHMARK(BM_ResizeSeparable_CatmullRom)->Apply(Sizes);
BENCHMARK(BM_ResizeSeparable_CatmullRom_Avx2)->Apply(Sizes);
BENCHMARK(BM_ResizeSeparable_Lanczos)->Apply(Sizes);
BENCHMARK(BM_ResizeSeparable_Lanczos_Avx2)->Apply(Sizes);

}  // namespace
