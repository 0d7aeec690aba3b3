// The drivers' sample-type code of a C++ sample type.
#pragma once
#include <cstdint>
#include <type_traits>

#include "resize/front/resize_types.h"

namespace tztest {

// Maps a C++ sample type to its SampleType at compile time through a chain of exact type matches;
// a type matching none of the four, such as int32_t, also yields SampleF64.
template <class T>
constexpr SampleType kSampleTypeOf = std::is_same_v<T, uint8_t>    ? SampleU8
                                     : std::is_same_v<T, uint16_t> ? SampleU16
                                     : std::is_same_v<T, float>    ? SampleF32
                                     : std::is_same_v<T, int16_t>  ? SampleS16
                                                                   : SampleF64;
static_assert(kSampleTypeOf<double> == SampleF64);

}  // namespace tztest
