// Fused multiply-add for the scalar models of the AVX2 build's fused forms:
// a x b + c rounded once. The hardware instruction is used (the models run
// only where the AVX2 build does), so the answer never depends on the C
// runtime's fma, which is not correctly rounded on every platform.
#pragma once
#include <immintrin.h>

namespace tztest {

__attribute__((target("fma"))) inline double Fma(double a, double b, double c) {
  return _mm_cvtsd_f64(_mm_fmadd_sd(_mm_set_sd(a), _mm_set_sd(b), _mm_set_sd(c)));
}

__attribute__((target("fma"))) inline float Fma(float a, float b, float c) {
  return _mm_cvtss_f32(_mm_fmadd_ss(_mm_set_ss(a), _mm_set_ss(b), _mm_set_ss(c)));
}

}  // namespace tztest
