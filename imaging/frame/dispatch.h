// Dispatch of the eight primitives: one seven-slot table of entry pointers
// per primitive, selected by the process-wide DispatchIndex.
#pragma once
#include "frame/build.h"
#include "frame/primitives.h"

// Entry pointer types, one per primitive, taken from the dispatchers.
using ThresholdGreaterInPlace_U8_Fn = decltype(&::ThresholdGreaterInPlace_U8);
using ThresholdLess_U8_Fn = decltype(&::ThresholdLess_U8);
using Fill_U8_Fn = decltype(&::Fill_U8);
using Resize_U8_Fn = decltype(&::Resize_U8);
using Erode_U8_Fn = decltype(&::Erode_U8);
using ResizeWorkSize_Fn = decltype(&::ResizeWorkSize);
using XorInPlace_U8_Fn = decltype(&::XorInPlace_U8);
using CopyMasked_U8_4ch_Fn = decltype(&::CopyMasked_U8_4ch);

template <class Fn>
using DispatchTable = Fn[7];

// The tables lie one after another in the order of the primitives.
struct PrimitiveDispatchTableSet {
  DispatchTable<ThresholdGreaterInPlace_U8_Fn> thresholdGreaterInPlace;
  DispatchTable<ThresholdLess_U8_Fn> thresholdLess;
  DispatchTable<Fill_U8_Fn> fill;
  DispatchTable<Resize_U8_Fn> resize;
  DispatchTable<Erode_U8_Fn> erode;
  DispatchTable<ResizeWorkSize_Fn> resizeWorkSize;
  DispatchTable<XorInPlace_U8_Fn> xorInPlace;
  DispatchTable<CopyMasked_U8_4ch_Fn> copyMasked;
};

extern const PrimitiveDispatchTableSet PrimitiveDispatchTables;

// Slot of the build every call runs: 0 (BuildBase) from load to unload.
extern int32_t DispatchIndex;

// Each build's public entries.
TZ_IN_EACH_BUILD(TZ_PRIMITIVE_ENTRIES)

// Fills one seven-slot table from the builds' entries of one name:
// slots 0-1 BuildBase, 2-3 BuildSsse3, 4 BuildSse41, 5 BuildAvx, 6 BuildAvx2.
#define TZ_DISPATCH_ROW(name)                                                       \
  {                                                                                 \
    &tz_base::name, &tz_base::name, &tz_ssse3::name, &tz_ssse3::name, &tz_sse41::name, \
        &tz_avx::name, &tz_avx2::name                                               \
  }
